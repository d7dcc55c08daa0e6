// The rebirth station: the paid rebirth and its price, the growth steps over
// several rebirths, the free rebirth for an advertisement and its countdown,
// saturating sums, the save's hook, and the station's and pad's triggers.
#include <limits>

#include "game/ads/cas_manager.h"
#include "game/ads/platform/ad_network.h"
#include "game/save/save_hooks.h"
#include "game/world/rebirth_controller.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

// These three must match the station's own messages to the letter, because the tests search the
// log for them. The first two also end the wait for an advertisement's result.
constexpr const char* kWatched = "RebirthController: Реклама успешно показана";
constexpr const char* kAdFailed = "RebirthController: Ошибка показа рекламы";
constexpr const char* kNoCas = "RebirthController: CASManager не найден!";
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// The HUD's counters as the rebirth writes them.
class FakeHud : public sky::Component, public IUIManager {
 public:
  // The values start at -1 so that a written 0 differs from no write: the paid rebirth expects
  // wins to read 0.
  int wins = -1, maxJumpCount = -1, settingsCalls = 0;
  float maxJumpHeight = -1;
  // Binding here puts this fake behind the IUIManager link, and OnDestroy takes it out again, so a
  // world reset between cases leaves no link to a dead HUD.
  void Awake() override { Link<IUIManager>::Bind(this, *this); }
  void OnDestroy(bool) override { Link<IUIManager>::Unbind(this); }
  void UpdateWins(int w) override { wins = w; }
  void PlayWinBonusEffects() override {}
  void UpdateMaxJumpCount(int c) override { maxJumpCount = c; }
  void UpdateJumpsLeftDuringJump(int, int) override {}
  void PlayJumpBonusEffects(int) override {}
  void PlayHeightBonusEffects(float) override {}
  void UpdateMaxJumpHeight(float h) override { maxJumpHeight = h; }
  // Counts calls and ignores the values, since a rebirth is expected to refresh these texts
  // exactly once.
  void UpdateJumpSettingsTexts(int, float) override { ++settingsCalls; }
  void AnimateResetMaxJumpHeight(float, float) override {}
  float resetHeightDuration() const override { return 0; }
  void ShowHeightIncrement(float) override {}
};

// The pointers below are null until Build() fills them. After ResetWorld() they belong to the old
// world, so the looping tests call Build() again before touching them.
class Rebirth : public WorldTest {
 protected:
  GameManager* game = nullptr;
  FakeHud* hud = nullptr;
  RebirthController* station = nullptr;
  JumpBonusSpawnManager* jumps = nullptr;

