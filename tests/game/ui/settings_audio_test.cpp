// Mixer volumes, named sounds, the pause, the settings panel's wiring and the
// button clicks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "game/save/game_restart_manager.h"
#include "game/save/game_save_manager.h"
#include "game/core/sound_set.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_links.h"
#include "tests/game/save/save_fakes.h"
#include "engine/input/input_system.h"
#include "tests/game/ui/hud_fixture.h"

namespace game::testing {
namespace {

// Exercises the sound and settings side of the HUD through its public controls, and reads the
// effects from the mixer, the audio log, the save, the analytics and the message log. Helper
// objects such as the input or restart manager are added by the tests that need them, and leaving
// one out is itself a case. The settings panel wires itself on the first frame it is shown, so
// tests toggle it and step one frame before they touch a slider. Later tests cover Escape, the
// state dump and the paused clock. MixerDb reads a mixer parameter in decibels and fails the test
// if the parameter is unknown.
float MixerDb(const char* param) {
  float dB = 0;
  EXPECT_TRUE(sky::AudioMixer::Main().GetFloat(param, dB));
  return dB;
}

TEST_F(HudTest, VolumesGoToTheMixerInDecibelsAndReadBack) {
  Build();
  struct Case {
    // Decibels are 20 * log10(volume), so 0.5 gives -6.02 and 2 gives +6.02. Zero and negative
    // volumes are raised to 0.0001, whose logarithm is -4, hence -80 dB and a read-back of 0.0001
    // instead of 0. Volumes above 1 are not cut.
    float volume, dB, readBack;
  } cases[] = {
      {0, -80, 0.0001f}, {-0.5f, -80, 0.0001f}, {0.5f, -6.0206f, 0.5f}, {1, 0, 1}, {2, 6.0206f, 2},
  };
  for (const Case& c : cases) {
    hud.audio->SetMusicVolume(c.volume);
    hud.audio->SetSFXVolume(c.volume);
    EXPECT_NEAR(MixerDb("MusicVolume"), c.dB, 1e-3f) << c.volume;
    EXPECT_NEAR(MixerDb("SFXVolume"), c.dB, 1e-3f) << c.volume;
    EXPECT_NEAR(hud.audio->GetMusicVolume(), c.readBack, 1e-5f) << c.volume;
    EXPECT_NEAR(hud.audio->GetSFXVolume(), c.readBack, 1e-5f) << c.volume;
  }
}

TEST_F(HudTest, NamedSoundsPlayOnTheirChannelsAndTheMusicLoops) {
  Build();
  hud.audio->PlayUISound("ButtonClick");
  hud.audio->PlayCommonSound("HeightBonus");
  // An unknown name adds no entry to the log, so the list below goes straight from HeightBonus to
  // WinBonus.
  hud.audio->PlayCommonSound("Nope");
  hud.audio->PlayUISound("WinBonus");  // the dictionary is shared by both channels
  std::vector<std::pair<std::string, sky::MixerGroup>> played;
  // The music started during Build, which makes it the first entry.
  for (const auto& e : sky::AudioLog::Entries()) played.emplace_back(e.clip, e.group);
  using G = sky::MixerGroup;
  EXPECT_EQ(played, (std::vector<std::pair<std::string, G>>{
                        {"Music", G::Music}, {"ButtonClick", G::SFX}, {"HeightBonus", G::SFX}, {"WinBonus", G::SFX}}));
  EXPECT_TRUE(sky::AudioLog::Entries()[0].loop);
}

TEST_F(HudTest, ALaterTableRowReplacesAnEarlierOneOfTheSameName) {
  auto& go = world().CreateObject("Audio");
  // The object stays inactive while the tables are filled, so the manager starts with both in
  // place when it is activated.
  go.SetActive(false);
  auto& a = go.AddComponent<AudioManager>();
  auto click = game::GameSound("ButtonClick"), win = game::GameSound("WinBonus");
  a.uiSounds = {{"Ding", click}};
  a.commonSounds = {{"Ding", win}};
  go.SetActive(true);
  // The common table is read after the UI table, so its clip ends up under the shared name.
  EXPECT_EQ(a.soundDictionary.at("Ding"), win);
}

TEST_F(HudTest, PausingTwiceThenResumingOnceRestoresTheVolume) {
  Build();
  sky::AudioMixer::Main().SetFloat("MasterVolume", -3);
  hud.audio->PauseAllAudio();
  // The second pause finds the mixer already at -80 dB. If it remembered that as the volume to
  // restore, the resume would leave the game silent.
  hud.audio->PauseAllAudio();
  EXPECT_EQ(MixerDb("MasterVolume"), -80);
  hud.audio->ResumeAllAudio();
  EXPECT_EQ(MixerDb("MasterVolume"), -3);
  // A pause after the resume remembers afresh.
  sky::AudioMixer::Main().SetFloat("MasterVolume", -6);
  hud.audio->PauseAllAudio();
  hud.audio->ResumeAllAudio();
  EXPECT_EQ(MixerDb("MasterVolume"), -6);
}

TEST_F(HudTest, SecondAudioManagerStepsAside) {
  Build();
  // A Ref turns false once its object is destroyed, which lets the test see that the newcomer
  // removed itself within the frame.
  sky::Ref<AudioManager> again = &world().CreateObject("AudioManager2").AddComponent<AudioManager>();
  StepFrames(1);
  EXPECT_EQ(AudioManager::Instance(), hud.audio);
  EXPECT_FALSE(again);
}

TEST_F(HudTest, SettingsPanelStartsHiddenAndWiresWhenFirstShown) {
  Build();
  // Set while the panel is still hidden, so the sliders must pick these volumes up when they are
  // wired.
  hud.audio->SetMusicVolume(0.25f);
  hud.audio->SetSFXVolume(0.5f);
  EXPECT_FALSE(hud.settingsCanvas->activeSelf());
  EXPECT_FALSE(hud.settings->wired());
  hud.ui->ToggleSettingsMenu();
  StepFrames(1);
  ASSERT_TRUE(hud.settings->wired());
  EXPECT_NEAR(hud.settings->musicVolumeSlider->value(), 0.25f, 1e-5f);
  EXPECT_NEAR(hud.settings->sfxVolumeSlider->value(), 0.5f, 1e-5f);
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 0);  // the first positions trigger nothing

