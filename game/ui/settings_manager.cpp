/*
 * Connects the settings panel's sliders and restart button to audio, input, saving and analytics.
 * Awake hides the panel, which puts off Start, and with it the wiring, until the panel is first
 * shown. From then on each slider move runs a handler that applies the value, saves, and reports
 * to analytics if that is bound. A restart goes through a confirmation card built in Start, and
 * OnRestartConfirmed carries it out. The button click sounds come from a separate component at the
 * end.
 */
#include "game/ui/settings_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/core/player_input_manager.h"
#include "game/save/game_restart_manager.h"
#include "game/save/game_save_manager.h"
#include "game/ui/audio_manager.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_links.h"

namespace game {

float SettingsManager::SensitivityMultiplier(float s) {
  // Positions outside 0…1 are tolerated: -1 gives 0.5, 0.25 gives 0.75, and 3 is capped to 1.5.
  return s < 0 ? MIN_SENSITIVITY_MULTIPLIER : std::min(s, 1.0f) + MIN_SENSITIVITY_MULTIPLIER;
}

void SettingsManager::Awake() {
  if (!ClaimInstance(*this)) return;
  Link<ISaveSettings>::Bind(this, *this);
  gameObject().SetActive(false);
}

void SettingsManager::Start() {
  if (RestartButton) {
    restartListener_ = RestartButton->onClick.Add([this] { OnRestartButtonClick(); }, this);
    BuildRestartConfirm();
  }
  AudioManager* audio = AudioManager::Instance();
  if (musicVolumeSlider) {
    // The slider is set before its listener is added, so showing the current volume does not run
    // the change handler and trigger a save. The effects slider below follows the same order.
    if (audio) musicVolumeSlider->SetValue(audio->GetMusicVolume());
    musicListener_ = musicVolumeSlider->onValueChanged.Add([this](float v) { OnMusicVolumeChanged(v); }, this);
  }
  if (sfxVolumeSlider) {
    if (audio) sfxVolumeSlider->SetValue(audio->GetSFXVolume());
    sfxListener_ = sfxVolumeSlider->onValueChanged.Add([this](float v) { OnSfxVolumeChanged(v); }, this);
  }
  if (sensitivitySlider) {
    sensitivitySlider->minValue = 0;
    sensitivitySlider->maxValue = 1;
    sensitivityListener_ =
        sensitivitySlider->onValueChanged.Add([this](float s) { OnSensitivityChanged(s); }, this);
  }
  wired_ = true;
}

void SettingsManager::OnDestroy(bool) {
  Link<ISaveSettings>::Unbind(this);
  // The confirmation card is a root object of its own, not a child of the panel, so it has to be
  // destroyed explicitly.
  if (confirm_) world().Destroy(confirm_.get());
  // An id of -1 means the listener was never added, as when the panel was destroyed without ever
  // being shown.
  if (RestartButton && restartListener_ >= 0) RestartButton->onClick.Remove(restartListener_);
  if (musicVolumeSlider && musicListener_ >= 0) musicVolumeSlider->onValueChanged.Remove(musicListener_);
  if (sfxVolumeSlider && sfxListener_ >= 0) sfxVolumeSlider->onValueChanged.Remove(sfxListener_);
  if (sensitivitySlider && sensitivityListener_ >= 0)
    sensitivitySlider->onValueChanged.Remove(sensitivityListener_);
}

void SettingsManager::UpdateVolumeSliders(float musicVolume, float sfxVolume) {
  // Once the panel is wired, a slider moved from here runs the same handler as one dragged by the
  // player, including the save.
  if (musicVolumeSlider) musicVolumeSlider->SetValue(musicVolume);
  if (sfxVolumeSlider) sfxVolumeSlider->SetValue(sfxVolume);
}

void SettingsManager::UpdateSensitivitySlider(float value) {
  if (!sensitivitySlider) return;
  // One notification with the value given, whether or not the position moved.
  sensitivitySlider->SetValueWithoutNotify(value);
  sensitivitySlider->onValueChanged.Invoke(value);
}

void SettingsManager::Save() {
  if (auto* save = GameSaveManager::Instance()) save->SaveGame(false);
}

void SettingsManager::OnMusicVolumeChanged(float v) {
  AudioManager* audio = AudioManager::Instance();
  if (audio) audio->SetMusicVolume(v);
  Save();
  if (auto* analytics = Link<IUiAnalytics>::Get()) {
    // Analytics takes both volumes, so the one that did not change is read from its slider, else
    // from the audio manager, else reported as 1.
    float sfx = sfxVolumeSlider ? sfxVolumeSlider->value() : (audio ? audio->GetSFXVolume() : 1.0f);
    analytics->LogVolumeChanged(v, sfx);
  }
}

void SettingsManager::OnSfxVolumeChanged(float v) {
  AudioManager* audio = AudioManager::Instance();
  if (audio) {
    // The volume is set before the click is played, so the player hears the click at the new
    // level.
    audio->SetSFXVolume(v);
    audio->PlayUISound("ButtonClick");
  }
  Save();
  if (auto* analytics = Link<IUiAnalytics>::Get()) {
    float music = musicVolumeSlider ? musicVolumeSlider->value() : (audio ? audio->GetMusicVolume() : 1.0f);
    analytics->LogVolumeChanged(music, v);
  }
}

void SettingsManager::OnSensitivityChanged(float s) {
  PlayerInputManager* input = PlayerInputManager::Instance();
  // Without an input manager there is nothing to apply, so the click, the save and the report are
  // skipped too.
  if (!input) return;
  float m = SensitivityMultiplier(s);
  if (input->IsMobilePlatform()) {
    // Scaled from the default constants and not from the current values, so repeated moves do not
    // compound: on desktop, slider 0.25 gives 20 * 0.75 = 15 horizontally.
    input->mobileSensitivityX = PlayerInputManager::DEFAULT_MOBILE_SENSITIVITY_X * m;
    input->mobileSensitivityY = PlayerInputManager::DEFAULT_MOBILE_SENSITIVITY_Y * m;
  } else {
    input->pcSensitivityX = PlayerInputManager::DEFAULT_PC_SENSITIVITY_X * m;
    input->pcSensitivityY = PlayerInputManager::DEFAULT_PC_SENSITIVITY_Y * m;
  }
  if (auto* audio = AudioManager::Instance()) audio->PlayUISound("ButtonClick");
  Save();
  // Reports the multiplier, 0.5 to 1.5, not the slider position.
  if (auto* analytics = Link<IUiAnalytics>::Get()) analytics->LogSettingsChanged("sensitivity", m);
}

void SettingsManager::BuildRestartConfirm() {
  kit::PanelKit k(world());
  kit::ModalCard m = kit::BuildModalCard(world(), "RestartConfirmCanvas", "Are you sure?", {860, 500},
                                         ui_layers::kConfirm, /*withClose=*/false, kit::kDanger);
  // The message starts 30 units below the header and ends 300 below the card's top; the buttons
  // begin at 360, which leaves a gap of 60.
  auto& body = k.Node("Message", m.card, {0.5f, 1}, {0.5f, 1}, {0, -m.headerHeight - 30}, {760, 150});
  auto& text = k.Text(body, "Your wins, jump height and everything you collected are wiped, and the game starts anew.",
                      36, kit::kInk, false);
  text.wrap = true;
  // With centres at -195 and 195 and a width of 340, the two buttons stand 50 units apart around
  // the card's middle.
  sky::Button& restart = k.TextButton(m.card, "ConfirmRestartButton", "Restart", {0.5f, 0}, {-195, 90}, {340, 100},
                                      kit::kDanger);
  sky::Button& cancel = k.TextButton(m.card, "CancelButton", "Cancel", {0.5f, 0}, {195, 90}, {340, 100}, kit::kSky);
  // Built after the click-sound handler has run: these buttons click themselves.
  auto click = [] {
    if (auto* audio = AudioManager::Instance()) audio->PlayUISound("ButtonClick");
  };
  restart.onClick.Add([this, click] {
    click();
    OnRestartConfirmed();
  }, this);
  cancel.onClick.Add([this, click] {
    click();
    if (confirm_) confirm_->SetActive(false);
  }, this);
  // BuildModalCard returns the canvas active, so it is hidden here until the restart button asks
  // for it.
  m.root->SetActive(false);
  confirm_ = m.root;
}

void SettingsManager::OnRestartButtonClick() {
  if (confirm_) {
    confirm_->SetActive(true);
    return;
  }
  OnRestartConfirmed();
}

void SettingsManager::OnRestartConfirmed() {
  // The card has its own canvas, so hiding the settings panel would not hide it.
  if (confirm_) confirm_->SetActive(false);
  if (auto* analytics = Link<IUiAnalytics>::Get()) analytics->LogGameRestart();
  if (sky::GameObject* panel = world().Find("SettingsCanvas")) panel->SetActive(false);
  if (auto* restart = GameRestartManager::Instance()) restart->RestartGame();
}

void UIAudioHandler::Awake() {
  // The search runs once and includes inactive buttons; one created later gets no sound from here
  // and has to add its own, as the confirmation card does.
  for (sky::Button* b : world().FindObjectsOfType<sky::Button>(true)) {
    // Owned by the handler: a button that outlives the scene (the advertisement
    // screen's) loses this click sound with it instead of collecting one more per reload.
    b->onClick.Add([] {
      if (auto* audio = AudioManager::Instance()) audio->PlayUISound("ButtonClick");
    }, this);
    ++wiredCount_;
  }
}

}  // namespace game