  sky::Label& Text(sky::GameObject& parent, const char* name) {
    return world().CreateObject(name, &parent).AddComponent<sky::Label>();
  }
  sky::Button& Press(sky::GameObject& parent, const char* name) {
    return world().CreateObject(name, &parent).AddComponent<sky::Button>();
  }
  // A game state, a HUD, a jump bonus spawner and a station with every label
  // and button; `setup` changes the station's fields before its first frame.
  void Build(const std::function<void(RebirthController&)>& setup = {}) {
    game = &Game();
    game->Wins = 0;
    hud = &world().CreateObject("Hud").AddComponent<FakeHud>();
    // The bonus plane is centred 60 units out along z, while the trigger test moves its player and
    // bot along z = 0.
    auto& plane = Plane("Plane", {0, 0, 60}, {40, 40});
    jumps = &world().CreateObject("JumpBonusSpawnManager").AddComponent<JumpBonusSpawnManager>();
    jumps->jumpBonusTemplate = &BonusTemplate<JumpBonusController>("JumpBonus");
    jumps->spawnPlanes.emplace_back(&plane);
    // This cap is the number the paid rebirth expects to count after it tops the bonuses up.
    jumps->maxJumpBonuses = 3;
    auto& root = world().CreateObject("RebirthStation");
    auto& s = root.AddComponent<RebirthController>();
    auto& info = Text(root, "InfoText");
    // The text starts hidden so that the trigger test can see the station switch it on when the
    // player comes near.
    info.gameObject().SetActive(false);
    s.infoText = &info;
    s.rebirthBonusObject = &world().CreateObject("Pad", &root);
    // The labels and buttons under this object show and hide with the panel. The information text
    // and the HUD button hang on the root instead, so they work while the panel is shut.
    auto& panel = world().CreateObject("RebirthUI", &root);
    s.rebirthUI = &panel;
    s.currentAutoIncrementText = &Text(panel, "Current");
    s.nextAutoIncrementText = &Text(panel, "Next");
    s.currentRebirthCountText = &Text(panel, "Count");
    s.nextRebirthCountText = &Text(panel, "NextCount");
    s.winsForRebirthText = &Text(panel, "Price");
    s.rebirthReadyImage = &world().CreateObject("Ready", &panel).AddComponent<sky::Image>();
    s.applyButton = &Press(panel, "Apply");
    s.exitButton = &Press(panel, "Exit");
    s.getFreeRebirthButton = &Press(panel, "Free");
    s.freeRebirthTimerText = &Text(panel, "Timer");
    s.openRebirthUIButton = &Press(root, "HudButton");
    // Runs after the wiring and before the first frame, so a changed field is already in place
    // when the station starts. A cooldown of 0 relies on this to have the timer label hidden from
    // the beginning.
    if (setup) setup(s);
    station = &s;
    StepFrames(1);
  }
  // Sets the network's mode before the manager exists, then steps a second so the manager has run
  // before a test asks for an advertisement. Tests that skip this call have no CASManager.
  void Service(AdNetworkMode mode) {
    AdNetwork::Of(world()).SetMode(mode);
    world().CreateObject("CASManager").AddComponent<CASManager>();
    StepSeconds(1);
  }
  bool PanelShown() { return station->rebirthUI->activeSelf(); }
};

TEST_F(Rebirth, APaidRebirthNeedsTheWholePriceAndTakesEveryWin) {
  struct Case {
    int wins;
    bool rebirths;
  };
  // One win short, the exact price, and a surplus of two that shows the rest is not kept as
  // change.
  const Case cases[] = {{9, false}, {10, true}, {12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wins);
    // A rebirth raises the price to 15 and the count to 1, so each case needs a station at its
    // starting values.
    ResetWorld();
    Build();
    game->Wins = c.wins;
    game->MaxJumpCount = 4;
    game->MaxJumpHeight = 2500;
    station->ShowRebirthUI();
    EXPECT_EQ(station->applyButton->interactable, c.rebirths);
    EXPECT_EQ(station->rebirthReadyImage->gameObject().activeSelf(), c.rebirths);
    // With 9 wins the panel has switched the button off. Switching it on lets the click through,
    // so the refusal has to come from the rebirth's own price check.
    station->applyButton->interactable = true;  // pressed anyway
    station->applyButton->Click();
    StepSeconds(1);
    if (!c.rebirths) {
      EXPECT_EQ(game->Wins, c.wins);
      EXPECT_EQ(station->rebirthCount, 0);
      EXPECT_EQ(station->winsForRebirth, 10);
      EXPECT_TRUE(PanelShown());
      continue;
    }
    EXPECT_EQ(game->Wins, 0) << "the wins above the price go too";
    EXPECT_EQ(game->MaxJumpCount, 1);
    EXPECT_FLOAT_EQ(game->MaxJumpHeight, 100);
    EXPECT_EQ(game->JumpsLeft, 1);
    // The old bonus is added to the step, 10 + 50 = 60, and only then does the bonus grow, 50 + 10
    // = 60. The price goes from 10 to 15.
    EXPECT_EQ(game->autoMaxJumpHeightIncrement, 60);
    EXPECT_FLOAT_EQ(station->rebirthBonus, 60);
    EXPECT_EQ(station->winsForRebirth, 15);
    EXPECT_EQ(station->rebirthCount, 1);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Count("JumpBonus"), 3) << "the jump bonuses are topped up";
    EXPECT_EQ(hud->wins, 0);
    EXPECT_EQ(hud->maxJumpCount, 1);
    EXPECT_FLOAT_EQ(hud->maxJumpHeight, 100);
    EXPECT_EQ(hud->settingsCalls, 1);
    // No wins are left against a price of 15, so the button has to be off again without the panel
    // being reopened.
    EXPECT_FALSE(station->applyButton->interactable);
  }
}

