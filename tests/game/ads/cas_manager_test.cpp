// The advertisement service over the stand-in network: start-up, the two
// request routines, the error overlay, and the one-answer rules.
#include <gmock/gmock.h>

#include "engine/core/state_dump.h"
#include "engine/core/time.h"
#include "game/ads/ads_state_dump.h"
#include "game/core/player_input_manager.h"
#include "tests/game/ads/ads_test_support.h"

namespace game::testing {
namespace {

using sky::LogLevel;

// Checks the advertisement service from its callers' side: requests are coroutines started on a
// host object, and Answers counts their callbacks and notes the audio and controls at that moment.
// Most tests call MakeCas, which picks the network mode, runs the start-up frame and lets the
// first loads finish. A request that can be decided at once, even one with a whole show in it,
// answers inside StartCoroutine, so it is checked without stepping. Waiting interstitials and the
// overlay's auto-hide need stepped time instead.
class Cas : public AdsTest {};

// A presenter's loop with a viewer who closes as soon as the close button is there.
void WatchToTheEnd(AdNetwork& n, float step) {
  // Nothing but Tick moves the show along here, so the step must be greater than zero or the loop
  // never ends.
  while (n.showing()) {
    n.Tick(step);
    // The show may have ended within the tick, so showing() is asked again before show() is
    // dereferenced.
    if (n.showing() && n.show()->closeAvailable()) n.RequestClose();
  }
}

TEST_F(Cas, StartUpBuildsTheManagerLoadsAndHidesTheBannerAndOverlay) {
  auto& cas = MakeCas(AdNetworkMode::Fill);
  EXPECT_TRUE(cas.isInitialized);
  ASSERT_TRUE(cas.manager);
  EXPECT_TRUE(net().analyticsCollectionEnabled);
  EXPECT_FALSE(net().debugMode);
  EXPECT_TRUE(cas.manager->IsReadyAd(AdType::Rewarded));
  EXPECT_TRUE(cas.manager->IsReadyAd(AdType::Interstitial));
  EXPECT_FALSE(overlay->activeSelf());
  ASSERT_TRUE(cas.stickyBanner);
  EXPECT_EQ(cas.stickyBanner->position(), AdPosition::BottomCenter);
  EXPECT_FALSE(cas.stickyBanner->visible());
  // The banner is expected to stay hidden even after this call, so callers can't count on it
  // appearing.
  cas.ShowStickyBanner();
  EXPECT_FALSE(cas.stickyBanner->visible());
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0) << log().Dump();
}

TEST_F(Cas, FailedStartUpsLogTheirErrors) {
  struct Case {
    const char* what;
    AdNetworkMode mode;
    bool buildThrows, bannerThrows;
    std::string error;
    bool initialised;
    bool overlayActive;  // the overlay starts active in the scene
  };
  // Each case stops at a different stage. Without a manager the overlay is left as the scene had
  // it, active. A throw while building still hides the overlay but leaves the service
  // uninitialised. A banner fault comes after the manager is in place, so the service counts as
  // initialised and merely lacks its banner.
  const Case cases[] = {
      {"no manager", AdNetworkMode::Fail, false, false, "CAS: Не удалось создать менеджер. Builder: exists", false,
       true},
      {"start-up threw", AdNetworkMode::Fill, true, false,
       "CAS: Ошибка инициализации: The manager could not be built (stand-in fault)\nStackTrace:   at "
       "AdNetwork::BuildManager",
       false, false},
      {"banner threw", AdNetworkMode::Fill, false, true,
       "CAS: Ошибка инициализации стики баннера: The banner view could not be created (stand-in fault)", true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    log().Clear();
    // The faults belong to the world's own network, so they are set after ResetWorld has made a
    // new one, and before MakeCas runs the frame in which the service starts.
    net().faults.buildThrows = c.buildThrows;
    net().faults.bannerThrows = c.bannerThrows;
    auto& cas = MakeCas(c.mode);
    EXPECT_TRUE(log().Contains(LogLevel::Error, c.error)) << log().Dump();
    // Exactly one error: a failed stage must not set off further ones. The log was cleared above,
    // so earlier cases don't count.
    EXPECT_EQ(log().CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(cas.isInitialized, c.initialised);
    EXPECT_EQ(overlay->activeSelf(), c.overlayActive);
    EXPECT_FALSE(cas.stickyBanner);
  }
}

TEST_F(Cas, UnusableServiceShowsInitErrorFailsOnceAndHidesAfterOneAndAHalfSeconds) {
  auto& cas = MakeCas(AdNetworkMode::Fail);
  // A start-up without a manager leaves the overlay active, so it is put away by hand; otherwise
  // its being active later would prove nothing about the request.
  overlay->SetActive(false);
  Answers a;
  Rewarded(cas, a);
  EXPECT_EQ(a.fail, 1) << "answered in the first step";
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_EQ(label->text(), "Ad init error");
  EXPECT_FALSE(cas.currentOnFail) << "nothing left pending";
  // The two steps enclose the limit: still up at 1.4 s, gone at 1.5 s.
  StepSeconds(1.4);
  EXPECT_TRUE(overlay->activeSelf());
  StepSeconds(0.1);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_EQ(a.fail, 1) << "the auto-hide only hides";
  EXPECT_EQ(a.ok, 0);

  Answers b;
  Interstitial(cas, b);
  EXPECT_EQ(b.fail, 1);
  EXPECT_FALSE(overlay->activeSelf()) << "interstitials never show the overlay";
  EXPECT_EQ(audio.pauses + controls.disables, 0);
}

// The first request alone would hide the overlay at 1.5 s. The second comes at 1 s and moves that
// to 2.5 s, so it is still up at 2 s and gone at 2.5 s. Without the restart the old timer would
// cut the second notice short.
TEST_F(Cas, ANewOverlayRestartsTheAutoHide) {
  auto& cas = MakeCas(AdNetworkMode::NoFill);
  Answers a;
  Rewarded(cas, a);
  EXPECT_EQ(label->text(), "Ad is not ready");
  StepSeconds(1);
  Rewarded(cas, a);
  StepSeconds(1);
  EXPECT_TRUE(overlay->activeSelf());
  StepSeconds(0.5);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_EQ(a.fail, 2);
  EXPECT_EQ(audio.pauses + controls.disables, 0);
}

TEST_F(Cas, DisableAdsAnswersSuccessWithoutShowingOnlyWhenReady) {
  auto& cas = MakeCas(AdNetworkMode::Fill);
  cas.disableAds = true;
  Answers a;
  Rewarded(cas, a);
  Interstitial(cas, a);
  EXPECT_EQ(a.ok, 2);
  EXPECT_EQ(net().shows(AdType::Rewarded) + net().shows(AdType::Interstitial), 0);
  EXPECT_EQ(audio.pauses + audio.resumes + controls.disables + controls.enables, 0);

  // disableAds stays on, but the new manager is built with no fill and has nothing ready. The
  // failure shows that readiness is checked before the free success is given.
  net().SetMode(AdNetworkMode::NoFill);
  cas.manager = net().BuildManager();
  Answers b;
  Rewarded(cas, b);
  EXPECT_EQ(b.fail, 1);
  EXPECT_EQ(label->text(), "Ad is not ready");
}

// The viewer's side, seen from the show: audio muted and controls off while it
// is up; both back before the answer.
TEST_F(Cas, AudioAndControlsAreRestoredBeforeTheAnswer) {
  struct Case {
    AdNetworkMode mode;
    bool rewarded;
    bool success;
  };
  // Skipping costs only the reward, so a skipped interstitial still succeeds while a skipped
  // rewarded one fails. A show that throws fails for both kinds.
  const Case cases[] = {
      {AdNetworkMode::Fill, true, true},    {AdNetworkMode::Fill, false, true},
      {AdNetworkMode::Instant, true, true}, {AdNetworkMode::Skip, true, false},
      {AdNetworkMode::Skip, false, true},   {AdNetworkMode::Throw, true, false},
      {AdNetworkMode::Throw, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AdNetworkModeName(c.mode)) + (c.rewarded ? " rewarded" : " interstitial"));
    ResetWorld();
    audio = {};
    controls = {};
    auto& cas = MakeCas(c.mode);
    float masterDuring = 0;
    bool controlsDuring = true;
    int presented = 0;
    net().SetPresenter([&](AdNetwork& n) {
      ++presented;
      masterDuring = audio.master;
      controlsDuring = controls.enabled;
      WatchToTheEnd(n, 0.1f);
    });
    Answers a;
    if (c.rewarded)
      Rewarded(cas, a);
    else
      Interstitial(cas, a);
    EXPECT_EQ(a.total(), 1) << "answered in the first step";
    EXPECT_EQ(a.ok, c.success ? 1 : 0);
    // The mute stored -3 and set -80. Reading -3 inside the callback proves that the volume came
    // back before the answer, not merely by the end of the request.
    EXPECT_EQ(a.masterAtAnswer, -3);
    EXPECT_TRUE(a.controlsAtAnswer);
    // One reset and one pause are due even when the show throws, so the clean-up can't depend on a
    // normal return.
    EXPECT_EQ(controls.resets, 1);
    EXPECT_EQ(audio.pauses, 1);
    if (presented) {
      EXPECT_EQ(masterDuring, -80);
      EXPECT_FALSE(controlsDuring);
    }
    // The conditional applies to the whole "or": one presentation for Fill and Skip, none for
    // Instant, which ends at once, or Throw, which never gets as far as the presenter.
    EXPECT_EQ(presented, c.mode == AdNetworkMode::Fill || c.mode == AdNetworkMode::Skip ? 1 : 0);
    // Notifications arrive on later frames and a load takes half a second, so one second covers
    // both the possible second answer and the next advertisement.
    StepSeconds(1);
    EXPECT_EQ(a.total(), 1) << "the service's notification does not answer again";
    EXPECT_TRUE(cas.manager->IsReadyAd(c.rewarded ? AdType::Rewarded : AdType::Interstitial)) << "next one loaded";
    if (c.mode == AdNetworkMode::Throw) {
      EXPECT_TRUE(log().Contains(LogLevel::Warning, "CASManager: the advertisement could not be shown: "));
    }
  }
}

TEST_F(Cas, ARewardedShowThatPaysNothingTellsThePlayerWhyForASecondAndAHalf) {
  struct Case {
    AdNetworkMode mode;
    bool rewarded;
    bool paid;
    const char* notice;  // null: the overlay stays hidden
  };
  const Case cases[] = {
      {AdNetworkMode::Fill, true, true, nullptr},                   // watched: the reward says it all
      {AdNetworkMode::Skip, true, false, "Ad skipped: no reward"},  // closed early
      {AdNetworkMode::Throw, true, false, "Ad failed: no reward"},  // the show broke down
      {AdNetworkMode::Throw, false, false, nullptr},                // interstitials never show it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AdNetworkModeName(c.mode)) + (c.rewarded ? " rewarded" : " interstitial"));
    ResetWorld();
    auto& cas = MakeCas(c.mode);
    net().SetPresenter([](AdNetwork& n) { WatchToTheEnd(n, 0.1f); });
    Answers a;
    if (c.rewarded)
      Rewarded(cas, a);
    else
      Interstitial(cas, a);
    EXPECT_EQ(a.total(), 1);
    EXPECT_EQ(a.ok, c.paid ? 1 : 0);
    // A null notice means that the overlay must stay hidden, so the text and timing checks below
    // apply only to the rewarded failures.
    EXPECT_EQ(overlay->activeSelf(), c.notice != nullptr);
    if (!c.notice) continue;
    EXPECT_EQ(label->text(), c.notice);
    EXPECT_TRUE(a.controlsAtAnswer) << "the notice takes nothing from the player";
    StepSeconds(1.4);
    EXPECT_TRUE(overlay->activeSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(overlay->activeSelf()) << "and goes by itself";
    EXPECT_EQ(a.total(), 1) << "its going answers nothing again";
  }
}

TEST_F(Cas, ControlsGoBackAsTheyWereBeforeTheShow) {
  auto& cas = MakeCas(AdNetworkMode::Instant);
  // Set after the service has started and before the request, so this is the state the service
  // finds and has to put back.
  controls.enabled = false;  // the caller's own panel took them away
  Answers a;
  Rewarded(cas, a);
  EXPECT_EQ(a.ok, 1);
  EXPECT_FALSE(controls.enabled);
  // The service leaves the enable call out altogether; calling it and then disabling again would
  // also end with the controls off, but would show up here.
  EXPECT_EQ(controls.enables, 0);
  EXPECT_EQ(controls.resets, 1) << "the joystick is still released and the camera reset";
  EXPECT_EQ(audio.master, -3);
}

TEST_F(Cas, TakesAndGivesBackThePlayersControls) {
  // The unplugging must come first: it unbinds whatever is linked at the time, and would drop the
  // real manager if that had already bound itself.
  UnplugAudioAndControls();  // the real PlayerInputManager (it binds itself); no audio yet
  auto& input = world().CreateObject("PlayerInput").AddComponent<PlayerInputManager>();
  auto& cas = MakeCas(AdNetworkMode::Fill);
  bool during = true;
  net().SetPresenter([&](AdNetwork& n) {
    during = input.controlsEnabled;
    WatchToTheEnd(n, 0.5f);
  });
  int ok = 0;
  bool atAnswer = false;
  // Plain callbacks are used because Answers notes the fakes' state, and the fakes are not linked
  // here. The failure callback is left null.
  caller().StartCoroutine(cas.ShowRewardedAd(
      [&] {
        ++ok;
        atAnswer = input.controlsEnabled;
      },
      nullptr));
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(during);
  EXPECT_TRUE(atAnswer);

  StepSeconds(1);
  input.DisablePlayerControls();  // a caller's panel is open
  caller().StartCoroutine(cas.ShowRewardedAd([&] { ++ok; }, nullptr));
  EXPECT_EQ(ok, 2);
  // The second show finds the controls already off and leaves them off, although the request
  // itself succeeds.
  EXPECT_FALSE(input.controlsEnabled);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "CASManager: AudioManager.Instance is null."));
}

TEST_F(Cas, AbsentAudioAndControlsAreLoggedAndSkipped) {
  auto& cas = MakeCas(AdNetworkMode::Instant);
  UnplugAudioAndControls();
  Answers a;
  Rewarded(cas, a);
  EXPECT_EQ(a.ok, 1);
  EXPECT_EQ(audio.pauses + audio.resumes + controls.disables + controls.enables, 0);
  // Two warnings for each missing link, one when the show takes it over and one when it gives it
  // back. Neither stops the request, which still succeeds.
  EXPECT_EQ(log().Count("CASManager: AudioManager.Instance is null."), 2);
  EXPECT_EQ(log().Count("CASManager: PlayerInputManager.Instance is null."), 2);
}

// With nothing ready an interstitial request checks again every 30 s of game
// time and gives up after 100 pauses.
TEST_F(Cas, InterstitialWaitsThirtySecondsAHundredTimes) {
  auto& cas = MakeCas(AdNetworkMode::NoFill);
  const double start = world().time().time;
  Answers a;
  Interstitial(cas, a);
  // The first check happens at once and its pause is already counted, so the counter reads 1
  // before any time has passed.
  EXPECT_EQ(cas.currentInterstitialRetries, 1);
  EXPECT_EQ(cas.currentAdType, CasAdType::Interstitial);
  // That makes 2999.9 s, just inside the hundredth pause: 99 full ones and 29.9 s of the last. The
  // request must still be waiting.
  StepSeconds(99 * 30 + 29.9);
  EXPECT_EQ(a.total(), 0);
  EXPECT_EQ(cas.currentInterstitialRetries, 100);
  ASSERT_TRUE(StepUntil([&] { return a.total() > 0; }, 10));
  EXPECT_EQ(a.fail, 1);
  // A hundred pauses of 30 s give 3000 s; the tolerance allows for about one frame.
  EXPECT_NEAR(world().time().time - start, 3000, 0.02);
  EXPECT_EQ(cas.currentInterstitialRetries, 0);
  EXPECT_EQ(cas.currentAdType, CasAdType::None);
  EXPECT_EQ(net().shows(AdType::Interstitial), 0);
  EXPECT_EQ(audio.pauses, 0);
}

TEST_F(Cas, AnInterstitialThatBecomesReadyIsShownAtTheNextCheck) {
  auto& cas = MakeCas(AdNetworkMode::NoFill);
  const double start = world().time().time;
  Answers a;
  Interstitial(cas, a);
  // The checks at 30 and 60 s have passed with nothing ready, so the show can come at 90 s at the
  // earliest.
  StepSeconds(65);
  net().SetMode(AdNetworkMode::Fill);  // the next retried load fills
  // Failed loads back off by at most 30 s and a load takes half a second, so 31 s of frames is
  // enough for one to fill.
  ASSERT_TRUE(StepUntil([&] { return cas.manager->IsReadyAd(AdType::Interstitial); }, 31 * 60));
  const double readyAt = world().time().time - start;
  // Rounds up to the next multiple of 30: ready at 77 s, for example, gives a check at 90 s. The
  // steps below then stop at 89.9 s, still unanswered, and at 90.1 s, answered.
  const double nextCheck = std::ceil(readyAt / 30) * 30;
  StepSeconds(nextCheck - readyAt - 0.1);
  EXPECT_EQ(a.total(), 0) << "waits for the check at " << nextCheck << " s";
  StepSeconds(0.2);
  EXPECT_EQ(a.ok, 1);
  EXPECT_EQ(net().shows(AdType::Interstitial), 1);
  EXPECT_EQ(cas.currentInterstitialRetries, 0);
}

// One answer per request: once a request has answered nothing is pending for it,
// and a request still waiting is answered only by its own routine.
TEST_F(Cas, LaterNotificationsAndTheAutoHideNeverAnswerAnotherRequest) {
  auto& cas = MakeCas(AdNetworkMode::NoFill);
  Answers rewarded, waiting;
  // The order matters: the rewarded request fails and starts the auto-hide, then the interstitial
  // becomes the pending one. Once the timer fires, its callbacks are the ones that could be called
  // by mistake.
  Rewarded(cas, rewarded);  // not ready: overlay, failure
  Interstitial(cas, waiting);
  StepSeconds(2);
  EXPECT_FALSE(overlay->activeSelf()) << "auto-hide ran";
  EXPECT_EQ(waiting.total(), 0) << "the auto-hide does not fail the waiting request";
  EXPECT_EQ(rewarded.total(), 1);

  // A show finishes for someone else: its notifications come while the interstitial waits.
  net().SetMode(AdNetworkMode::Instant);
  cas.manager->LoadAd(AdType::Rewarded);
  cas.manager->LoadAd(AdType::Interstitial);
  // Shown straight through the manager, past the service's routines, so the notifications that
  // follow belong to no request.
  cas.manager->ShowAd(AdType::Rewarded);
  cas.manager->ShowAd(AdType::Interstitial);
  StepFrames(2);
  EXPECT_EQ(waiting.total(), 0);
  EXPECT_EQ(cas.currentAdType, CasAdType::Interstitial);
  // The waiting request is a little over 2 s old, so this step carries it past its check at 30 s,
  // where its own routine shows and answers.
  StepSeconds(30);
  EXPECT_EQ(waiting.ok, 1);
  EXPECT_EQ(waiting.total(), 1);
  StepSeconds(2);
  EXPECT_EQ(waiting.total(), 1);
  EXPECT_EQ(rewarded.total(), 1);
  EXPECT_FALSE(cas.currentOnComplete);
}

TEST_F(Cas, CallbacksOfADestroyedOwnerAreDropped) {
  world().RegisterScene("City", [](sky::World& w) { w.CreateObject("Zone").AddComponent<Host>(); });
  world().LoadScene("City");
  auto& cas = MakeCas(AdNetworkMode::NoFill);
  Host* zone = world().Find("Zone")->GetComponent<Host>();
  Answers a;
  Interstitial(cas, a, zone);
  // This one belongs to a caller outside the scene and fails at once, which accounts for the
  // single failure counted below. It also replaces the pending callbacks, hence the third request.
  Rewarded(cas, a);
  Interstitial(cas, a, zone);  // the pending pair is the zone's again
  StepSeconds(5);
  EXPECT_EQ(a.fail, 1);
  world().LoadScene("City");  // the restart reloads the scene; the service survives
  StepFrames(1);
  EXPECT_EQ(CASManager::Instance(), &cas);
  // The service outlives the zone, so it has to let go of the zone's callbacks itself; kept, they
  // could run for an owner that no longer exists.
  EXPECT_FALSE(cas.currentOnComplete);
  EXPECT_FALSE(cas.currentOnFail);
  EXPECT_EQ(cas.currentAdType, CasAdType::None);
  net().SetMode(AdNetworkMode::Instant);
  // From here on, each thing that might still reach the old callbacks is set off: a closing
  // notification, hiding the overlay, and 100 s of time, enough for three of the 30 s checks.
  cas.manager->LoadAd(AdType::Interstitial);
  cas.manager->ShowAd(AdType::Interstitial);
  cas.HideErrorOverlay();
  StepSeconds(100);
  EXPECT_EQ(a.total(), 1) << "the zone's callbacks were never called";
}

TEST_F(Cas, IsASingletonThatSurvivesSceneReloads) {
  world().RegisterScene("City", [](sky::World&) {});
  auto& cas = MakeCas(AdNetworkMode::Instant);
  auto& second = world().CreateObject("CASManager2").AddComponent<CASManager>();
  // The duplicate removes itself within this frame together with its object, so the reference to
  // it must not be used afterwards.
  StepFrames(1);
  EXPECT_EQ(CASManager::Instance(), &cas);
  EXPECT_EQ(world().Find("CASManager2"), nullptr);
  (void)second;
  world().LoadScene("City");
  StepFrames(1);
  ASSERT_EQ(CASManager::Instance(), &cas);
  EXPECT_TRUE(cas.isInitialized);
  // Destroying the real one must clear the instance, so that later callers find null and not a
  // dead object.
  world().Destroy(&cas.gameObject());
  StepFrames(1);
  EXPECT_EQ(CASManager::Instance(), nullptr);
}

TEST_F(Cas, StateReportsInitialisedPendingReadyAndShowing) {
  auto& cas = MakeCas(AdNetworkMode::NoFill);
  Answers a;
  Interstitial(cas, a);
  RegisterAdsStateDump(sky::StateDump::Of(world()));
  auto j = sky::StateDump::Collect(world())["ads"];
  EXPECT_EQ(j["initialised"], true);
  EXPECT_EQ(j["pending"], "interstitial");
  EXPECT_EQ(j["ready"]["rewarded"], false);
  EXPECT_EQ(j["ready"]["interstitial"], false);
  EXPECT_EQ(j["mode"], "nofill");
  bool showingSeen = false;
  net().SetMode(AdNetworkMode::Fill);
  // The state has to be read from inside the presenter: the show starts and ends within one step,
  // so from outside "showing" would be false both before and after.
  net().SetPresenter([&](AdNetwork& n) {
    showingSeen = AdsState(world())["showing"] == true;
    WatchToTheEnd(n, 0.5f);
  });
  // Long enough for a retried load to fill and for the waiting request to reach its check at 30 s.
  StepSeconds(31);
  EXPECT_TRUE(showingSeen);
  // The earlier value is a snapshot and does not follow the service, so the state is fetched
  // again.
  j = AdsState(world());
  EXPECT_EQ(j["pending"], "none");
  EXPECT_EQ(j["showing"], false);
  EXPECT_EQ(j["shows"]["interstitial"], 1);
}

}  // namespace
}  // namespace game::testing
