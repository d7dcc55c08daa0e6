// The interstitial scheduler: the proximity check, the countdown, the
// cooldown every caller shares, and the link other subsystems call through.
#include "game/ads/interstitial_ads_manager.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "tests/game/ads/offers_test_support.h"

namespace game::testing {
namespace {

// Tests count countdowns by this text, so it has to match what the scheduler logs. If the two
// drift apart, Countdowns() reads 0 and the tests that expect no countdown pass for the wrong
// reason.
constexpr const char* kCountdownStarts = "InterstitialAds: Начинаем отсчет перед показом рекламы";
constexpr const char* kShown = "InterstitialAds: Реклама успешно показана";
constexpr const char* kFailed = "InterstitialAds: Ошибка показа рекламы";

class Interstitials : public OffersTest {
 protected:
  InterstitialAdsManager* ads = nullptr;
  sky::GameObject* countdown = nullptr;
  sky::Label* countdownLabel = nullptr;

  void SetUp() override { MakeWorld(AdNetworkMode::Fill); }
  // Builds the service and the stage before the scheduler. A test that needs another network mode
  // calls ResetWorld() first and then this again, which replaces the pointers held by the fixture.
  void MakeWorld(AdNetworkMode mode) {
    MakeCas(mode);
    MakeStage();
    auto& root = world().CreateObject("InterstitialAdsManager");
    root.SetActive(false);  // created as a scene sets it up: fields first, then awake
    countdown = &world().CreateObject("Countdown", &root);
    auto& image = countdown->AddComponent<sky::Image>();
    countdownLabel = &world().CreateObject("Text", countdown).AddComponent<sky::Label>();
    ads = &root.AddComponent<InterstitialAdsManager>();
    ads->countdownImage = &image;
    ads->countdownText = countdownLabel;
    root.SetActive(true);
  }
  AdTriggerZone& Zone(sky::Vec3 at, float radius = 15) {
    auto& z = world().CreateObject("AdTriggerZone").AddComponent<AdTriggerZone>();
    z.transform().SetPosition(at);
    z.triggerDistance = radius;
    return z;
  }
  // Countdowns() reads the log while Shown() asks the network. The log outlives ResetWorld(), so a
  // test that rebuilds the world clears it too, or earlier countdowns would be added in.
  int Countdowns() { return log().Count(kCountdownStarts); }
  int Shown() { return net().shows(AdType::Interstitial); }
};

TEST_F(Interstitials, APlayerNearAZoneSeesTheCountdownThenTheInterstitial) {
  Zone({10, 0, 0});
  EXPECT_FALSE(countdown->activeSelf()) << "hidden until a countdown";
  EXPECT_TRUE(StepUntil([&] { return countdown->activeSelf(); }, 70)) << "within a second";
  const double started = sky::Time::time();
  EXPECT_EQ(countdownLabel->text(), "Ad in: 2");
  StepUntil([&] { return countdownLabel->text() != "Ad in: 2"; });
  EXPECT_NEAR(sky::Time::time() - started, 1.0, 0.05);
  EXPECT_EQ(countdownLabel->text(), "Ad in: 1");
  StepUntil([&] { return !countdown->activeSelf(); });
  EXPECT_NEAR(sky::Time::time() - started, 2.0, 0.05);
  // The countdown hides before the attempt is over, so the outcome is read only once the attempt
  // flag has dropped.
  StepUntil([&] { return !ads->attemptInProgress(); });
  EXPECT_EQ(Shown(), 1);
  EXPECT_TRUE(log().Contains(kShown));
  EXPECT_FALSE(ads->isShowingAd);
  EXPECT_EQ(analytics->events,
            (std::vector<std::string>{"interstitial start default", "interstitial success default"}));
}

TEST_F(Interstitials, TheZonesEdgeIsInside) {
  struct Case {
    float distance;
    bool triggers;
  };
  const Case cases[] = {{0, true}, {14.99f, true}, {15, true}, {15.01f, false}, {40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // Each case needs a fresh scheduler and an empty log, since an attempt or cooldown left from
    // the case before could suppress this one's countdown.
    ResetWorld();
    log().Clear();
    MakeWorld(AdNetworkMode::Fill);
    Zone({0, 0, 0});
    player->transform().SetPosition({0, c.distance, 0});  // straight-line 3D distance
    // Long enough for the proximity check to come round, yet shorter than that wait plus the
    // two-second countdown, so a triggered case is still in its first attempt and counts exactly
    // 1.
    StepSeconds(1.5);
    EXPECT_EQ(Countdowns(), c.triggers ? 1 : 0);
  }
}

TEST_F(Interstitials, AfterOneIsShownTheNextWaitsForTheCooldown) {
  Zone({5, 0, 0});
  StepUntil([&] { return Shown() == 1 && !ads->attemptInProgress(); });
  const double shownAt = ads->lastInterstitialTime;
  EXPECT_NEAR(ads->GetTimeUntilNextAd(), 180 - (sky::Time::time() - shownAt), 1e-3);
  // The cooldown is 180 s from lastInterstitialTime. This stops just short of it, and the further
  // 3.5 s reach at least 181.5 s, which leaves time for the next proximity check.
  StepSeconds(178);
  EXPECT_EQ(Countdowns(), 1) << "no countdown within the cooldown";
  EXPECT_FALSE(ads->CanShowInterstitial());
  StepSeconds(3.5);
  EXPECT_EQ(Countdowns(), 2) << "the zone is still there once the cooldown has passed";
}

TEST_F(Interstitials, AZoneEnteredDuringTheCooldownWaitsForItsEnd) {
  ads->lastInterstitialTime = 0;  // one was just shown
  auto& z = Zone({500, 0, 0});
  StepSeconds(60);
  z.transform().SetPosition({1, 0, 0});
  // The cooldown set above ends at time 180. The zone comes into range at about 60 and this step
  // ends near 179, still inside it; two more seconds pass the end.
  StepSeconds(119);
  EXPECT_EQ(Countdowns(), 0);
  StepSeconds(2);
  EXPECT_EQ(Countdowns(), 1);
}

TEST_F(Interstitials, WithTheServiceDownTheCountdownComesBackWhileThePlayerStays) {
  ResetWorld();
  log().Clear();
  MakeWorld(AdNetworkMode::Fail);
  Zone({3, 0, 0});
  StepSeconds(10);
  EXPECT_GE(Countdowns(), 3);
  // Every finished countdown logs one failure. An attempt still running at the end has logged its
  // countdown but not its result, hence the 1 taken off.
  EXPECT_EQ(log().Count(kFailed), Countdowns() - (ads->attemptInProgress() ? 1 : 0));
  EXPECT_EQ(ads->lastInterstitialTime, -999) << "a failure starts no cooldown";
  EXPECT_EQ(Shown(), 0);
}

// The pet shop asks through the link when it opens; the cooldown is the same one.
TEST_F(Interstitials, AnotherCallerSharesTheCooldownAndNeverDoublesAnAttempt) {
  StepFrames(1);
  IInterstitialAds* link = Link<IInterstitialAds>::Get();
  ASSERT_EQ(link, ads);
  int done = 0;
  link->TryShowInterstitial([&] { ++done; });
  EXPECT_EQ(done, 0) << "the countdown runs";
  int second = 0;
  link->TryShowInterstitial([&] { ++second; });
  EXPECT_EQ(second, 1) << "an attempt is running: answered at once";
  StepUntil([&] { return done == 1; });
  EXPECT_EQ(Shown(), 1);
  EXPECT_FALSE(link->CanShowInterstitial());

  // Now a zone: it respects the cooldown the other caller started.
  Zone({2, 0, 0});
  int third = 0;
  // The callback reports that the request is over, not that an advertisement was shown: a refusal
  // calls it too, before TryShowInterstitial returns.
  link->TryShowInterstitial([&] { ++third; });
  EXPECT_EQ(third, 1) << "within the cooldown: at once, no countdown";
  StepSeconds(60);
  EXPECT_EQ(Countdowns(), 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(Interstitials, ASecondSchedulerGivesWayToTheFirst) {
  StepFrames(1);
  auto& again = world().CreateObject("InterstitialAdsManager").AddComponent<InterstitialAdsManager>();
  StepFrames(1);
  EXPECT_EQ(InterstitialAdsManager::Instance(), ads);
  EXPECT_EQ(Link<IInterstitialAds>::Get(), ads);
  (void)again;
  // Destroying the first scheduler must clear the link. The second one, though created meanwhile,
  // does not take its place.
  world().Destroy(&ads->gameObject());
  StepFrames(1);
  EXPECT_EQ(Link<IInterstitialAds>::Get(), nullptr) << "absent once destroyed";
}

}  // namespace
}  // namespace game::testing