TEST_F(Rebirth, TheInformationTextTellsWhatIsMissingOrThatARebirthIsReady) {
  struct Case {
    int wins;
    const char* text;
  };
  // The missing wins are the price less the wins, 10 - 9 = 1, and an exact match counts as ready.
  // The bonus of 50 is in hundredths of a metre, hence +0.5m.
  const Case cases[] = {
      {9, "You need\n 1 more wins\n to get REBIRTH +0.5m/per second\n to grow jump height"},
      {0, "You need\n 10 more wins\n to get REBIRTH +0.5m/per second\n to grow jump height"},
      {10, "You can REBIRTH\n +0.5m/per second \n to grow jump height"},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wins);
    game->Wins = c.wins;
    station->UpdateInfoText();
    EXPECT_EQ(station->infoText->text(), c.text);
  }
  // The step of 10 reads as 0.1 m, and the next one adds the bonus: 10 + 50 = 60, or 0.6 m.
  EXPECT_EQ(station->currentAutoIncrementText->text(), "+0.1m/s");
  EXPECT_EQ(station->nextAutoIncrementText->text(), "+0.6m/s");
  EXPECT_EQ(station->currentRebirthCountText->text(), "0");
  EXPECT_EQ(station->nextRebirthCountText->text(), "1");
  EXPECT_EQ(station->winsForRebirthText->text(), "10");
}

TEST_F(Rebirth, PricesAndGrowthStepsRiseWithEveryRebirth) {
  struct Step {
    int price;   // before this rebirth
    int growth;  // automatic step after it
    float bonus; // next bonus after it
  };
  // Each rebirth adds the bonus as it stood before: 10 + 50 = 60, 60 + 60 = 120, 120 + 70 = 190.
  // The bonus grows by 10 and the price by 5 each time.
  const Step steps[] = {{10, 60, 60}, {15, 120, 70}, {20, 190, 80}};
  Build();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.price);
    EXPECT_EQ(station->winsForRebirth, s.price);
    // The wins are paid in again for each step because the rebirth before it left none.
    game->Wins = s.price;
    station->ApplyRebirth();
    EXPECT_EQ(game->autoMaxJumpHeightIncrement, s.growth);
    EXPECT_FLOAT_EQ(station->rebirthBonus, s.bonus);
  }
  EXPECT_EQ(station->winsForRebirth, 25);
  EXPECT_EQ(station->rebirthCount, 3);
  EXPECT_EQ(station->currentRebirthCountText->text(), "3");
  EXPECT_EQ(station->currentAutoIncrementText->text(), "+1.9m/s");
}

TEST_F(Rebirth, AFractionalBonusGrowsByItsWholePartAndShowsInFull) {
  // The labels keep the fraction: 12.5 reads as 0.125 m, and 10 + 12.5 = 22.5 as 0.225 m. The
  // stored step is an integer and takes 12, which gives 22.
  Build([](RebirthController& s) { s.rebirthBonus = 12.5f; });
  game->Wins = 10;
  station->UpdateInfoText();
  EXPECT_EQ(station->infoText->text(), "You can REBIRTH\n +0.125m/per second \n to grow jump height");
  EXPECT_EQ(station->nextAutoIncrementText->text(), "+0.225m/s");
  station->ApplyRebirth();
  EXPECT_EQ(game->autoMaxJumpHeightIncrement, 22);
}