  // This move makes no click: the single one counted at the end comes from the effects slider.
  hud.settings->musicVolumeSlider->SetValue(0);
  EXPECT_EQ(MixerDb("MusicVolume"), -80);
  EXPECT_NEAR(hud.audio->GetMusicVolume(), 0.0001f, 1e-7f);
  hud.settings->sfxVolumeSlider->SetValue(0.75f);
  EXPECT_NEAR(MixerDb("SFXVolume"), 20 * std::log10(0.75f), 1e-3f);
  hud.settings->sfxVolumeSlider->SetValue(0.75f);
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 1);  // the second was no change
}

// The slider position and the sensitivities expected afterwards. The pair of the platform not in
// use keeps its starting numbers, 1 and 2 or 0.3 and 0.4.
struct SensitivityCase {
  bool phone;
  float slider;
  float pcX, pcY, mobX, mobY;
};

TEST_F(HudTest, SensitivitySliderScalesTheCurrentPlatformsPairOnly) {
  Build();
  auto& input = world().CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
  hud.ui->ToggleSettingsMenu();
  StepFrames(1);
  // The multiplier is 0.5 plus the slider position, applied to fixed bases and not to the current
  // values: 0.16 and 0.5 on a phone, 20 and 10 on a desktop. Position 1 on a desktop therefore
  // gives 20 * 1.5 = 30 and 10 * 1.5 = 15, whatever was there before.
  const SensitivityCase cases[] = {
      {true, 0, 1, 2, 0.08f, 0.25f},     {true, 1, 1, 2, 0.24f, 0.75f}, {true, 0.5f, 1, 2, 0.16f, 0.5f},
      {false, 1, 30, 15, 0.3f, 0.4f},    {false, 0, 10, 5, 0.3f, 0.4f},
  };
  for (const SensitivityCase& c : cases) {
    input.isMobilePlatform = c.phone;
    input.pcSensitivityX = 1;
    input.pcSensitivityY = 2;
    input.mobileSensitivityX = 0.3f;
    input.mobileSensitivityY = 0.4f;
    // Setting a slider to the value it already has triggers nothing, so it is first parked
    // silently at another position. The five clicks counted after the loop are one per row.
    hud.settings->sensitivitySlider->SetValueWithoutNotify(c.slider == 0 ? 1.0f : 0.0f);
    hud.settings->sensitivitySlider->SetValue(c.slider);
    if (c.phone) {
      EXPECT_NEAR(input.mobileSensitivityX, c.mobX, 1e-5f) << c.slider;
      EXPECT_NEAR(input.mobileSensitivityY, c.mobY, 1e-5f) << c.slider;
      EXPECT_EQ(input.pcSensitivityX, 1);
      EXPECT_EQ(input.pcSensitivityY, 2);
    } else {
      EXPECT_NEAR(input.pcSensitivityX, c.pcX, 1e-4f) << c.slider;
      EXPECT_NEAR(input.pcSensitivityY, c.pcY, 1e-4f) << c.slider;
      EXPECT_EQ(input.mobileSensitivityX, 0.3f);
      EXPECT_EQ(input.mobileSensitivityY, 0.4f);
    }
  }
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 5);
  // From the load: out-of-range positions clamp the multiplier.
  EXPECT_EQ(SettingsManager::SensitivityMultiplier(-1), 0.5f);
  // Position 1.5 is clamped to 1 and gives 1.5; unclamped it would give 2.
  EXPECT_EQ(SettingsManager::SensitivityMultiplier(1.5f), 1.5f);
  input.isMobilePlatform = false;
  hud.settings->UpdateSensitivitySlider(1.0f);  // pcSensitivityX 30 in the file
  EXPECT_NEAR(input.pcSensitivityX, 30, 1e-4f);
}

