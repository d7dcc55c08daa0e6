// The climbing shortcut in the city of the tests: the question, both answers
// with the advertisement watched, failed or without the service, leaving with
// the question open, single-use zones and the buttons' listeners.
#include "game/ads/cas_manager.h"
#include "game/ads/platform/ad_network.h"
#include "game/world/climbing_shortcut.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

// Walks a player in and out of one ClimbingBonusController's trigger, clicks its buttons, and
// judges the result by the log, the HUD, the controls and the player's position. The fixture wires
// the zone to a panel, two buttons, a ledge and a fake analytics listener. A scene has no
// advertisement service until a test calls Service, which comes before the player enters. The log
// lines below tell the outcomes apart, so they have to stay in step with the controller's own
// messages.
constexpr const char* kQuestion = "Do you want to climb the skyscraper by watching an ad?";
constexpr const char* kNoCas = "ClimbingBonusController: CASManager не найден!";
constexpr const char* kFailed = "ClimbingBonusController: Ошибка показа рекламы";
constexpr const char* kShortcutKept = "ClimbingBonusController: Сохраняем текущую высоту подъема";
constexpr const char* kDropped = "ClimbingBonusController: Сброс текущей высоты подъема";
constexpr const char* kNoPlayer = "ClimbingBonusController: объект с тегом \"Player\" не найден; подъём отменён.";

// Awake binds this object to the interface's link, and reports are kept in call order, so a test
// can count them and read back the answer and the zone's name.
class FakeAnalytics : public sky::Component, public IClimbingAnalytics {
 public:
  std::vector<std::pair<bool, std::string>> events;
  void Awake() override { Link<IClimbingAnalytics>::Bind(this, *this); }
  void LogClimbingReward(bool accepted, const std::string& name) override { events.emplace_back(accepted, name); }
};

class Shortcut : public CityWorldTest {
 protected:
  ClimbingBonusController* zone = nullptr;
  sky::GameObject* hud = nullptr;
  sky::GameObject* ledge = nullptr;
  FakeAnalytics* analytics = nullptr;
  const sky::Vec3 kZone{30, 0, 30};

  // Also called again by the table test after ResetWorld, so every pointer of the fixture is
  // assigned afresh here. The zone gets its references before the first frame is stepped; a zone
  // still without them by then logs that and refuses to ask.
  void SetUp() override {
    CityWorldTest::SetUp();
    analytics = &world().CreateObject("Analytics").AddComponent<FakeAnalytics>();
    hud = &world().CreateObject("Hud");
    ledge = &world().CreateObject("ClimbPoint");
    ledge->transform().SetPosition({30, 20, 40});
    auto& go = world().CreateObject("ClimbingShortcut01");
    go.transform().SetPosition(kZone);
    auto& box = go.AddComponent<sky::BoxCollider>();
    box.isTrigger = true;
    box.center = {0, 1.5f, 0};
    // With the centre at 1.5 this spans 0 to 3 in height and 28 to 32 in x and z. Enter lands in
    // the middle of it, Leave at x = 42, ten units past the face.
    box.size = {4, 3, 4};
    auto& z = go.AddComponent<ClimbingBonusController>();
    auto& panel = world().CreateObject("ShortcutPanel");
    z.confirmationOverlay = &panel;
    z.adOverlay = &world().CreateObject("AdOverlay", &panel);
    z.confirmationText = &world().CreateObject("Question", &panel).AddComponent<sky::Label>();
    z.yesButton = &world().CreateObject("Yes", &panel).AddComponent<sky::Button>();
    z.noButton = &world().CreateObject("No", &panel).AddComponent<sky::Button>();
    z.mainGameCanvas = hud;
    z.climbingTeleportLocation = ledge;
    zone = &z;
    StepFrames(1);
  }
  // The mode is set before the manager exists, so the manager starts under it, and the second of
  // stepping gives it time to run before anyone enters.
  void Service(AdNetworkMode mode) {
    AdNetwork::Of(world()).SetMode(mode);
    world().CreateObject("CASManager").AddComponent<CASManager>();
    StepSeconds(1);
  }
  void Enter() {
    MoveTo(*scene.player, kZone + sky::Vec3(0, 1.5f, 0));
    StepFrames(1);
  }
  void Leave() {
    MoveTo(*scene.player, kZone + sky::Vec3(12, 1, 0));
    StepFrames(1);
  }
  bool Asking() { return zone->confirmationOverlay->activeSelf(); }
  // Enter leaves the player about 21 units from the ledge, so half a unit of tolerance cannot
  // mistake standing in the zone for a climb.
  bool AtLedge() { return glm::distance(scene.player->transform().position(), ledge->transform().position()) < 0.5f; }
  bool Controls() { return PlayerInputManager::Instance()->controlsEnabled; }
};

TEST_F(Shortcut, EnteringAsksWithTheHudHiddenAndTheControlsOn) {
  EXPECT_FALSE(Asking());
  Enter();
  EXPECT_TRUE(Asking());
  EXPECT_EQ(zone->confirmationText->text(), kQuestion);
  EXPECT_FALSE(hud->activeSelf());
  EXPECT_TRUE(Controls());
  // Already set while the question is open, before any advertisement is shown.
  EXPECT_TRUE(zone->adInProgress);
  EXPECT_EQ(zone->yesButton->onClick.count(), 1u);
}

