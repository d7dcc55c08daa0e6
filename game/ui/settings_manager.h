#pragma once
// SettingsManager: the settings panel — music and effects volume sliders, the
// look-sensitivity slider and the restart button. Every change is applied at
// once and saved. It sits on the panel object ("SettingsCanvas"), hides it on
// creation and wires the panel the first time it is shown.
//
// Sensitivity: the slider's 0…1 maps to the multiplier 0.5 + slider (0.5 at
// the left end, 1.5 at the right), applied to the base look sensitivities of
// the current platform only (desktop 20/10, phone 0.16/0.5).
//
// The restart button asks first: "Are you sure?" on a confirmation card over
// every panel (RestartConfirmCanvas, built when the panel is first wired),
// whose "Restart" wipes the progress and whose "Cancel" (or Escape) goes back
// to the settings.
//
// UIAudioHandler gives every button that exists when it is created (hidden
// ones too) the "ButtonClick" sound.
#include "engine/core/component.h"
#include "engine/core/singleton.h"
#include "engine/ui/widgets.h"
#include "game/save/save_hooks.h"

namespace game {

class SettingsManager : public sky::Component, public sky::Singleton<SettingsManager>, public ISaveSettings {
 public:
  sky::Ref<sky::Button> RestartButton;
  sky::Ref<sky::Slider> musicVolumeSlider;
  sky::Ref<sky::Slider> sfxVolumeSlider;
  sky::Ref<sky::Slider> sensitivitySlider;
  static constexpr float MIN_SENSITIVITY_MULTIPLIER = 0.5f;
  static constexpr float MAX_SENSITIVITY_MULTIPLIER = 1.5f;
  static constexpr float DEFAULT_SENSITIVITY_MULTIPLIER = 1.0f;

  // The multiplier for a slider position.
  static float SensitivityMultiplier(float sliderValue);

  void UpdateVolumeSliders(float musicVolume, float sfxVolume) override;
  void UpdateSensitivitySlider(float value) override;
  // The restart button: shows the confirmation (or, without one, restarts).
  void OnRestartButtonClick();
  // The confirmation's "Restart": analytics, the panel hidden, the restart.
  void OnRestartConfirmed();
  // The confirmation card's canvas (hidden until asked; null before wiring).
  sky::GameObject* restartConfirm() const { return confirm_.get(); }

  bool wired() const { return wired_; }

  void Awake() override;
  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void OnMusicVolumeChanged(float v);
  void OnSfxVolumeChanged(float v);
  void OnSensitivityChanged(float s);
  static void Save();
  void BuildRestartConfirm();
  sky::Ref<sky::GameObject> confirm_;
  int restartListener_ = -1, musicListener_ = -1, sfxListener_ = -1, sensitivityListener_ = -1;
  bool wired_ = false;
};

class UIAudioHandler : public sky::Component {
 public:
  int buttonsWired() const { return wiredCount_; }
  void Awake() override;

 private:
  int wiredCount_ = 0;
};

}  // namespace game