TEST_F(HudTest, SensitivityWithoutTheInputManagerDoesNothing) {
  Build();
  hud.ui->ToggleSettingsMenu();
  StepFrames(1);
  // The handler gives up before the click sound when there is no input manager, so silence is the
  // visible sign.
  hud.settings->sensitivitySlider->SetValue(1);
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 0);
}

TEST_F(HudTest, EffectsSliderSavesEveryChange) {
  // Created ahead of the save manager, so that its files go to a temporary folder.
  savetest::TempDataFolder folder;
  auto& saveObj = world().CreateObject("GameSaveManager");
  // The fakes are added before the manager, so they are already on the object when it starts.
  saveObj.AddComponent<savetest::FakeGame>();
  saveObj.AddComponent<savetest::FakeInput>();
  auto& save = saveObj.AddComponent<GameSaveManager>();
  Build();
  hud.ui->ToggleSettingsMenu();
  StepFrames(1);
  for (float v : {0.25f, 0.75f}) {
    hud.settings->sfxVolumeSlider->SetValue(v);
    // Read again after each move: the value must be stored by the slider itself, with no separate
    // save call.
    auto stored = save.GetCurrentSave();
    ASSERT_TRUE(stored && stored->audioSettings);
    // A missing volume turns into -1 and fails the comparison instead of throwing.
    EXPECT_NEAR(stored->audioSettings->sfxVolume.value_or(-1), v, 1e-5f);
  }
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 2);
}

// Records reports as text, so a test can compare content and order in one list. It binds itself as
// the analytics link in Awake and must therefore exist before anything is reported.
struct FakeAnalytics : sky::Component, IUiAnalytics {
  std::vector<std::string> events;
  void Awake() override { Link<IUiAnalytics>::Bind(this, *this); }
  void LogVolumeChanged(float m, float s) override { events.push_back(sky::Format("volume {0} {1}", m, s)); }
  void LogSettingsChanged(const std::string& n, float v) override { events.push_back(sky::Format("{0} {1}", n, v)); }
  void LogGameRestart() override { events.push_back("restart"); }
};

