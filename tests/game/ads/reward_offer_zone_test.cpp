// Reward offer zones: both kinds with their texts and answers, shared
// question panels, the guard of each kind, and the way out.
#include "game/ads/reward_offer_zone.h"

#include "engine/core/time.h"
#include "tests/game/ads/offers_test_support.h"

namespace game::testing {
namespace {

using sky::LogLevel;

// The tests look these lines up in the log, so they have to match the zones' messages to the
// letter, in whichever language each is written. Rewording a message there means changing it here.
constexpr const char* kAdShown = "BonusReward: Реклама успешно показана";
constexpr const char* kPaid = "BonusReward: Награда выдана";
constexpr const char* kOfferAdFailed = "BonusReward: Ошибка показа рекламы";
constexpr const char* kNoCas = "BonusReward: CASManager не найден!";
constexpr const char* kShopGranted = "Complete";
constexpr const char* kRewardRefsMissing = "rewardBonus: Не все ссылки установлены в инспекторе.";
constexpr const char* kInAppRefsMissing = "InAppBonus: Не все ссылки установлены в инспекторе.";

// Lets one table of cases run over both zone classes; Zone() turns it into the matching object.
enum class Kind { Rewarded, InApp };

// Every zone a test builds is wired to the same question panel and HUD, which is what makes the
// guards matter: one click reaches whichever zones listen to the button. Tests drive a zone
// through Enter, Leave and the panel's buttons, and read the outcome from the overlays, the game's
// counters, the log and the analytics events.
class Offers : public OffersTest {
 protected:
  // One question panel, as the city shares it between zones.
  struct Panel {
    sky::GameObject* overlay = nullptr;
    sky::Button* yes = nullptr;
    sky::Button* no = nullptr;
    sky::Label* question = nullptr;
  } panel;
  sky::GameObject* adOverlay = nullptr;
  sky::GameObject* shopOverlay = nullptr;