TEST_F(Rebirth, OnlyAWatchedAdvertisementGivesAFreeRebirthAndStartsTheCooldown) {
  struct Case {
    AdNetworkMode mode;
    bool rebirths;
    const char* line;
  };
  // A skipped advertisement and one that could not be filled end in the same failure line. Only
  // the watched one may change the rebirth count.
  const Case cases[] = {{AdNetworkMode::Instant, true, kWatched},
                        {AdNetworkMode::Skip, false, kAdFailed},
                        {AdNetworkMode::NoFill, false, kAdFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AdNetworkModeName(c.mode));
    ResetWorld();
    Build();
    Service(c.mode);
    // Three wins are below the price of 10, so a rebirth here can only come from the
    // advertisement, and a failed one must leave the three in place.
    game->Wins = 3;
    station->ShowRebirthUI();
    EXPECT_EQ(station->freeRebirthTimerText->text(), "");
    EXPECT_TRUE(station->getFreeRebirthButton->interactable);
    station->getFreeRebirthButton->Click();
    // The result arrives some frames after the click, so the test waits for the log line of its
    // case, then steps once more before reading the values.
    ASSERT_TRUE(StepUntil([&] { return log().Contains(c.line); }, 1200));
    StepFrames(1);
    EXPECT_EQ(station->rebirthCount, c.rebirths ? 1 : 0);
    EXPECT_EQ(game->Wins, c.rebirths ? 0 : 3) << "a free rebirth takes the wins all the same";
    EXPECT_EQ(station->winsForRebirth, c.rebirths ? 15 : 10) << "and raises the price";
    EXPECT_TRUE(PanelShown()) << "the panel stays open";
    // The cooldown starts with the reward and not with the request, so a failed advertisement can
    // be tried again at once.
    EXPECT_EQ(station->FreeRebirthAvailable(), !c.rebirths);
    EXPECT_EQ(Count("JumpBonus") > 0, c.rebirths);
  }
}

TEST_F(Rebirth, TheFreeRebirthCountsDownAndIsRefusedUntilZero) {
  Build();
  Service(AdNetworkMode::Instant);
  station->ShowRewardedAdForRebirth();
  ASSERT_TRUE(StepUntil([&] { return station->rebirthCount == 1; }, 600));
  // The cooldown is five minutes, so just over a second later the label reads 04 and some seconds.
  // Only the minutes are compared, as the seconds depend on how many frames the wait took.
  StepSeconds(1.05);
  EXPECT_EQ(station->freeRebirthTimerText->text().substr(0, 3), "04:") << station->freeRebirthTimerText->text();
  EXPECT_FALSE(station->getFreeRebirthButton->interactable);
  // About 121 seconds have gone by now, which leaves just under 179, or 02:58.
  StepSeconds(120);
  EXPECT_EQ(station->freeRebirthTimerText->text().substr(0, 3), "02:");
  station->ShowRewardedAdForRebirth();
  // Long enough for an instant advertisement to pay out, so an unchanged count means the request
  // was refused and is not merely late.
  StepSeconds(2);
  EXPECT_EQ(station->rebirthCount, 1) << "ignored during the cooldown";
  // Together the waits come to a little over 303 seconds, past the 300 of the cooldown.
  StepSeconds(180);
  EXPECT_EQ(station->freeRebirthTimerText->text(), "");
  EXPECT_TRUE(station->getFreeRebirthButton->interactable);
  station->ShowRewardedAdForRebirth();
  ASSERT_TRUE(StepUntil([&] { return station->rebirthCount == 2; }, 600));
}

TEST_F(Rebirth, TheLabelReadsFiveMinutesAsSoonAsTheAdvertisementIsWatched) {
  Build();
  Service(AdNetworkMode::Instant);
  station->ShowRebirthUI();
  station->getFreeRebirthButton->Click();
  // The wait stops in the frame where the count changes, so the label must already be set by the
  // reward itself and not by a later tick of the countdown.
  ASSERT_TRUE(StepUntil([&] { return station->rebirthCount == 1; }, 60));
  EXPECT_EQ(station->freeRebirthTimerText->text(), "05:00");
  EXPECT_FALSE(station->getFreeRebirthButton->interactable) << "no second request while the first is counted";
}