TEST_F(HudTest, SettingsReportToAnalyticsAndRestartCallsTheRestartManager) {
  auto& analytics = world().CreateObject("Analytics").AddComponent<FakeAnalytics>();
  world().CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
  Build();
  hud.ui->ToggleSettingsMenu();
  StepFrames(1);
  hud.settings->musicVolumeSlider->SetValue(0.5f);
  hud.settings->sfxVolumeSlider->SetValue(0.25f);
  hud.settings->sensitivitySlider->SetValue(1);
  hud.settings->RestartButton->Click();  // asks first
  ASSERT_TRUE(hud.settings->restartConfirm()->activeSelf());
  EXPECT_EQ(analytics.events.size(), 3u) << "nothing restarts before the answer";
  hud.settings->OnRestartConfirmed();  // no restart manager: only hides the panel
  EXPECT_FALSE(hud.settingsCanvas->activeSelf());
  EXPECT_FALSE(hud.settings->restartConfirm()->activeSelf());
  // A volume report carries both volumes, so moving the music slider also sends the untouched
  // effects volume of 1. Sensitivity is reported as the multiplier, 1.5, not as the slider
  // position. The restart is reported even with no restart manager to carry it out.
  EXPECT_EQ(analytics.events,
            (std::vector<std::string>{"volume 0.5 1", "volume 0.5 0.25", "sensitivity 1.5", "restart"}));

  // Added this late on purpose, because the confirmation above had to run without it.
  auto& rm = world().CreateObject("GameRestartManager").AddComponent<GameRestartManager>();
  (void)rm;
  hud.ui->ToggleSettingsMenu();  // open again
  ASSERT_TRUE(hud.settingsCanvas->activeSelf());
  // Starts some tweens, so that the restart has something to stop.
  hud.ui->PlayWinBonusEffects();
  ASSERT_GT(sky::Tweens::ActiveCount(), 0);
  hud.settings->OnRestartConfirmed();
  EXPECT_EQ(sky::Tweens::ActiveCount(), 0);
  EXPECT_TRUE(log().Contains("[GameRestartManager] Начинаем процесс перезапуска игры..."));
  EXPECT_TRUE(log().Contains("[GameRestartManager] Уничтожаем UIManager..."));
  EXPECT_TRUE(log().Contains("[GameRestartManager] Уничтожаем PlayerUIManager..."));
  EXPECT_TRUE(log().Contains("[GameRestartManager] Уничтожаем SettingsManager..."));
  // The slider had left the music at 0.5, about -6 dB; 0 dB is volume 1.
  EXPECT_EQ(MixerDb("MusicVolume"), 0);  // both volumes back to 1
}

// Clicks the active button named `name` under `root`, as the mouse would.
sky::Button* ButtonIn(sky::GameObject& root, const std::string& name) {
  for (sky::Button* b : root.GetComponentsInChildren<sky::Button>())
    if (b->gameObject().name() == name) return b;
  // Null means no button of that name was found, so the names passed in must match those the panel
  // is built with.
  return nullptr;
}

TEST_F(HudTest, TheRestartAsksAreYouSureAndCancelKeepsTheProgress) {
  world().CreateObject("GameRestartManager").AddComponent<GameRestartManager>();
  Build();
  hud.ui->ToggleSettingsMenu();
  StepFrames(1);
  // The same object serves the whole test: the question is shown and hidden again, not rebuilt.
  sky::GameObject* confirm = hud.settings->restartConfirm();
  ASSERT_TRUE(confirm);
  EXPECT_FALSE(confirm->activeSelf());
  hud.settings->RestartButton->Click();
  StepFrames(1);
  ASSERT_TRUE(confirm->activeSelf());
  EXPECT_TRUE(hud.settingsCanvas->activeSelf()) << "the settings stay under the question";
  // This message is the sign that a restart has begun; its absence shows that asking alone changes
  // nothing.
  EXPECT_FALSE(log().Contains("[GameRestartManager] Начинаем процесс перезапуска игры..."));
  bool titled = false;
  for (sky::Label* l : confirm->GetComponentsInChildren<sky::Label>()) titled = titled || l->text() == "Are you sure?";
  EXPECT_TRUE(titled);
  ButtonIn(*confirm, "CancelButton")->Click();
  StepFrames(1);
  EXPECT_FALSE(confirm->activeSelf());
  EXPECT_TRUE(hud.settingsCanvas->activeSelf());
  EXPECT_FALSE(log().Contains("[GameRestartManager] Начинаем процесс перезапуска игры..."));
  // Asking again after a cancel shows that the question still works the second time.
  hud.settings->RestartButton->Click();
  ButtonIn(*confirm, "ConfirmRestartButton")->Click();
  EXPECT_TRUE(log().Contains("[GameRestartManager] Начинаем процесс перезапуска игры..."));
}