  // Kept apart from MakeWorld so that a test can call ResetWorld and build the world again with
  // another advertisement mode.
  void SetUp() override { MakeWorld(AdNetworkMode::Fill); }
  // Fills the panel and overlay pointers anew. After ResetWorld it has to run before a zone is
  // built, since Wire copies these pointers into the zone.
  void MakeWorld(AdNetworkMode mode) {
    MakeCas(mode);
    MakeStage();
    panel.overlay = &world().CreateObject("ConfirmationOverlay");
    panel.yes = &MakeButton("YesButton", panel.overlay);
    panel.no = &MakeButton("NoButton", panel.overlay);
    panel.question = &world().CreateObject("Question", panel.overlay).AddComponent<sky::Label>();
    adOverlay = &world().CreateObject("AdOverlay");
    shopOverlay = &world().CreateObject("ShopOverlay");
  }
  // A template because it relies only on both zone classes using the same field names; the overlay
  // and the amounts, whose names differ, are set by the callers.
  template <class Z>
  Z& Wire(Z& z) {
    z.player = player;
    z.confirmationOverlay = panel.overlay;
    z.yesButton = panel.yes;
    z.noButton = panel.no;
    z.confirmationText = panel.question;
    // The label is the one piece not shared: it is a child of its zone, so GetComponentInChildren
    // can find it. The word "template" is needed because the type of the expression depends on Z.
    z.rewardText = &world().CreateObject("RewardLabel", &z.gameObject()).template AddComponent<sky::Label>();
    z.mainGameCanvas = hud;
    return z;
  }
  // The zone is wired and priced before any frame runs, so a test can still change a field before
  // its first StepFrames.
  BonusReward& Rewarded(int wins, int jumps, const std::string& name = "BonusReward") {
    auto& z = Wire(world().CreateObject(name).AddComponent<BonusReward>());
    z.adOverlay = adOverlay;
    z.rewardWinBonus = wins;
    z.rewardJumpBonus = jumps;
    return z;
  }
  InAppBonus& InApp(int wins, int jumps, const std::string& name = "InAppBonus") {
    auto& z = Wire(world().CreateObject(name).AddComponent<InAppBonus>());
    z.shopOverlay = shopOverlay;
    z.inappWinBonus = wins;
    z.inappJumpBonus = jumps;
    return z;
  }
  // Returns the common base, which is enough for Enter, Leave and looking up the label. Wins come
  // first here, jumps second.
  sky::Component& Zone(Kind k, int wins, int jumps) {
    if (k == Kind::Rewarded) return Rewarded(wins, jumps);
    return InApp(wins, jumps);
  }
  // Calls the trigger callback directly, so no collider or movement is needed and the moment of
  // entry is exact.
  void Enter(sky::Component& z) { z.OnTriggerEnter(*player); }
  void Leave(sky::Component& z) { z.OnTriggerExit(*player); }
  bool QuestionOpen() const { return panel.overlay->activeSelf(); }
  bool HudShown() const { return hud->activeSelf(); }
  int Wins() const { return game->Wins; }
  int Jumps() const { return game->MaxJumpCount; }
};

// With both amounts the long text is used, with one the short text. An amount of -1 counts as
// nothing offered, so 7 wins and -1 jumps read "+ 7"; the noun stays plural even for one.
TEST_F(Offers, LabelsAndQuestionsTakeTheFormOfWhatTheyOffer) {
  struct Case {
    Kind kind;
    int wins, jumps;
    const char* label;
    const char* question;
  };
  const Case cases[] = {
      {Kind::Rewarded, 2, 3, "+ 2 wins\n + 3 jumps\n Finish city\n Open portal",
       "Do you want to add 2 wins + 3 jumps\n to finish city and open portal for viewing ads?"},
      {Kind::Rewarded, 5, 0, "+ 5", "Do you want to add 5 wins for viewing ads?"},
      {Kind::Rewarded, 0, 4, "+ 4", "Do you want to add 4 jumps for viewing ads?"},
      {Kind::InApp, 2, 3, "+ 2 wins\n + 3 jumps\n Finish city\n Open portal", "Do you want to buy 2 wins + 3 jumps?"},
      {Kind::InApp, 7, -1, "+ 7", "Do you want to buy 7 wins?"},
      {Kind::InApp, 0, 1, "+ 1", "Do you want to buy 1 jumps?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetWorld();
    MakeWorld(AdNetworkMode::Fill);
    auto& z = Zone(c.kind, c.wins, c.jumps);
    StepFrames(1);
    // Found through the child object because the base reference does not know rewardText.
    auto* label = z.GetComponentInChildren<sky::Label>();
    EXPECT_EQ(label->text(), c.label);
    EXPECT_FALSE(QuestionOpen());
    Enter(z);
    EXPECT_TRUE(QuestionOpen());
    EXPECT_FALSE(HudShown());
    EXPECT_EQ(panel.question->text(), c.question);
    EXPECT_TRUE(input->controlsEnabled) << "the player can still walk away";
    Leave(z);
  }
}

// Every answer of both kinds: what is paid, and that the offer ends cleanly.
TEST_F(Offers, EveryAnswerPaysAtMostOnceAndLeavesTheHudControlsAndGuardBack) {
  // No goes through the panel's button, WalkOut only through the trigger's exit; both must end the
  // offer without paying.
  enum class Answer { Yes, No, WalkOut };
  struct Case {
    const char* what;
    Kind kind;
    AdNetworkMode mode;
    Answer answer;
    bool paid;
    const char* log;  // a line the answer logs ("" for none)
    const char* analytics;
  };
  // Analytics records the answer, not the advertisement's outcome, so a skipped or failed show is
  // still "accepted", and a walk-out counts as "declined". The event names jumps before wins: an
  // offer of 2 wins and 3 jumps is "bonus 3 2". In-app zones send no event.
  const Case cases[] = {
      {"rewarded, watched", Kind::Rewarded, AdNetworkMode::Fill, Answer::Yes, true, kPaid, "bonus 3 2 accepted"},
      {"rewarded, skipped", Kind::Rewarded, AdNetworkMode::Skip, Answer::Yes, false, kOfferAdFailed, "bonus 3 2 accepted"},
      {"rewarded, not ready", Kind::Rewarded, AdNetworkMode::NoFill, Answer::Yes, false, kOfferAdFailed,
       "bonus 3 2 accepted"},
      {"rewarded, service down", Kind::Rewarded, AdNetworkMode::Fail, Answer::Yes, false, kOfferAdFailed,
       "bonus 3 2 accepted"},
      {"rewarded, show threw", Kind::Rewarded, AdNetworkMode::Throw, Answer::Yes, false, kOfferAdFailed,
       "bonus 3 2 accepted"},
      {"rewarded, no", Kind::Rewarded, AdNetworkMode::Fill, Answer::No, false, "", "bonus 3 2 declined"},
      {"rewarded, walked out", Kind::Rewarded, AdNetworkMode::Fill, Answer::WalkOut, false, "", "bonus 3 2 declined"},
      {"in-app, yes", Kind::InApp, AdNetworkMode::Fill, Answer::Yes, true, kShopGranted, ""},
      {"in-app, no", Kind::InApp, AdNetworkMode::Fill, Answer::No, false, "", ""},
      {"in-app, walked out", Kind::InApp, AdNetworkMode::Fill, Answer::WalkOut, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    // The log lines are counted further down, so each case has to begin with an empty log.
    log().Clear();
    MakeWorld(c.mode);
    auto& z = Zone(c.kind, 2, 3);
    StepFrames(1);
    // Taken before the answer, so payments are checked as differences: 2 wins and 3 jumps, or
    // none.
    const int wins = Wins(), jumps = Jumps();
    Enter(z);
    switch (c.answer) {
      case Answer::Yes: panel.yes->Click(); break;
      case Answer::No: panel.no->Click(); break;
      case Answer::WalkOut: Leave(z); break;
    }
    EXPECT_FALSE(QuestionOpen());
    // An in-app yes pays late: the shop overlay comes up first, and the wins are still unchanged
    // right after the click. 2.05 is just past its two seconds.
    if (c.kind == Kind::InApp && c.answer == Answer::Yes) {
      EXPECT_TRUE(shopOverlay->activeSelf());
      EXPECT_EQ(Wins(), wins) << "paid after the shop";
      StepSeconds(2.05);
      EXPECT_FALSE(shopOverlay->activeSelf());
    }
    StepSeconds(2);  // a late notification or auto-hide must not pay again
    EXPECT_EQ(Wins(), wins + (c.paid ? 2 : 0));
    EXPECT_EQ(Jumps(), jumps + (c.paid ? 3 : 0));
    EXPECT_TRUE(HudShown());
    EXPECT_TRUE(input->controlsEnabled);
    // Each kind has its own static guard, so the one to ask depends on the case.
    if (c.kind == Kind::Rewarded)
      EXPECT_FALSE(BonusReward::GuardTaken());
    else
      EXPECT_FALSE(InAppBonus::GuardTaken());
    if (*c.log) {
      EXPECT_EQ(log().Count(c.log), 1) << log().Dump();
    }
    if (c.paid && c.kind == Kind::Rewarded) {
      EXPECT_TRUE(log().Contains(kAdShown));
    }
    // The whole list is compared, so an event sent twice fails as surely as a wrong one.
    if (*c.analytics)
      EXPECT_EQ(analytics->events, std::vector<std::string>{c.analytics});
    else
      EXPECT_TRUE(analytics->events.empty());
    // Standing in the zone, the offer does not come back until the player re-enters.
    EXPECT_FALSE(QuestionOpen());
  }
}

// Three zones share the yes button and offer different amounts, so the totals tell who paid. Zone
// C is never entered; its 4 wins and 4 jumps would show if it answered the click.
TEST_F(Offers, OnlyTheZoneHoldingTheGuardAnswersASharedPanel) {
  auto& a = Rewarded(2, 0, "ZoneA");
  auto& b = Rewarded(0, 3, "ZoneB");
  auto& c = Rewarded(4, 4, "ZoneC");
  StepFrames(1);
  const int wins = Wins(), jumps = Jumps();
  Enter(b);
  EXPECT_EQ(BonusReward::activeBonus.get(), &b);
  Enter(a);  // the guard is taken: a second zone of the kind does nothing
  EXPECT_EQ(BonusReward::activeBonus.get(), &b);
  EXPECT_EQ(panel.question->text(), "Do you want to add 3 jumps for viewing ads?");
  Leave(a);  // walking out of a zone that does not hold the guard changes nothing
  EXPECT_TRUE(QuestionOpen());
  EXPECT_FALSE(HudShown());
  panel.yes->Click();
  // Zones A and C both offer wins, so an unchanged count shows that neither of them reacted.
  EXPECT_EQ(Wins(), wins);
  EXPECT_EQ(Jumps(), jumps + 3) << "paid once, by the holder";
  EXPECT_EQ(net().shows(AdType::Rewarded), 1);
  EXPECT_EQ(analytics->events, std::vector<std::string>{"bonus 3 0 accepted"});
  EXPECT_FALSE(BonusReward::GuardTaken());
  (void)c;
}

// Both kinds can be open together. They write to the same question label here, so the text is that
// of the zone entered last.
TEST_F(Offers, TheTwoKindsHaveTheirOwnGuards) {
  auto& r = Rewarded(1, 0);
  auto& i = InApp(0, 1);
  StepFrames(1);
  Enter(r);
  Enter(i);
  EXPECT_EQ(BonusReward::activeBonus.get(), &r);
  EXPECT_EQ(InAppBonus::activeBonus.get(), &i);
  EXPECT_EQ(panel.question->text(), "Do you want to buy 1 jumps?");
}

// Covers two ways a holder can vanish: the whole world rebuilt, and the zone object alone
// destroyed. In both the guard must read as free, or no zone of the kind could open again.
TEST_F(Offers, AGuardWhoseHolderIsGoneReadsAsFree) {
  auto& r = Rewarded(1, 0);
  StepFrames(1);
  Enter(r);
  ASSERT_TRUE(BonusReward::GuardTaken());
  // A restart: the scene is rebuilt, the static guard is not.
  ResetWorld();
  MakeWorld(AdNetworkMode::Fill);
  EXPECT_FALSE(BonusReward::GuardTaken());
  auto& again = Rewarded(1, 0);
  StepFrames(1);
  Enter(again);
  EXPECT_TRUE(QuestionOpen());
  EXPECT_EQ(BonusReward::activeBonus.get(), &again);

  // The holder destroyed with its question open: the question closes, the HUD returns.
  world().Destroy(&again.gameObject());
  StepFrames(1);
  EXPECT_FALSE(BonusReward::GuardTaken());
  EXPECT_FALSE(QuestionOpen());
  EXPECT_TRUE(HudShown());
  EXPECT_EQ(panel.yes->onClick.count(), 0u) << "no handler of a destroyed zone is left";
}

// At a time scale of 0.25, two seconds of game time would last eight real ones. The steps add up
// to 1.95 with the overlay still up and 2.05 with it gone, which pins the wait to real time.
TEST_F(Offers, TheShopOverlayStaysTwoSecondsOfRealTimeAndAWalkOutStillGetsTheGrant) {
  auto& z = InApp(2, 0);
  StepFrames(1);
  const int wins = Wins();
  sky::Time::SetTimeScale(0.25f);  // slowed game time does not stretch the shop
  Enter(z);
  panel.yes->Click();
  EXPECT_FALSE(input->controlsEnabled) << "the overlay takes the screen and the controls";
  StepSeconds(0.5);
  // Leaving half a second into the shop frees the guard and shows the HUD, but does not cancel the
  // grant; the controls come back only with the grant.
  Leave(z);
  EXPECT_FALSE(InAppBonus::GuardTaken()) << "freed at once";
  EXPECT_TRUE(HudShown());
  EXPECT_TRUE(shopOverlay->activeSelf());
  StepSeconds(1.45);
  EXPECT_TRUE(shopOverlay->activeSelf());
  EXPECT_EQ(Wins(), wins);
  StepSeconds(0.1);
  EXPECT_FALSE(shopOverlay->activeSelf());
  EXPECT_EQ(Wins(), wins + 2);
  EXPECT_TRUE(input->controlsEnabled) << "the grant gives them back";
  sky::Time::SetTimeScale(1);
}

// A's grant falls due after B has taken the guard. It may release the guard only if A still holds
// it; otherwise B would lose its open question.
TEST_F(Offers, AGrantAfterAWalkOutDoesNotFreeAnotherZonesGuard) {
  auto& a = InApp(2, 0, "A");
  auto& b = InApp(0, 2, "B");
  StepFrames(1);
  Enter(a);
  panel.yes->Click();
  Leave(a);
  Enter(b);
  EXPECT_EQ(InAppBonus::activeBonus.get(), &b);
  StepSeconds(2.1);  // a's grant
  EXPECT_EQ(InAppBonus::activeBonus.get(), &b);
  EXPECT_TRUE(QuestionOpen());
}

// With both amounts at zero the label keeps its text and no question opens, yet entering still
// takes the guard and hides the HUD. With no button to answer, leaving is what undoes both.
TEST_F(Offers, AZoneWithNothingToOfferHidesTheHudUntilThePlayerLeaves) {
  auto& z = Rewarded(0, 0);
  z.rewardText->SetText("scene text");
  StepFrames(1);
  EXPECT_EQ(z.rewardText->text(), "scene text");
  Enter(z);
  EXPECT_FALSE(HudShown());
  EXPECT_FALSE(QuestionOpen());
  EXPECT_TRUE(BonusReward::GuardTaken());
  Leave(z);
  EXPECT_TRUE(HudShown());
  EXPECT_FALSE(BonusReward::GuardTaken());
}

// The bot fails on its tag; the second object has the right tag but is not the one wired as the
// zone's player. Both checks are needed.
TEST_F(Offers, OnlyThePlayerOpensAnOffer) {
  auto& z = Rewarded(1, 1);
  StepFrames(1);
  auto& bot = world().CreateObject("Bot");
  bot.SetTag("Bot");
  auto& other = world().CreateObject("Player2");
  other.SetTag("Player");  // tagged, but not the zone's player
  z.OnTriggerEnter(bot);
  z.OnTriggerEnter(other);
  EXPECT_FALSE(QuestionOpen());
  EXPECT_FALSE(BonusReward::GuardTaken());
}

// Unlike a failed show, which ends the offer by itself, a yes with no CASManager only logs the
// error. The guard stays taken and the HUD hidden until the exit trigger fires.
TEST_F(Offers, WithoutTheAdServiceTheGuardWaitsForTheWayOut) {
  auto& z = Rewarded(1, 0);
  StepFrames(1);
  world().Destroy(&CASManager::Instance()->gameObject());
  StepFrames(1);
  Enter(z);
  panel.yes->Click();
  EXPECT_TRUE(log().Contains(LogLevel::Error, kNoCas));
  EXPECT_TRUE(BonusReward::GuardTaken());
  EXPECT_FALSE(HudShown());
  Leave(z);
  EXPECT_TRUE(HudShown());
  EXPECT_FALSE(BonusReward::GuardTaken());
}

// The references are cleared before the first frame, when the zones check them. One missing
// reference is enough to keep a zone from adding its click handlers, so the shared yes button ends
// with none.
TEST_F(Offers, MissingReferencesAreReportedAndLeaveTheButtonsAlone) {
  auto& r = Rewarded(1, 0);
  r.rewardText = nullptr;
  auto& i = InApp(1, 0);
  i.shopOverlay = nullptr;
  StepFrames(1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, kRewardRefsMissing));
  EXPECT_TRUE(log().Contains(LogLevel::Error, kInAppRefsMissing));
  EXPECT_EQ(panel.yes->onClick.count(), 0u);
}

}  // namespace
}  // namespace game::testing
