#pragma once
// UIManager: the main HUD's counters (wins, jump count, maximum jump height),
// the automatic-growth announcement, the bonus effects on the counters, the
// reset animation of the height counter, and the switch between the game HUD
// and the settings panel. It only displays: GameManager and the bonuses push
// the values.
//
//   HeightText          "{0:0.0}m" of the height ÷ 100     (1000 -> "10.0m")
//   WinsText            "{0}"
//   JumpsText           "{0}" with MaxJumpCount, or "{0}/{1}" (jumps left of
//                       the maximum) for jumpTextHideCooldown s after a jump
//   HeightIncrementText "+{0:0.0} m/per second" of the increment ÷ 100
//
// Colours are the face colour of each label's font material; a label gets its
// own copy before it is animated, so a flash never tints labels sharing a font.
// Pulses end at scale 1 and the recorded colour, also when stopped part-way; a
// stopped shake puts HeightText back at its rest position.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/tween.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/core/links.h"

namespace game {

std::string FormatHeightText(float maxJumpHeight);      // "12.3m"
std::string FormatHeightIncrement(float increment);     // "+0.1 m/per second"

class UIManager : public sky::Component, public sky::Singleton<UIManager> {
 public:

  sky::Ref<sky::Label> WinsText;
  sky::Ref<sky::Label> JumpsText;
  sky::Ref<sky::Label> HeightText;
  sky::Ref<sky::Label> HeightIncrementText;
  sky::Ref<sky::GameObject> jumpBonusParticleEffect;
  sky::Ref<sky::GameObject> heightBonusParticleEffect;
  sky::Ref<sky::GameObject> winBonusParticleEffect;
  std::shared_ptr<sky::AudioClip> bonusSoundClip;
  sky::Ref<sky::AudioSource> audioSource;
  float resetHeightDuration = 2;
  sky::Color resetStartColor{1, 0, 0, 1};
  sky::Color resetEndColor{0, 0, 0, 1};
  sky::Ref<sky::GameObject> GameCanvas;
  sky::Ref<sky::GameObject> SettingCanvas;
  sky::Ref<sky::Button> SettingsButton;
  sky::Ref<sky::Button> SettingsCloseButton;
  float jumpTextHideCooldown = 2;
  bool isShowingJumpsLeft = false;
  sky::RoutineHandle jumpTextReturnRoutine;
  bool isAnimatingHeight = false;
  bool isAnimatingJumps = false;
  bool isAnimatingWins = false;
  std::map<const sky::Label*, sky::Color> originalColors;

  void UpdateMaxJumpHeight(float maxJumpHeight);
  void UpdateMaxJumpCount(int maxJumpCount);
  void UpdateWins(int wins);
  void UpdateJumpSettingsTexts(int maxJumpCount, float maxJumpHeight);
  void UpdateJumpsLeftDuringJump(int jumpsLeft, int maxJumpCount);
  void PlayWinBonusEffects();
  void PlayJumpBonusEffects(int amount);
  void PlayHeightBonusEffects(float amount);
  void PlayBonusEffects(const std::string& bonusType, float amount);
  void ShowHeightIncrement(float incrementAmount);
  void AnimateResetMaxJumpHeight(float targetHeight, float duration);
  void ToggleSettingsMenu();
  // The pulse and flash of a label (public for effects of other counters).
  void AnimateBonusText(sky::Label* label);

  // Where HeightText rests when it is not shaking.
  sky::Vec3 heightTextRestPosition() const { return heightRest_; }
  // Counters of what the HUD has done (state dump).
  int pulsesStarted() const { return pulses_; }
  int effectsSpawned() const { return effects_; }
  int resetAnimations() const { return resets_; }

  void Awake() override;
  void Start() override;
  // Escape (a phone's back key) closes the panel on top or opens the settings (escape_key.h).
  void Update() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  float pausedTimeScale_ = 1;  // the pace the settings panel paused
  // The core gameplay's view of this HUD.
  class CoreLink : public IUIManager {
   public:
    UIManager* ui = nullptr;
    void UpdateWins(int w) override { ui->UpdateWins(w); }
    void PlayWinBonusEffects() override { ui->PlayWinBonusEffects(); }
    void UpdateMaxJumpCount(int c) override { ui->UpdateMaxJumpCount(c); }
    void UpdateJumpsLeftDuringJump(int l, int c) override { ui->UpdateJumpsLeftDuringJump(l, c); }
    void PlayJumpBonusEffects(int a) override { ui->PlayJumpBonusEffects(a); }
    void PlayHeightBonusEffects(float a) override { ui->PlayHeightBonusEffects(a); }
    void UpdateMaxJumpHeight(float h) override { ui->UpdateMaxJumpHeight(h); }
    void UpdateJumpSettingsTexts(int c, float h) override { ui->UpdateJumpSettingsTexts(c, h); }
    void AnimateResetMaxJumpHeight(float t, float d) override { ui->AnimateResetMaxJumpHeight(t, d); }
    float resetHeightDuration() const override { return ui->resetHeightDuration; }
    void ShowHeightIncrement(float i) override { ui->ShowHeightIncrement(i); }
  };

  void PlayEffect(const sky::Ref<sky::GameObject>& effectTemplate, sky::Label* label, const char* operation,
                  const char* field);
  bool* AnimatingFlag(const sky::Label* label);
  sky::Color RecordedColor(const sky::Label& label) const;
  sky::Tween FaceColorTween(sky::Label& label, const sky::Color& to, float duration);
  void StopShake();
  sky::Routine ReturnToPlainCount(int maxJumpCount);

  CoreLink link_;
  sky::Tween shake_;
  sky::Vec3 heightRest_{0};
  bool restRecorded_ = false;
  int settingsListener_ = -1, closeListener_ = -1;
  int pulses_ = 0, effects_ = 0, resets_ = 0;
};

}  // namespace game