TEST_F(HudTest, EscapeClosesThePanelOnTopThenTogglesTheSettings) {
  world().CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
  world().CreateObject("GameRestartManager").AddComponent<GameRestartManager>();
  Build();
  auto& input = world().System<sky::InputSystem>();
  // The release and its extra frame let the next call count as a new key press.
  auto escape = [&] {
    input.InjectKey(sky::Key::Escape, true);
    StepFrames(1);
    input.InjectKey(sky::Key::Escape, false);
    StepFrames(1);
  };
  escape();
  EXPECT_TRUE(hud.settingsCanvas->activeSelf()) << "opens the settings";
  EXPECT_FALSE(hud.gameCanvas->activeSelf());
  hud.settings->RestartButton->Click();
  ASSERT_TRUE(hud.settings->restartConfirm()->activeSelf());
  escape();
  EXPECT_FALSE(hud.settings->restartConfirm()->activeSelf()) << "the question on top goes first";
  EXPECT_TRUE(hud.settingsCanvas->activeSelf());
  EXPECT_FALSE(log().Contains("[GameRestartManager] Начинаем процесс перезапуска игры..."));
  escape();
  EXPECT_FALSE(hud.settingsCanvas->activeSelf()) << "then the settings";
  EXPECT_TRUE(hud.gameCanvas->activeSelf());
  // An overlay that has taken the controls (a question to answer) is left alone.
  PlayerInputManager::Instance()->DisablePlayerControls();
  escape();
  EXPECT_FALSE(hud.settingsCanvas->activeSelf());
  PlayerInputManager::Instance()->EnablePlayerControls();
  escape();
  EXPECT_TRUE(hud.settingsCanvas->activeSelf());
}

TEST_F(HudTest, EscapeClosesTheOpenCardWhateverItsCloseButtonIsCalledAndNeverOpensTheSettingsUnderIt) {
  world().CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
  Build();
  auto& input = world().System<sky::InputSystem>();
  struct Case {
    const char* closeButton;  // null: a card to answer without a way out
    int order;
  };
  // The names and layers vary because Escape has to find the way out of a card by itself. The last
  // row has none, so that card must stay open, and the settings must stay closed beneath it.
  const Case cases[] = {
      {"ExitButton", ui_layers::kShop},  // the rebirth card, the egg shops
      {"CloseButton", ui_layers::kShop},
      {"NoButton", ui_layers::kQuestion},  // keep height, the reward offers: Escape answers NO
      {nullptr, ui_layers::kQuestion},     // the character choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closeButton ? c.closeButton : "no close button");
    // Built without the standard close button, so the one added below, with the row's name, is the
    // card's way out.
    kit::ModalCard card = kit::BuildModalCard(world(), "Card", "Card", {600, 400}, c.order, /*withClose=*/false);
    if (c.closeButton) {
      sky::Button& close = kit::PanelKit(world()).CloseButton(card.card, {1, 1}, {-64, -60}, c.closeButton);
      // This handler is what hides the card, so a hidden card means that Escape pressed the
      // button.
      close.onClick.Add([root = card.root] { root->SetActive(false); });
    }
    StepFrames(1);
    input.InjectKey(sky::Key::Escape, true);
    StepFrames(1);
    input.InjectKey(sky::Key::Escape, false);
    StepFrames(1);
    EXPECT_EQ(card.root->activeSelf(), c.closeButton == nullptr) << "the card closes when it can";
    EXPECT_FALSE(hud.settingsCanvas->activeSelf()) << "the settings never open under a card";
    // Removes the card, hidden or not, so the next row starts with nothing on top.
    world().Destroy(card.root);
    StepFrames(1);
  }
}

