// The stand-in mediation network: modes, real-time loading and retries, shows
// that take over the game, notifications on the frame loop.
#include <gmock/gmock.h>

#include "game/ads/platform/ad_presenter.h"
#include "tests/game/ads/ads_test_support.h"

namespace game::testing {
namespace {

using sky::Vec2;

class Network : public AdsTest {};

TEST_F(Network, ModesParseByName) {
  for (auto m : {AdNetworkMode::Fill, AdNetworkMode::NoFill, AdNetworkMode::Fail, AdNetworkMode::Throw,
                 AdNetworkMode::Skip, AdNetworkMode::Instant})
    EXPECT_EQ(ParseAdNetworkMode(AdNetworkModeName(m)), m);
  EXPECT_EQ(ParseAdNetworkMode("Fill"), std::nullopt);
  EXPECT_EQ(ParseAdNetworkMode(""), std::nullopt);
  EXPECT_EQ(AdNetwork::ModeForOption("", true), AdNetworkMode::Instant);
  EXPECT_EQ(AdNetwork::ModeForOption("", false), AdNetworkMode::Fill);
  EXPECT_EQ(AdNetwork::ModeForOption("skip", true), AdNetworkMode::Skip);
  EXPECT_EQ(AdNetwork::ModeForOption("often", false), std::nullopt);
  // Each world's network keeps its own mode: a new world starts at fill.
  AdNetwork::Of(world()).SetMode(AdNetworkMode::Instant);
  sky::World fresh;
  EXPECT_EQ(AdNetwork::Of(fresh).mode(), AdNetworkMode::Fill);
  world().MakeCurrent();
}

// What each mode does to building, loading and showing, without a presenter.
TEST_F(Network, EachModeBuildsLoadsAndShows) {
  struct Case {
    AdNetworkMode mode;
    bool built;
    bool readyAfterOneSecond;
    bool throws;
    AdShowResult rewarded;
    AdShowResult interstitial;
    double showSeconds;  // network clock spent in the two shows
  };
  const Case cases[] = {
      {AdNetworkMode::Fill, true, true, false, AdShowResult::Completed, AdShowResult::Completed, 8},
      {AdNetworkMode::NoFill, true, false, false, AdShowResult::NotReady, AdShowResult::NotReady, 0},
      {AdNetworkMode::Fail, false, false, false, AdShowResult::NotReady, AdShowResult::NotReady, 0},
      {AdNetworkMode::Throw, true, true, true, AdShowResult::NotReady, AdShowResult::NotReady, 0},
      {AdNetworkMode::Skip, true, true, false, AdShowResult::Skipped, AdShowResult::Completed, 4},
      {AdNetworkMode::Instant, true, true, false, AdShowResult::Completed, AdShowResult::Completed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AdNetworkModeName(c.mode));
    ResetWorld();
    net().SetMode(c.mode);
    auto m = net().BuildManager();
    ASSERT_EQ(m != nullptr, c.built);
    if (!m) continue;
    m->LoadAd(AdType::Rewarded);
    StepSeconds(1);
    EXPECT_EQ(m->IsReadyAd(AdType::Rewarded), c.readyAfterOneSecond);
    EXPECT_EQ(m->IsReadyAd(AdType::Interstitial), c.readyAfterOneSecond) << "preloaded at build";
    double before = net().clock();
    if (c.throws) {
      EXPECT_THROW(m->ShowAd(AdType::Rewarded), AdNetworkError);
      continue;
    }
    EXPECT_EQ(m->ShowAd(AdType::Rewarded), c.rewarded);
    EXPECT_EQ(m->ShowAd(AdType::Interstitial), c.interstitial);
    EXPECT_NEAR(net().clock() - before, c.showSeconds, 0.05);
    EXPECT_FALSE(net().showing());
  }
}

TEST_F(Network, LoadingTakesRealTimeAndEachShowLoadsTheNext) {
  auto m = net().BuildManager();
  m->LoadAd(AdType::Rewarded);
  sky::Time::SetTimeScale(0);  // game time frozen: loading runs on real time
  StepSeconds(0.45);
  EXPECT_FALSE(m->IsReadyAd(AdType::Rewarded));
  EXPECT_TRUE(m->IsLoading(AdType::Rewarded));
  StepSeconds(0.1);
  EXPECT_TRUE(m->IsReadyAd(AdType::Rewarded));
  EXPECT_EQ(m->ShowAd(AdType::Rewarded), AdShowResult::Completed);
  EXPECT_FALSE(m->IsReadyAd(AdType::Rewarded));
  EXPECT_TRUE(m->IsLoading(AdType::Rewarded));
  StepSeconds(0.6);
  EXPECT_TRUE(m->IsReadyAd(AdType::Rewarded));
  EXPECT_EQ(m->ShowAd(AdType::Banner), AdShowResult::NotReady);
}

TEST_F(Network, FailedLoadsAreRetriedWithAGrowingBackoff) {
  net().SetMode(AdNetworkMode::NoFill);
  auto m = net().BuildManager();
  m->LoadAd(AdType::Rewarded);
  // Fails at 0.5 s, retried at 2.5 s (fails at 3), 7 s (fails at 7.5), 15.5 s...
  StepSeconds(60);
  EXPECT_FALSE(m->IsReadyAd(AdType::Rewarded));
  EXPECT_TRUE(m->IsLoading(AdType::Rewarded)) << "still retrying";
  net().SetMode(AdNetworkMode::Fill);
  // The back-off is capped at 30 s, so the next attempt comes within 30.5 s.
  EXPECT_TRUE(StepUntil([&] { return m->IsReadyAd(AdType::Rewarded); }, 31 * 60));
}

TEST_F(Network, NotificationsArriveOnTheNextFrameNotInsideTheShow) {
  net().SetMode(AdNetworkMode::Instant);
  auto m = net().BuildManager();
  m->LoadAd(AdType::Rewarded);
  int rewarded = 0, closed = 0;
  m->onRewardedAdCompleted.Add([&] { ++rewarded; });
  m->onInterstitialAdClosed.Add([&] { ++closed; });
  EXPECT_EQ(m->ShowAd(AdType::Rewarded), AdShowResult::Completed);
  EXPECT_EQ(m->ShowAd(AdType::Interstitial), AdShowResult::Completed);
  EXPECT_EQ(rewarded + closed, 0);
  StepFrames(1);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(closed, 1);
  // A skipped rewarded one closes without its reward notification.
  net().SetMode(AdNetworkMode::Skip);
  EXPECT_EQ(m->ShowAd(AdType::Rewarded), AdShowResult::Skipped);
  StepFrames(1);
  EXPECT_EQ(rewarded, 1);
}

TEST_F(Network, BannerLoadsThenReportsAndCanBeReleased) {
  auto m = net().BuildManager();
  auto banner = m->CreateBannerView(AdSize::Banner);
  int loaded = 0;
  banner->onLoaded.Add([&] { ++loaded; });
  banner->Hide();
  StepSeconds(1);
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(banner->visible());
  banner->Release();
  banner->Show();
  EXPECT_FALSE(banner->visible());

  net().faults.bannerThrows = true;
  EXPECT_THROW(m->CreateBannerView(AdSize::Banner), AdNetworkError);
}

// Draws nothing; its close button covers the square 100..200.
struct FakeScreen : sky::Component, AdScreen {
  std::vector<std::string> trace;
  void OnShowBegin(const AdShowState& s) override { trace.push_back(std::string("begin ") + AdTypeName(s.type)); }
  void OnShowUpdate(const AdShowState&) override {}
  void OnShowEnd(AdShowResult r) override { trace.push_back(r == AdShowResult::Completed ? "end done" : "end skip"); }
  bool HitsCloseButton(Vec2 p) const override { return p.x >= 100 && p.x <= 200 && p.y >= 100 && p.y <= 200; }
};

// The app's loop while an advertisement shows: real-time ticks, input only to the network.
TEST_F(Network, APresenterDrivesTheShowAndItsCloseButton) {
  auto& screen = world().CreateObject("AdScreen").AddComponent<FakeScreen>();
  net().SetScreen(&screen);
  auto m = net().BuildManager();
  m->LoadAd(AdType::Rewarded);
  StepSeconds(1);
  const Vec2 onClose{150, 150}, elsewhere{500, 500};
  struct Case {
    AdType type;
    float closeAt;  // seconds shown when the viewer clicks close
    Vec2 where;
    AdShowResult expected;
    float shownFor;  // seconds the show lasted
  };
  const Case cases[] = {
      {AdType::Interstitial, 1, onClose, AdShowResult::Completed, 3},  // early click ignored, closes at the end
      {AdType::Rewarded, 2, onClose, AdShowResult::Skipped, 2},        // early close forfeits the reward
      {AdType::Rewarded, 5, onClose, AdShowResult::Completed, 5},
      {AdType::Rewarded, 2, elsewhere, AdShowResult::Completed, 10},   // clicks off the button are swallowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AdTypeName(c.type)) + " close at " + std::to_string(c.closeAt));
    float shown = 0;
    // The viewer clicks at `closeAt` and every tick after; Back at 10 s.
    net().SetPresenter([&](AdNetwork& n) {
      while (n.showing()) {
        n.Tick(0.25f);
        shown += 0.25f;
        if (n.showing() && shown >= c.closeAt - 1e-4f) {
          n.PointerDown(c.where);
          n.PointerUp(c.where);
        }
        if (n.showing() && shown >= 10 - 1e-4f) n.BackPressed();
      }
    });
    StepSeconds(1);  // the next one has loaded
    ASSERT_TRUE(m->IsReadyAd(c.type));
    EXPECT_EQ(m->ShowAd(c.type), c.expected);
    EXPECT_NEAR(shown, c.shownFor, 0.01);
  }
  EXPECT_EQ(screen.trace.front(), "begin interstitial");
  EXPECT_EQ(screen.trace.size(), 8u);

  // A presenter that gives up (the window closed) ends the show without reward.
  net().SetPresenter([](AdNetwork& n) { n.Tick(1); });
  StepSeconds(1);
  EXPECT_EQ(m->ShowAd(AdType::Rewarded), AdShowResult::Skipped);
  EXPECT_FALSE(net().showing());
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The ready-made presenter: real-time ticks from the clock, input to the network only.
TEST_F(Network, TheReadyPresenterTicksOnRealTimeAndForwardsInput) {
  struct Case {
    const char* what;
    AdType type;
    std::vector<std::pair<double, AdInputEvent::Kind>> events;  // at clock time
    AdShowResult expected;
  };
  using K = AdInputEvent::Kind;
  const Case cases[] = {
      {"back at the end", AdType::Rewarded, {{5.05, K::Back}}, AdShowResult::Completed},
      {"back early on a rewarded one", AdType::Rewarded, {{1, K::Back}}, AdShowResult::Skipped},
      {"back early on an interstitial, then at the end", AdType::Interstitial, {{1, K::Back}, {3.1, K::Back}},
       AdShowResult::Completed},
      {"window closed", AdType::Rewarded, {{6, K::Quit}}, AdShowResult::Skipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    double clock = 0;
    int draws = 0;
    std::size_t next = 0;
    net().SetPresenter(MakeAdPresenter({[&] { return clock += 0.05; },
                                        [&](AdInputEvent& e) {
                                          if (next >= c.events.size() || clock < c.events[next].first) return false;
                                          e.kind = c.events[next++].second;
                                          return true;
                                        },
                                        [&] { ++draws; }}));
    auto m = net().BuildManager();
    m->LoadAd(AdType::Rewarded);
    StepSeconds(1);
    EXPECT_EQ(m->ShowAd(c.type), c.expected);
    EXPECT_GT(draws, 10);
    EXPECT_EQ(next, c.events.size());
  }
}

}  // namespace
}  // namespace game::testing