TEST_F(Rebirth, WithoutACooldownThereIsNoTimerAndFreeRebirthsAreUnlimited) {
  Build([](RebirthController& s) { s.freeRebirthCooldown = 0; });
  Service(AdNetworkMode::Instant);
  EXPECT_FALSE(station->freeRebirthTimerText->gameObject().activeSelf());
  station->ShowRebirthUI();
  for (int i = 1; i <= 3; ++i) {
    // Each click is followed by a wait for its own rebirth, so the next request never overlaps one
    // still running.
    station->getFreeRebirthButton->Click();
    ASSERT_TRUE(StepUntil([&] { return station->rebirthCount == i; }, 600));
  }
}

TEST_F(Rebirth, WithoutTheServiceTheFreeRequestIsLoggedAndChangesNothing) {
  Build();
  game->Wins = 4;
  station->ShowRebirthUI();
  // Service() was not called, so the station finds no CASManager. It must log the error and leave
  // the wins and the count alone.
  station->getFreeRebirthButton->Click();
  StepFrames(2);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoCas));
  EXPECT_EQ(game->Wins, 4);
  EXPECT_EQ(station->rebirthCount, 0);
}

TEST_F(Rebirth, SumsStayAtTheirLargestValueInsteadOfWrapping) {
  struct Case {
    const char* what;
    float bonus;
    int step;
    int price, priceStep, count;
    int wantStep, wantPrice, wantCount;
  };
  // Each row pushes one sum past its limit: a bonus of 3e9 exceeds 2147483647, and the others
  // start 5, 2 and 0 below that limit before 50, 5 and 1 are added.
  const Case cases[] = {
      {"a bonus beyond 32 bits", 3e9f, 10, 10, 5, 0, kMaxInt, 15, 1},
      {"a step at the top", 50, kMaxInt - 5, 10, 5, 0, kMaxInt, 15, 1},
      {"a price at the top", 50, 10, kMaxInt - 2, 5, 0, 60, kMaxInt, 1},
      {"a count at the top", 50, 10, 10, 5, kMaxInt, 60, 15, kMaxInt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    Build();
    // The values go by position: count, price, price step, bonus, bonus growth.
    station->SetRebirthValues({c.count, c.price, c.priceStep, c.bonus, 10});
    game->autoMaxJumpHeightIncrement = c.step;
    // The wins match the price even near the integer limit, otherwise the rebirth would be refused
    // and no sum would be made.
    game->Wins = c.price;
    station->ApplyRebirth();
    EXPECT_EQ(game->autoMaxJumpHeightIncrement, c.wantStep);
    EXPECT_EQ(station->winsForRebirth, c.wantPrice);
    EXPECT_EQ(station->rebirthCount, c.wantCount);
    EXPECT_TRUE(std::isfinite(station->rebirthBonus));
  }
  // A bonus at the largest real stays there.
  ResetWorld();
  Build();
  // Adding the largest float to itself would give infinity, so the bonus has to be held at the
  // maximum.
  station->SetRebirthValues({0, 10, 5, std::numeric_limits<float>::max(), std::numeric_limits<float>::max()});
  game->Wins = 10;
  station->ApplyRebirth();
  EXPECT_EQ(station->rebirthBonus, std::numeric_limits<float>::max());
}

TEST_F(Rebirth, TheSaveHookCountsWhileTheStationIsActiveAndRefusesNonFiniteBonuses) {
  Build();
  ASSERT_EQ(Link<ISaveRebirth>::Get(), station);
  Link<ISaveRebirth>::Get()->SetRebirthValues({4, 30, 5, 90, 10});
  RebirthValues v = station->GetRebirthValues();
  EXPECT_EQ(v.rebirthCount, 4);
  EXPECT_EQ(v.winsForRebirth, 30);
  EXPECT_FLOAT_EQ(v.rebirthBonus, 90);
  // Neither NaN nor infinity may reach the station. Each bonus field keeps its last finite value,
  // here 90 and 10, while the integers repeat what is already set.
  station->SetRebirthValues({4, 30, 5, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()});
  EXPECT_FLOAT_EQ(station->rebirthBonus, 90);
  EXPECT_FLOAT_EQ(station->rebirthBonusIncrement, 10);
  // The link follows the active state: it is empty while the station is off, returns when it is
  // on, and is gone for good after destruction.
  station->gameObject().SetActive(false);
  EXPECT_EQ(Link<ISaveRebirth>::Get(), nullptr);
  station->gameObject().SetActive(true);
  EXPECT_EQ(Link<ISaveRebirth>::Get(), station);
  world().Destroy(&station->gameObject());
  StepFrames(1);
  EXPECT_EQ(Link<ISaveRebirth>::Get(), nullptr);
}

TEST_F(Rebirth, TheHudButtonOpensThePanelAndTheExitButtonClosesIt) {
  Build();
  EXPECT_FALSE(PanelShown());
  EXPECT_TRUE(station->rebirthBonusObject->activeSelf());
  station->openRebirthUIButton->Click();
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(station->winsForRebirthText->text(), "10");
  station->exitButton->Click();
  EXPECT_FALSE(PanelShown());
  // A destroyed station leaves no handler on the buttons.
  sky::Ref<sky::Button> open = station->openRebirthUIButton.get();
  // Only the component is destroyed. The button lives on a child object and survives, so its
  // handlers can still be counted through the reference taken beforehand.
  world().Destroy(station);
  StepFrames(1);
  EXPECT_EQ(open->onClick.count(), 0u);
}

TEST_F(Rebirth, WinsReportedByTheGameLightTheReadyImage) {
  Build();
  EXPECT_FALSE(station->rebirthReadyImage->gameObject().activeSelf());
  // Unlike setting Wins directly, this reports the change, so the station updates its image and
  // button without a call from the test, even while the panel is shut.
  game->ApplyWinBonus(10);
  EXPECT_TRUE(station->rebirthReadyImage->gameObject().activeSelf());
  EXPECT_TRUE(station->applyButton->interactable);
}

TEST_F(Rebirth, TheStationShowsItsTextAndThePadOpensThePanel) {
  Build();
  // With the station at the origin its trigger reaches from -5 to 5 along x and the pad's from -1
  // to 1. So x = 4 is inside the station but off the pad, and x = 30 is outside both.
  auto& station3d = station->gameObject();
  station3d.transform().SetPosition({0, 0, 0});
  auto& body = station3d.AddComponent<sky::BoxCollider>();
  body.isTrigger = true;
  body.size = {10, 3, 10};
  auto& pad = world().CreateObject("PadTrigger", &station3d);
  pad.transform().SetLocalPosition({0, 0.5f, 0});
  auto& padBox = pad.AddComponent<sky::BoxCollider>();
  padBox.isTrigger = true;
  padBox.size = {2, 1, 2};
  pad.AddComponent<RebirthBonusCollider>();
  auto& player = Mover("Player", {30, 0, 0});
  auto& bot = Mover("Bot", {-30, 0, 0});
  StepFrames(1);
  // The bot goes first, while the panel has not yet been opened by anyone, so an open panel could
  // only be its doing.
  MoveTo(bot, {0, 1, 0});
  StepFrames(1);
  EXPECT_FALSE(PanelShown()) << "a bot is not the player";
  MoveTo(player, {4, 1, 0});
  StepFrames(1);
  EXPECT_TRUE(station->infoText->gameObject().activeSelf());
  EXPECT_FALSE(PanelShown());
  // Set without any report or refresh call: the text can only change because the station rewrites
  // it while the player is inside, 10 - 7 = 3.
  game->Wins = 7;
  StepFrames(1);
  EXPECT_NE(station->infoText->text().find(" 3 more wins"), std::string::npos) << "refreshed every frame";
  MoveTo(player, {0, 1, 0});
  StepFrames(1);
  EXPECT_TRUE(PanelShown());
  // Stepping off the pad shuts the panel while the player is still in the station's trigger. The
  // text goes only when that larger trigger is left too.
  MoveTo(player, {4, 1, 0});
  StepFrames(1);
  EXPECT_FALSE(PanelShown());
  MoveTo(player, {30, 1, 0});
  StepFrames(1);
  EXPECT_FALSE(station->infoText->gameObject().activeSelf());
}

}  // namespace
}  // namespace game::testing
