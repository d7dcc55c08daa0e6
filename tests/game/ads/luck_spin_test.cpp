// The luck wheel: sector validation, the weighted draw, the stop on the drawn
// sector, the spin paid by an advertisement, the reward and the cooldown.
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "game/ads/luck_spin_manager.h"
#include "tests/game/ads/offers_test_support.h"

namespace game::testing {
namespace {

using sky::LogLevel;

constexpr const char* kBadSector = "Сектор с UI элементом {0} имеет некорректную вероятность: {1}%";
constexpr const char* kBadSumPrefix = "Сумма вероятностей всех секторов равна ";
constexpr const char* kBadAtStart = "Сумма вероятностей всех секторов должна быть равна 100%.";
constexpr const char* kRefused = "Невозможно начать кручение из-за некорректных данных секторов.";
constexpr const char* kOnCooldown = "Кручение недоступно: активен кулдаун.";
constexpr const char* kAdWatched = "LuckSpinManager: Реклама успешно показана";
constexpr const char* kSpinAdFailed = "LuckSpinManager: Ошибка показа рекламы";
constexpr const char* kNoPointer = "Pointer (маячок) не задан в инспекторе.";
constexpr const char* kPointerInWheel = "Pointer (маячок) не должен быть дочерним объектом Wheel.";

// Fixture for the controller, which checks the sectors, draws one and turns the wheel, and the
// manager, which handles the advertisement, the reward and the cooldown. Both point at the same
// wheel transform: the controller leaves it at an angle and the manager reads the reward back from
// there.
class Wheel : public OffersTest {
 protected:
  LuckSpinController* controller = nullptr;
  LuckSpinManager* manager = nullptr;
  sky::GameObject* panel = nullptr;
  sky::Button* hudButton = nullptr;
  sky::Button* exitButton = nullptr;
  sky::Button* spinButton = nullptr;
  sky::Label* externalLabel = nullptr;
  sky::GameObject* keep = nullptr;
  sky::GameObject* hiddenBefore = nullptr;

  void SetUp() override { MakeWorld(AdNetworkMode::Fill, {40, 30, 20, 10}); }

