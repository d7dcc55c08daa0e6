/*
 * Writes counter values into the HUD labels, plays pulses, particles, sound and a shake on them,
 * and swaps the game canvas for the settings canvas while stopping time. Awake publishes the
 * object to the gameplay code, then Start checks the references, hooks the buttons and fills in
 * the first values. Bonus effects run through PlayEffect into AnimateBonusText, which relies on
 * the recorded colours and the per-label animation flags. The height reset works on the same label
 * and also uses the shake and its rest position, so both animations stop older tweens before they
 * start their own.
 */
#include "game/ui/ui_manager.h"

#include "engine/core/time.h"

#include <algorithm>
#include <cctype>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/core/game_manager.h"
#include "game/save/game_restart_manager.h"
#include "game/ui/escape_key.h"
#include "game/ui/ui_particles.h"

namespace game {

// AnimateResetMaxJumpHeight reads this text back by dropping the 'm' and parsing the rest, so a
// change of unit or suffix here has to be made there too.
std::string FormatHeightText(float maxJumpHeight) { return sky::Format("{0:0.0}m", maxJumpHeight / 100.0f); }

namespace {
// Kept in one place because FormatHeightIncrement and ShowHeightIncrement both format with it and
// must give the same text.
constexpr std::string_view kHeightIncrementPattern = "+{0:0.0} m/per second";
}  // namespace

std::string FormatHeightIncrement(float increment) { return sky::Format(kHeightIncrementPattern, increment / 100.0f); }

void UIManager::Awake() {
  // An object that fails to claim the singleton leaves here, so it neither binds the link nor
  // registers for restarts.
  if (!ClaimInstance(*this)) return;
  // Set before Bind, because the link's methods use this pointer without checking it.
  link_.ui = this;
  Link<IUIManager>::Bind(&link_, *this);
  GameRestartManager::Track(RestartTarget::UIManager, *this);
}

void UIManager::OnDestroy(bool) {
  Link<IUIManager>::Unbind(&link_);
  // The ids stay at -1 when Start returned early or a button was not set, so only listeners that
  // were added are removed. The callbacks capture this and must not outlive the component.
  if (SettingsButton && settingsListener_ >= 0) SettingsButton->onClick.Remove(settingsListener_);
  if (SettingsCloseButton && closeListener_ >= 0) SettingsCloseButton->onClick.Remove(closeListener_);
}

void UIManager::Start() {
  // Leaving early keeps the buttons unhooked and the rest position unrecorded. The Update methods
  // for the counters still work, since each checks its own label.
  if (!WinsText || !JumpsText || !HeightText) {
    sky::Log::Error("UIManager: Все основные UI-элементы должны быть назначены в Inspector.");
    return;
  }
  if (!GameCanvas || !SettingCanvas) {
    sky::Log::Error("UIManager: GameCanvas и SettingCanvas должны быть назначены в Inspector.");
    return;
  }
  if (SettingsButton)
    settingsListener_ = SettingsButton->onClick.Add([this] { ToggleSettingsMenu(); }, this);
  else
    sky::Log::Warning("UIManager: SettingsButton не назначен в Inspector.");
  if (SettingsCloseButton)
    closeListener_ = SettingsCloseButton->onClick.Add([this] { ToggleSettingsMenu(); }, this);
  else
    sky::Log::Warning("UIManager: SettingsCloseButton не назначен в Inspector.");

  audioSource = GetComponent<sky::AudioSource>();
  if (!audioSource) audioSource = &gameObject().AddComponent<sky::AudioSource>();

  GameManager* gm = GameManager::Instance();
  // Without a GameManager the HUD starts from 1000, 3 jumps and no wins.
  float height = gm ? gm->MaxJumpHeight : 1000.0f;
  int count = gm ? gm->MaxJumpCount : 3;
  int wins = gm ? gm->Wins : 0;
  UpdateMaxJumpHeight(height);
  UpdateMaxJumpCount(count);
  UpdateWins(wins);
  UpdateJumpSettingsTexts(count, height);

  if (HeightIncrementText) HeightIncrementText->SetText("");
  SettingCanvas->SetActive(false);

  // Recorded before any animation can tint the labels, so that a pulse has a true colour to return
  // to.
  for (sky::Label* l : {WinsText.get(), JumpsText.get(), HeightText.get()})
    originalColors[l] = l->fontSharedMaterial()->faceColor;

  heightRest_ = HeightText->transform().localPosition();
  restRecorded_ = true;
}

// Counters ---------------------------------------------------------------------

void UIManager::UpdateMaxJumpHeight(float maxJumpHeight) {
  if (HeightText) HeightText->SetText(FormatHeightText(maxJumpHeight));
}

void UIManager::UpdateMaxJumpCount(int maxJumpCount) {
  if (JumpsText) JumpsText->SetText(sky::Format("{0}", maxJumpCount));
}

void UIManager::UpdateWins(int wins) {
  if (WinsText) WinsText->SetText(sky::Format("{0}", wins));
}

void UIManager::UpdateJumpSettingsTexts(int maxJumpCount, float maxJumpHeight) {
  UpdateMaxJumpCount(maxJumpCount);
  UpdateMaxJumpHeight(maxJumpHeight);
}

void UIManager::UpdateJumpsLeftDuringJump(int jumpsLeft, int maxJumpCount) {
  if (JumpsText) JumpsText->SetText(sky::Format("{0}/{1}", jumpsLeft, maxJumpCount));
  isShowingJumpsLeft = true;
  // Each jump starts the wait anew. With a cooldown of 2 s and jumps at 0 s and 1.5 s, the plain
  // count returns at 3.5 s; left running, the first routine would replace the newer text at 2 s.
  if (jumpTextReturnRoutine) StopCoroutine(jumpTextReturnRoutine);
  jumpTextReturnRoutine = StartCoroutine(ReturnToPlainCount(maxJumpCount));
}

sky::Routine UIManager::ReturnToPlainCount(int maxJumpCount) {
  co_await sky::WaitForSeconds(jumpTextHideCooldown);
  if (isShowingJumpsLeft) {
    if (JumpsText) JumpsText->SetText(sky::Format("{0}", maxJumpCount));
    isShowingJumpsLeft = false;
  }
  // The routine is ending, so the next jump must find no handle to stop.
  jumpTextReturnRoutine = {};
}

void UIManager::ShowHeightIncrement(float incrementAmount) {
  if (!HeightIncrementText) {
    sky::Log::Warning("ShowHeightIncrement: HeightIncrementText не назначен.");
    return;
  }
  // Written into a kept buffer: the text is longer than a string holds without the heap.
  thread_local std::string text;
  sky::FormatInto(text, kHeightIncrementPattern, incrementAmount / 100.0f);
  HeightIncrementText->SetText(std::string_view(text));
}

void UIManager::Update() {
  // A phone's back key arrives as Escape and does the same.
  if (sky::Input::GetKeyDown(sky::Key::Escape)) HandleEscape(world(), *this);
}

void UIManager::ToggleSettingsMenu() {
  if (!SettingCanvas || !GameCanvas) return;
  // The panel's own active state is the only record of which view is shown; the two canvases
  // always get opposite states here.
  bool settingsShown = SettingCanvas->activeSelf();
  SettingCanvas->SetActive(!settingsShown);
  GameCanvas->SetActive(settingsShown);
  // The game waits while the settings are open, and goes on at the pace it had.
  if (!settingsShown) {
    // Read before the scale is set to zero, otherwise the pace to go back to would be lost.
    pausedTimeScale_ = sky::Time::timeScale();
    sky::Time::SetTimeScale(0);
  } else {
    // If time already stood still when the panel opened, the saved pace is 0 and restoring it
    // would leave the game frozen, so 1 is used.
    sky::Time::SetTimeScale(pausedTimeScale_ > 0 ? pausedTimeScale_ : 1);
  }
}

// Bonus effects ------------------------------------------------------------------

void UIManager::PlayWinBonusEffects() {
  PlayEffect(winBonusParticleEffect, WinsText.get(), "PlayWinBonusEffects", "winBonusParticleEffect");
}

// The amount does not change the effect; the counter text is updated separately.
void UIManager::PlayJumpBonusEffects(int) {
  PlayEffect(jumpBonusParticleEffect, JumpsText.get(), "PlayJumpBonusEffects", "jumpBonusParticleEffect");
}

void UIManager::PlayHeightBonusEffects(float) {
  PlayEffect(heightBonusParticleEffect, HeightText.get(), "PlayHeightBonusEffects", "heightBonusParticleEffect");
}

void UIManager::PlayBonusEffects(const std::string& bonusType, float amount) {
  std::string type = bonusType;
  // Matching ignores case, so "Win" and "win" both work. The parameter is unsigned char because
  // std::tolower is undefined for negative char values.
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  if (type == "win")
    PlayWinBonusEffects();
  else if (type == "jump")
    PlayJumpBonusEffects(static_cast<int>(amount));
  else if (type == "height")
    PlayHeightBonusEffects(amount);
  else
    sky::Log::Warning("PlayBonusEffects: Неизвестный тип бонуса '" + bonusType + "'.");
}

// A missing template ends the call before the sound and the pulse. A missing label skips only the
// particles: the sound still plays and AnimateBonusText logs its own warning.
void UIManager::PlayEffect(const sky::Ref<sky::GameObject>& effectTemplate, sky::Label* label, const char* operation,
                           const char* field) {
  const std::string op = operation;
  if (!effectTemplate) {
    sky::Log::Warning(op + ": " + field + " не назначен.");
    return;
  }
  if (label) {
    sky::GameObject& effect = world().Instantiate(*effectTemplate, &label->gameObject());
    if (auto* rt = effect.GetComponent<sky::RectTransform>()) {
      // The effect is a child of the label, so zero offset, no rotation and unit scale centre it
      // on the counter whatever the template had stored.
      rt->anchoredPosition = sky::Vec2(0);
      rt->localRotationZ = 0;
      effect.transform().SetLocalRotation(sky::QuatIdentity());
      effect.transform().SetLocalScale(sky::Vec3(1));
    }
    ++effects_;
    if (auto* ps = effect.GetComponentInChildren<UiParticleBurst>(true)) {
      // With playOnAwake the burst begins in its own Start, so only the others need the call.
      if (!ps->playOnAwake) ps->Play();
      // Emission takes duration and a particle lives at most startLifetime; the defaults of 0.2
      // and 0.8 remove the effect after 1 s.
      world().Destroy(&effect, ps->duration + ps->startLifetime);
    } else {
      sky::Log::Warning(op + ": не найдена система частиц в объекте эффекта или его дочерних объектах.");
    }
  }
  if (audioSource && bonusSoundClip) audioSource->PlayOneShot(bonusSoundClip);
  AnimateBonusText(label);
}

// Gives a pointer so that the caller can both read and set the flag. Labels other than the three
// counters have none and yield null, which AnimateBonusText accepts.
bool* UIManager::AnimatingFlag(const sky::Label* label) {
  if (!label) return nullptr;
  if (label == WinsText.get()) return &isAnimatingWins;
  if (label == JumpsText.get()) return &isAnimatingJumps;
  if (label == HeightText.get()) return &isAnimatingHeight;
  return nullptr;
}

sky::Color UIManager::RecordedColor(const sky::Label& label) const {
  auto it = originalColors.find(&label);
  return it != originalColors.end() ? it->second : label.faceColor();
}

// The target is the label's material rather than the label, so AnimateBonusText can stop colour
// tweens by material without asking for the height count, which runs on the label, to stop.
sky::Tween UIManager::FaceColorTween(sky::Label& label, const sky::Color& to, float duration) {
  sky::Label* l = &label;
  return sky::Tween::To(label, [l] { return l->faceColor(); }, [l](sky::Color c) { l->SetFaceColor(c); }, to,
                        duration)
      .SetTarget(&label.fontMaterial());
}

void UIManager::StopShake() {
  // Killing a shake part-way must leave the label where it rests, never
  // where the last swing had taken it.
  shake_.Kill();
  shake_ = {};
  // Until a rest position is recorded heightRest_ is still zero, and applying it would throw the
  // label to its parent's origin.
  if (HeightText && restRecorded_) HeightText->transform().SetLocalPosition(heightRest_);
}

void UIManager::AnimateBonusText(sky::Label* label) {
  if (!label) {
    sky::Log::Warning("AnimateBonusText: Переданный текст является null.");
    return;
  }
  sky::Transform& t = label->transform();
  bool* flag = AnimatingFlag(label);
  // A pulse cut short may leave the label enlarged and tinted, so scale and colour are put back
  // before the next one begins.
  if (flag && *flag) {
    // The shake runs on the same transform as the scale, so it is ended first, with the label back
    // in place.
    if (label == HeightText.get()) StopShake();
    sky::Tweens::Kill(t);
    sky::Tweens::Kill(&label->fontMaterial());
    t.SetLocalScale(sky::Vec3(1));
    label->SetFaceColor(RecordedColor(*label));
  }
  label->fontMaterial();  // its own copy from now on
  // Covers labels Start did not record. The check keeps a later pulse from storing a colour that
  // is not the resting one.
  if (!originalColors.count(label)) originalColors[label] = label->faceColor();
  // Set after the kills above, because a killed pulse clears the flag in its OnKill.
  if (flag) *flag = true;
  const sky::Color recorded = originalColors[label];
  ++pulses_;

  sky::Ref<sky::Label> ref = label;
  sky::Sequence s = sky::Sequence::Create();
  // One round: grow to 1.6 by 0.3 s with the first colour reached at 0.2 s, shrink back by 0.4 s,
  // second colour reached at 0.6 s, recorded colour at 0.7 s. Two rounds take 1.4 s.
  s.Append(sky::Tween::Scale(t, 1.6f, 0.3f).SetEase(sky::Ease::OutBack))
      .Join(FaceColorTween(*label, resetStartColor, 0.2f))
      .Append(sky::Tween::Scale(t, 1.0f, 0.1f).SetEase(sky::Ease::InBack))
      .Join(FaceColorTween(*label, resetEndColor, 0.3f))
      .Insert(0.6f, FaceColorTween(*label, recorded, 0.1f))
      .SetLoops(2, sky::LoopType::Restart)
      .OnKill([self = sky::Ref<UIManager>(this), ref, recorded] {
        // The label or the HUD may be destroyed before the tween ends, so both are looked up
        // through Refs. The label is restored even when the HUD is gone.
        sky::Label* l = ref.get();
        if (!l) return;
        if (UIManager* ui = self.get())
          if (bool* f = ui->AnimatingFlag(l)) *f = false;
        l->transform().SetLocalScale(sky::Vec3(1));
        l->SetFaceColor(recorded);
      });
}

// Reset animation ----------------------------------------------------------------

void UIManager::AnimateResetMaxJumpHeight(float targetHeight, float duration) {
  if (!HeightText) {
    sky::Log::Error("AnimateResetMaxJumpHeight: HeightText не назначен.");
    return;
  }
  sky::Label& label = *HeightText;
  sky::Transform& t = label.transform();
  // Shake, scale, count and colour are tied to different targets, so each needs its own stop; one
  // left running would write over the reset.
  StopShake();
  sky::Tweens::Kill(t);
  sky::Tweens::Kill(label);
  sky::Tweens::Kill(&label.fontMaterial());
  label.fontMaterial();
  ++resets_;

  // The count starts from what the label shows: "12.3m" is parsed as 12.3 and becomes 1230 after
  // the multiplication.
  std::string text = label.text();
  text.erase(std::remove(text.begin(), text.end(), 'm'), text.end());
  float start = 0;
  if (!sky::ParseReal(text, start)) {
    sky::Log::Error("AnimateResetMaxJumpHeight: Не удалось распарсить текущую высоту из HeightText.");
    // After the multiplication below this equals targetHeight, so on unreadable text the counter
    // simply stands at its target.
    start = targetHeight / 100.0f;
  }
  start *= 100.0f;

  sky::Label* l = &label;
  sky::Tween::Float(label, start, targetHeight, duration, [l](float v) { l->SetText(FormatHeightText(v)); })
      .SetEase(sky::Ease::Linear);

  // A position read during a running tween could be a swing away from rest, so a recorded value is
  // replaced only when nothing moves the label.
  if (!restRecorded_ || !sky::Tweens::IsTweening(t)) {
    heightRest_ = t.localPosition();
    restRecorded_ = true;
  }
  sky::Ref<sky::Label> ref = &label;
  shake_ = sky::Tween::ShakePosition(t, duration, sky::Vec3(10, 0, 0), 10, 90, false, true)
               .SetEase(sky::Ease::Linear)
               .OnKill([self = sky::Ref<UIManager>(this), ref] {
                 sky::Label* h = ref.get();
                 UIManager* ui = self.get();
                 // heightRest_ is read when the shake ends, not when it starts.
                 if (h && ui) h->transform().SetLocalPosition(ui->heightRest_);
               });

  // Has to be read after the kills and before the start colour is set, or the label would later
  // return to the reset tint.
  const sky::Color remembered = label.faceColor();
  label.SetFaceColor(resetStartColor);
  sky::Sequence colour = sky::Sequence::Create();
  // The colour outlasts the count and the shake by 0.1 s: with a duration of 2 they end at 2 s and
  // the colour settles at 2.1 s.
  colour.Append(FaceColorTween(label, resetEndColor, duration).SetEase(sky::Ease::Linear))
      .Append(FaceColorTween(label, remembered, 0.1f).SetEase(sky::Ease::Linear))
      .OnKill([ref, remembered] {
        if (sky::Label* h = ref.get()) h->SetFaceColor(remembered);
      });
}

}  // namespace game