// The analytics report holds the answer and not the outcome: "yes, skipped" is recorded as true
// although nobody climbs. A missing fill and a skipped advertisement end in the same failure line.
TEST_F(Shortcut, OnlyAWatchedAdvertisementAfterYesCarriesThePlayerUp) {
  struct Case {
    const char* what;
    bool yes;
    bool service;
    AdNetworkMode mode;
    bool climbs;
    const char* line;
  };
  const Case cases[] = {
      {"yes, watched", true, true, AdNetworkMode::Instant, true, kShortcutKept},
      {"no, watched", false, true, AdNetworkMode::Instant, false, kDropped},
      {"yes, not ready", true, true, AdNetworkMode::NoFill, false, kFailed},
      {"yes, skipped", true, true, AdNetworkMode::Skip, false, kFailed},
      {"yes, no service", true, false, AdNetworkMode::Instant, false, kNoCas},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old world takes the zone, HUD and listener with it, so SetUp has to follow at once to
    // replace the pointers.
    ResetWorld();
    SetUp();
    if (c.service) Service(c.mode);
    Enter();
    ASSERT_TRUE(Asking());
    (c.yes ? zone->yesButton : zone->noButton)->Click();
    // The ways out take different times, so the wait is for the case's own line, at most 1200
    // frames or 20 seconds.
    ASSERT_TRUE(StepUntil([&] { return log().Contains(c.line); }, 1200));
    StepFrames(2);
    EXPECT_EQ(AtLedge(), c.climbs);
    EXPECT_TRUE(hud->activeSelf()) << "the HUD comes back on every way out";
    EXPECT_TRUE(Controls());
    EXPECT_FALSE(Asking());
    EXPECT_FALSE(zone->adInProgress);
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].first, c.yes);
    EXPECT_EQ(analytics->events[0].second, "ClimbingShortcut01");
    EXPECT_EQ(zone->yesButton->onClick.count(), 0u) << "answers are attached only while asking";
  }
}

TEST_F(Shortcut, LeavingWithTheQuestionOpenCancelsItAndTheNextVisitAsksOnce) {
  Service(AdNetworkMode::Instant);
  Enter();
  ASSERT_TRUE(Asking());
  Leave();
  EXPECT_FALSE(Asking());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FALSE(zone->adInProgress);
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_EQ(zone->yesButton->onClick.count(), 0u);
  Enter();
  ASSERT_TRUE(Asking());
  // One and not two: leaving took the first visit's listeners off. A leftover would make the
  // single click below report and log twice.
  EXPECT_EQ(zone->yesButton->onClick.count(), 1u);
  EXPECT_EQ(zone->noButton->onClick.count(), 1u);
  zone->noButton->Click();
  StepFrames(2);
  EXPECT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(log().Count(kDropped), 1);
}

TEST_F(Shortcut, ASingleUseZoneGoesAfterItsFirstClimbAndLetsGoOfTheButtons) {
  Service(AdNetworkMode::Instant);
  zone->oneTimeBonus = true;
  // The Ref turns false when the zone is destroyed, which the raw zone pointer cannot show. The
  // button is held separately because it can't be reached through a dead zone.
  sky::Ref<ClimbingBonusController> alive = zone;
  sky::Ref<sky::Button> yes = zone->yesButton.get();
  Enter();
  zone->noButton->Click();
  StepFrames(2);
  EXPECT_TRUE(alive) << "a no answer does not use the zone up";
  // The player still stands in the zone after the no, so it has to step out before it can enter
  // again.
  Leave();
  Enter();
  zone->yesButton->Click();
  StepFrames(2);
  EXPECT_TRUE(AtLedge());
  EXPECT_FALSE(alive);
  EXPECT_EQ(yes->onClick.count(), 0u);
}

TEST_F(Shortcut, AZoneDestroyedWhileAskingClosesItsQuestionAndShowsTheHud) {
  Enter();
  ASSERT_TRUE(Asking());
  sky::Ref<sky::Button> yes = zone->yesButton.get();
  // Fetched before the Destroy, since the zone's fields can't be read afterwards.
  sky::GameObject* panel = zone->confirmationOverlay.get();
  world().Destroy(&zone->gameObject());
  StepFrames(1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_EQ(yes->onClick.count(), 0u);
}

TEST_F(Shortcut, AClimbGrantedWithNoPlayerInTheSceneIsLoggedAndSkipped) {
  Service(AdNetworkMode::Instant);
  Enter();
  // The tag goes only after the question is open, so the search for the player fails at the moment
  // the climb is due.
  scene.player->SetTag("Untagged");
  zone->yesButton->Click();
  StepFrames(2);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoPlayer));
  EXPECT_FALSE(AtLedge());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_TRUE(Controls());
}

TEST_F(Shortcut, AZoneWithoutItsPanelLogsAndNeverAsks) {
  auto& go = world().CreateObject("Bare");
  go.AddComponent<ClimbingBonusController>();
  StepFrames(1);
  EXPECT_TRUE(log().Contains("ClimbingBonusController: climbingTeleportLocation is not assigned in the Inspector."));
  EXPECT_TRUE(log().Contains("ClimbingBonusController: Not all references are set in the Inspector."));
  // Called directly because this object has no collider to raise the trigger.
  go.GetComponent<ClimbingBonusController>()->OnTriggerEnter(*scene.player);
  EXPECT_FALSE(go.GetComponent<ClimbingBonusController>()->adInProgress);
}

}  // namespace
}  // namespace game::testing