  // Reward entry i pays i + 1 wins, so the entry paid reads off the wins.
  void MakeWorld(AdNetworkMode mode, std::vector<float> probabilities, bool pointer = true) {
    MakeCas(mode);
    MakeStage();
    auto& hudButtonObject = world().CreateObject("WheelButton", hud);
    hudButton = &hudButtonObject.AddComponent<sky::Button>();
    externalLabel = &world().CreateObject("Cooldown", &hudButtonObject).AddComponent<sky::Label>();
    keep = &world().CreateObject("Counters", hud);
    hiddenBefore = &world().CreateObject("Hint", hud);
    hiddenBefore->SetActive(false);

    panel = &world().CreateObject("SpinCanvas");
    auto& wheelObject = world().CreateObject("Wheel", panel);
    auto& wheel = wheelObject.AddComponent<sky::RectTransform>();
    // Outside the panel, which hides while the wheel may still turn.
    auto& obj = world().CreateObject("LuckSpin");
    controller = &obj.AddComponent<LuckSpinController>();
    manager = &obj.AddComponent<LuckSpinManager>();
    controller->wheel = &wheel;
    manager->wheel = &wheel;
    // The pointer is a sibling of the wheel under the panel. As the wheel's child it would turn
    // with it, and the controller reports that as an error.
    if (pointer) controller->pointer = &world().CreateObject("Pointer", panel).AddComponent<sky::RectTransform>();
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
      auto& sector = world().CreateObject("Sector" + std::to_string(i), &wheelObject);
      // Sector i and reward entry i are added together, but a spin that draws sector i does not
      // pay entry i: rewards are read from the stop angle, which counts the other way round.
      controller->sectors.push_back({&sector, probabilities[i]});
      manager->sectorRewards.push_back({"", RewardType::Wins, static_cast<int>(i) + 1, 0});
    }
    manager->spinCanvas = panel;
    manager->mainMenuSpinButton = hudButton;
    exitButton = &MakeButton("Exit", panel);
    spinButton = &MakeButton("Spin", panel);
    manager->luckSpinExitButton = exitButton;
    manager->spinButton = spinButton;
    auto& timer = world().CreateObject("Timer", panel);
    manager->timerUI = &timer;
    manager->cooldownText = &world().CreateObject("Text", &timer).AddComponent<sky::Label>();
    manager->externalCooldownText = externalLabel;
    manager->warningImage = &world().CreateObject("Warning", &hudButtonObject).AddComponent<sky::Image>();
    manager->gameCanvas = hud;
    manager->elementsToKeepActive.emplace_back(keep);
    // The fields are filled in after AddComponent, so the start checks run in this frame. Tests
    // can read the start errors and the spin button's state as soon as MakeWorld returns.
    StepFrames(1);
  }
  int WinsPaid() const { return game->Wins; }
  // Spins once (the advertisement as the network gives it) and waits for the stop.
  void SpinAndStop() {
    spinButton->Click();
    // Waits until the manager reports no spin and the wheel has no tween left. The two frames
    // after it let the work that follows the stop finish before a test reads the wins or the
    // cooldown.
    StepUntil([&] { return !manager->isSpinning && !sky::Tweens::IsTweening(*manager->wheel); }, 700);
    StepFrames(2);
  }
};

TEST_F(Wheel, SectorProbabilitiesMustEachBeSensibleAndSumToAHundred) {
  struct Case {
    std::vector<float> probabilities;
    bool valid;
    std::string error;
  };
  // The sets with 95 and 0.05 add up to 100, so only the rule for a single sector can reject them.
  // The sets with 90, 110 and 0 in all fail on the sum. The thirds, 33.3 + 33.3 + 33.4, are there
  // because float addition need not give exactly 100.
  const Case cases[] = {
      {{40, 30, 20, 10}, true, ""},
      {{33.3f, 33.3f, 33.4f}, true, ""},
      {std::vector<float>(10, 10.0f), true, ""},
      {{95, 5}, false, "Сектор с UI элементом Sector0 имеет некорректную вероятность: 95%"},
      {{50, 0.05f, 49.95f}, false, "Сектор с UI элементом Sector1 имеет некорректную вероятность: 0.05%"},
      {{50, 40}, false, "Сумма вероятностей всех секторов равна 90%, должна быть 100%."},
      {{60, 50}, false, "Сумма вероятностей всех секторов равна 110%, должна быть 100%."},
      {{}, false, "Сумма вероятностей всех секторов равна 0%, должна быть 100%."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.probabilities));
    ResetWorld();
    log().Clear();
    MakeWorld(AdNetworkMode::Fill, c.probabilities);
    // The start check has already logged errors for a bad wheel. Clearing them makes sure the
    // message looked for below comes from this call to ValidateSectors().
    log().Clear();
    EXPECT_EQ(controller->ValidateSectors(), c.valid);
    EXPECT_EQ(controller->SectorsValid(), c.valid);
    if (!c.valid) {
      EXPECT_TRUE(log().Contains(LogLevel::Error, c.error)) << log().Dump();
    }
    EXPECT_EQ(spinButton->interactable, c.valid) << "a wheel that cannot spin offers no spin";
  }
  (void)kBadSector;
  (void)kBadSumPrefix;
}