TEST_F(HudTest, OnAPhoneTheBackKeyClosesTheOpenCardAsEscapeDoesOnADesktop) {
  world().CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
  Build();
  auto& input = world().System<sky::InputSystem>();
  struct Case {
    const char* scheme;
    bool phone;
  };
  for (const Case& c : {Case{"desktop", false}, Case{"phone", true}}) {
    SCOPED_TRACE(c.scheme);
    sky::Input::SetIsPhone(c.phone);
    // Opened by its button, so Escape is used here just for closing. Both passes end with the
    // settings closed, which gives the second the same start as the first.
    hud.ui->SettingsButton->Click();
    StepFrames(1);
    ASSERT_TRUE(hud.settingsCanvas->activeSelf());
    input.InjectKey(sky::Key::Escape, true);  // the back key arrives as Escape
    StepFrames(1);
    input.InjectKey(sky::Key::Escape, false);
    StepFrames(1);
    EXPECT_FALSE(hud.settingsCanvas->activeSelf()) << "the open card closes";
    EXPECT_TRUE(hud.gameCanvas->activeSelf()) << "and the game HUD is back";
  }
  // The phone flag is global and would carry over into later tests.
  sky::Input::SetIsPhone(false);
}

TEST_F(HudTest, ButtonsThatExistWhenTheHandlerStartsClick) {
  auto& before = world().CreateObject("Before");
  // Inactive while the handler starts, yet it must be found and given its click sound. The button
  // added after Build gets none, so the count stays at 1 when it is pressed.
  before.SetActive(false);
  auto& early = before.AddComponent<sky::Button>();
  Build();  // the handler is built last
  auto& late = world().CreateObject("Late").AddComponent<sky::Button>();
  before.SetActive(true);
  early.Click();
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 1);
  late.Click();
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 1);
  hud.ui->SettingsButton->Click();
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 2);
  ASSERT_FALSE(sky::AudioLog::Entries().empty());
  EXPECT_EQ(sky::AudioLog::Entries().back().group, sky::MixerGroup::SFX);
}

TEST_F(HudTest, StateDumpCarriesTheHudCounters) {
  Build();
  // One jump on top of the default three gives "4/4". This bonus and the win effect start one
  // pulse each, hence the two pulses at the end.
  gm->ApplyJumpBonus(1);
  hud.ui->PlayWinBonusEffects();
  sky::StateDump::Json d = sky::StateDump::Collect(world());
  ASSERT_TRUE(d.contains("hud"));
  const auto& h = d["hud"];
  EXPECT_EQ(h["jumpsText"], "4/4");
  EXPECT_EQ(h["showingJumpsLeft"], true);
  EXPECT_EQ(h["animating"]["wins"], true);
  EXPECT_EQ(h["jumpBonusMessage"], "+1 jump");
  EXPECT_EQ(h["nickname"], "Glimvault007");
  EXPECT_EQ(h["settingsOpen"], false);
  EXPECT_EQ(h["musicVolume"], 1.0);
  EXPECT_EQ(h["pulses"], 2);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(HudTest, TheGameWaitsWhileTheSettingsAreOpen) {
  Build();
  const double before = world().time().time;
  hud.ui->ToggleSettingsMenu();
  // Frames go on being stepped here; it is the time scale of 0 that holds the game clock.
  StepSeconds(2);
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 0);
  EXPECT_NEAR(world().time().time, before, 1e-6) << "game time stands still";
  hud.ui->ToggleSettingsMenu();
  // Checked with no frame in between: closing the settings restores the time scale at once.
  EXPECT_FLOAT_EQ(sky::Time::timeScale(), 1);
  StepSeconds(1);
  EXPECT_GT(world().time().time, before + 0.9);
}

}  // namespace
}  // namespace game::testing