TEST_F(Wheel, ABadWheelSaysSoAtStartAndNeverSpendsAnAdvertisement) {
  struct Case {
    const char* what;
    std::vector<float> probabilities;
  };
  const Case cases[] = {{"a sector of 95 %", {95, 5}}, {"no sectors", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    log().Clear();
    MakeWorld(AdNetworkMode::Fill, c.probabilities);
    EXPECT_TRUE(log().Contains(LogLevel::Error, kBadAtStart));
    log().Clear();
    // Called directly because the button of a bad wheel is not interactable. The handler has to
    // refuse by itself, and before it requests an advertisement.
    manager->OnSpinButtonClicked();
    StepSeconds(1);
    EXPECT_TRUE(log().Contains(LogLevel::Error, kRefused));
    EXPECT_EQ(net().shows(AdType::Rewarded), 0) << "no advertisement for a spin that cannot happen";
    EXPECT_FALSE(manager->isCooldown);
    EXPECT_FALSE(controller->Spin());
    EXPECT_FLOAT_EQ(manager->wheel->localRotationZ, 0);
  }
}

TEST_F(Wheel, ThePointerMustBeSetAndOutsideTheWheel) {
  ResetWorld();
  log().Clear();
  MakeWorld(AdNetworkMode::Fill, {50, 50}, /*pointer=*/false);
  EXPECT_TRUE(log().Contains(LogLevel::Error, kNoPointer));
  ResetWorld();
  log().Clear();
  MakeCas(AdNetworkMode::Fill);
  auto& w = world().CreateObject("Wheel");
  auto& c = w.AddComponent<LuckSpinController>();
  c.wheel = &w.AddComponent<sky::RectTransform>();
  // The pointer sits two levels down, in Rim inside Wheel, so a check of its direct parent alone
  // would miss it.
  c.pointer = &world().CreateObject("Pointer", &world().CreateObject("Rim", &w)).AddComponent<sky::RectTransform>();
  c.sectors = {{nullptr, 100 - 10}, {nullptr, 10}};
  StepFrames(1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, kPointerInWheel));
}

// The fixed seed makes the counts repeatable. For the 40 % sector the standard deviation over
// 10000 draws is about 0.49 points, so the tolerance of 1.5 is roughly three of them; the smaller
// sectors vary less.
TEST_F(Wheel, TenThousandSeededDrawsFollowTheProbabilities) {
  sky::Random::Seed(1234);
  int counts[4] = {};
  const int n = 10000;
  for (int i = 0; i < n; ++i) ++counts[controller->ChooseSector()];
  const float expected[4] = {40, 30, 20, 10};
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_NEAR(100.0 * counts[s] / n, expected[s], 1.5);
  }
}

TEST_F(Wheel, EveryStopAngleLiesInsideItsSectorAndReadsBackTheMatchingReward) {
  for (int n = 1; n <= 12; ++n) {
    const float s = 360.0f / static_cast<float>(n);
    for (int a = 0; a < n; ++a)
      for (int k = 5; k <= 8; ++k) {
        SCOPED_TRACE(::testing::Message() << n << " sectors, sector " << a << ", " << k << " turns");
        // The two half sectors cancel, leaving k whole turns minus a sectors. With n = 3, a = 1
        // and k = 5, s is 120 and the stop is 60 + 1800 - 180 = 1680°, which folds to 240°. That
        // reads as 240 / 120 = 2, the same as (3 - 1) % 3.
        float stop = s / 2 + (static_cast<float>(k) * 360 - (s * static_cast<float>(a) + s / 2));
        // Centred under the pointer: the sector drawn a × s counter-clockwise from the top.
        float off = std::fmod(std::fmod(stop + a * s, 360.0f) + 360.0f, 360.0f);
        // Rounding can leave the offset just above 0 or just below 360, and both mean centred, so
        // the shorter way round the circle is compared.
        EXPECT_LT(std::min(off, 360 - off), 1e-2f);
        EXPECT_EQ(SectorUnderPointer(stop, s), (n - a) % n);
      }
  }
  // The worked example: 40/30/20/10, entry 1 and six turns stop at 2070°, read as 270°: reward entry 3.
  EXPECT_EQ(SectorUnderPointer(2070, 90), 3);
  EXPECT_EQ(SectorUnderPointer(0, 90), 0);
  // The reading goes to the nearest sector centre, not down: 359.9 / 90 is 3.999, and cutting off
  // the fraction would give 3. A stop slightly short of a whole turn through float error therefore
  // still reads as sector 0.
  EXPECT_EQ(SectorUnderPointer(359.9f, 90), 0);
  // A sector size of 0 has no sector to report. The result is -1, an index that ApplyReward
  // ignores.
  EXPECT_EQ(SectorUnderPointer(100, 0), -1);
}

TEST_F(Wheel, AWatchedAdvertisementSpinsTheWheelWhichPaysItsSectorOnceAndCoolsDown) {
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    ResetWorld();
    MakeWorld(AdNetworkMode::Fill, {40, 30, 20, 10});
    // Seeded after the world is built, so that nothing drawn during set-up can shift the sector
    // this seed gives.
    sky::Random::Seed(seed);
    hudButton->Click();
    const int wins = WinsPaid();
    spinButton->Click();
    EXPECT_FALSE(spinButton->interactable) << "busy while it turns";
    StepFrames(2);
    EXPECT_TRUE(manager->isSpinning);
    StepSeconds(5.6);
    StepFrames(2);
    EXPECT_FALSE(manager->isSpinning);
    const int a = controller->chosenSector();
    // The drawn sector and the paid entry run in opposite directions. Sector 1 gives (4 - 1) % 4 =
    // 3, which pays 4 wins; sector 0 gives entry 0, which pays 1. The outer % 4 keeps sector 0
    // from giving 4, one past the list.
    const int reward = (4 - a) % 4;
    EXPECT_FLOAT_EQ(manager->wheel->localRotationZ, controller->targetAngle());
    EXPECT_EQ(manager->lastRewardIndex(), reward);
    EXPECT_EQ(WinsPaid(), wins + reward + 1) << "paid once, the sector read back";
    EXPECT_TRUE(manager->isCooldown);
    EXPECT_FALSE(spinButton->gameObject().activeSelf());
    EXPECT_EQ(manager->cooldownText->text(), "05:00");
    // Ten more seconds within the cooldown show that the stopped wheel does not pay again.
    StepSeconds(10);
    EXPECT_EQ(WinsPaid(), wins + reward + 1);
    EXPECT_EQ(net().shows(AdType::Rewarded), 1);
  }
}

TEST_F(Wheel, AFailedOrSkippedAdvertisementSpinsNothingAndLeavesTheButtonUsable) {
  struct Case {
    AdNetworkMode mode;
  };
  for (AdNetworkMode mode : {AdNetworkMode::Skip, AdNetworkMode::NoFill, AdNetworkMode::Fail, AdNetworkMode::Throw}) {
    SCOPED_TRACE(AdNetworkModeName(mode));
    ResetWorld();
    log().Clear();
    MakeWorld(mode, {40, 30, 20, 10});
    hudButton->Click();
    const int wins = WinsPaid();
    spinButton->Click();
    // Longer than the 5.6 s in which the paid spin above turns and stops, so a spin started by
    // mistake would have shown in the angle, the wins or the cooldown.
    StepSeconds(6);
    EXPECT_TRUE(log().Contains(LogLevel::Error, kSpinAdFailed));
    EXPECT_FALSE(log().Contains(kAdWatched));
    EXPECT_FALSE(manager->isSpinning);
    EXPECT_FLOAT_EQ(manager->wheel->localRotationZ, 0);
    EXPECT_EQ(WinsPaid(), wins);
    EXPECT_FALSE(manager->isCooldown);
    EXPECT_TRUE(spinButton->interactable);
    EXPECT_TRUE(spinButton->gameObject().activeSelf());
  }
}

TEST_F(Wheel, TheCooldownCountsDownOnThePanelAndOutsideThenTheSpinReturns) {
  hudButton->Click();
  SpinAndStop();
  ASSERT_TRUE(manager->isCooldown);
  const int shows = net().shows(AdType::Rewarded);
  log().Clear();
  // The button is hidden during the cooldown, so the handler is called directly to show that it
  // checks the cooldown itself.
  manager->OnSpinButtonClicked();
  EXPECT_TRUE(log().Contains(LogLevel::Info, kOnCooldown));
  EXPECT_EQ(net().shows(AdType::Rewarded), shows) << "no advertisement requested";

  exitButton->Click();
  EXPECT_FALSE(panel->activeSelf());
  StepSeconds(60);
  EXPECT_TRUE(externalLabel->gameObject().activeSelf());
  EXPECT_EQ(externalLabel->text(), "04:00");
  EXPECT_FALSE(manager->warningImage->gameObject().activeSelf());
  // The display rounds up. After 60 s slightly less than 240 s remain, shown as 04:00; after 239
  // more a little under one second remains, shown as 00:01. The next 1.1 s bring the total past
  // 300 and end the cooldown, all with the panel closed.
  StepSeconds(239);
  EXPECT_EQ(externalLabel->text(), "00:01");
  StepSeconds(1.1);
  EXPECT_FALSE(manager->isCooldown);
  EXPECT_FALSE(externalLabel->gameObject().activeSelf());
  EXPECT_FALSE(manager->timerUI->activeSelf());
  EXPECT_TRUE(manager->warningImage->gameObject().activeSelf()) << "the marker returns";
  EXPECT_TRUE(spinButton->gameObject().activeSelf());
  EXPECT_TRUE(spinButton->interactable);
}

// The panel has to remember what was active when it opened. Switching every HUD element back on
// when it closes would also reveal the hint that was hidden beforehand.
TEST_F(Wheel, ThePanelHidesTheHudButWhatIsKeptAndGivesItBackAsItWas) {
  hudButton->Click();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(input->controlsEnabled);
  EXPECT_FALSE(hudButton->gameObject().activeSelf());
  EXPECT_TRUE(keep->activeSelf());
  exitButton->Click();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(input->controlsEnabled);
  EXPECT_TRUE(hudButton->gameObject().activeSelf());
  EXPECT_FALSE(hiddenBefore->activeSelf()) << "hidden before, hidden after";
}

TEST_F(Wheel, ClosingDuringASpinStillPaysWhenTheWheelStops) {
  hudButton->Click();
  const int wins = WinsPaid();
  spinButton->Click();
  StepSeconds(1);
  exitButton->Click();
  StepSeconds(6);
  // The draw is not seeded here, so the amount may be anything from 1 to 4 wins; only the fact of
  // payment is checked.
  EXPECT_GT(WinsPaid(), wins);
  EXPECT_TRUE(manager->isCooldown);
}

TEST_F(Wheel, RewardsOfEachKindGoThroughTheGameState) {
  struct Case {
    RewardType type;
    int intValue;
    float floatValue;
    int wins, jumps;
    float height;
  };
  // Wins and Jumps take their amount from intValue, Height from floatValue. Each case also expects
  // the other two totals to stay as they were.
  const Case cases[] = {
      {RewardType::Wins, 3, 0, 3, 0, 0},
      {RewardType::Jumps, 2, 0, 0, 2, 0},
      {RewardType::Height, 0, 250, 0, 0, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RewardTypeName(c.type));
    const int wins = game->Wins, jumps = game->MaxJumpCount;
    const float height = game->MaxJumpHeight;
    manager->sectorRewards[1] = {"", c.type, c.intValue, c.floatValue};
    manager->ApplyReward(1);
    EXPECT_EQ(game->Wins, wins + c.wins);
    EXPECT_EQ(game->MaxJumpCount, jumps + c.jumps);
    EXPECT_FLOAT_EQ(game->MaxJumpHeight, height + c.height);
  }
  const int wins = game->Wins;
  // The list has entries 0 to 3, so -1 and 4 are the nearest indices outside it on either side.
  manager->ApplyReward(-1);
  manager->ApplyReward(4);
  EXPECT_EQ(game->Wins, wins) << "an index off the list is ignored";
}

TEST_F(Wheel, CountdownTextsRoundUpToWholeSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Rounding up keeps 00:00 for the moment when nothing is left: 0.01 s still shows 00:01, and
  // 59.01 s carries over to 01:00. Hours appear from 3600 s on, and 3725 s is 3600 + 2 × 60 + 5,
  // or 01:02:05.
  const Case cases[] = {{300, "05:00"},   {299.2f, "05:00"}, {59.01f, "01:00"}, {0, "00:00"},
                        {0.01f, "00:01"}, {3600, "01:00:00"}, {3725, "01:02:05"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(LuckSpinManager::FormatTime(c.seconds), c.text);
  }
}

}  // namespace
}  // namespace game::testing
