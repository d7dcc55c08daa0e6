/*
 * Start builds the network's manager, subscribes to its notifications and prepares the banner;
 * after that the work happens in two request routines run by the callers. Each routine stores its
 * callbacks as the pending pair, checks readiness, runs the show between TakeOver and Restore and
 * settles through Answer. currentRequest_ ties the pending pair to one routine, so the
 * notifications and the overlay's auto-hide, which read the same pair, stand back while that
 * routine works. A routine can outlast this service, so after a wait it checks its Ref before
 * touching any member.
 */
#include "game/ads/cas_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "game/core/player_input_manager.h"

namespace game {
namespace {

// Calling an empty std::function throws, so this test is what lets callers leave a callback out.
void Call(const std::function<void()>& fn) {
  if (fn) fn();
}

}  // namespace

const char* CasAdTypeName(CasAdType type) {
  switch (type) {
    case CasAdType::None: return "none";
    case CasAdType::Interstitial: return "interstitial";
    case CasAdType::Rewarded: return "rewarded";
  }
  // Reached only by a value outside the enum.
  return "?";
}


// Lifecycle -------------------------------------------------------------------

void CASManager::Awake() {
  if (!ClaimInstance(*this)) {
    duplicate_ = true;
    return;
  }
  world().DontDestroyOnLoad(gameObject());
}

void CASManager::Start() {
  // A second copy must not build a manager or subscribe, or each notification would be handled
  // twice.
  if (duplicate_ || destroyRequested()) return;
  try {
    AdNetwork& network = AdNetwork::Of(world());
    network.debugMode = false;
    network.analyticsCollectionEnabled = true;
    manager = network.BuildManager();
    if (!manager) {
      sky::Log::Error("CAS: Не удалось создать менеджер. Builder: exists");
      return;  // start-up ends here; the overlay stays as the scene has it
    }
    // Both handlers capture this, so the returned ids are kept for OnDestroy to remove them.
    rewardedSub_ = manager->onRewardedAdCompleted.Add([this] { OnRewardedAdCompleted(); }, this);
    interstitialSub_ = manager->onInterstitialAdClosed.Add([this] { OnInterstitialAdClosed(); }, this);
    manager->LoadAd(AdType::Rewarded);
    // Logs its own standard exceptions instead of passing them on, so a failed banner still leaves
    // the service initialised and the requests usable.
    InitializeStickyBanner();
    isInitialized = true;
  } catch (const AdNetworkError& e) {
    sky::Log::Error(std::string("CAS: Ошибка инициализации: ") + e.what() + "\nStackTrace: " + e.stackTrace());
    isInitialized = false;
  } catch (const std::exception& e) {
    sky::Log::Error(std::string("CAS: Ошибка инициализации: ") + e.what() + "\nStackTrace: ");
    isInitialized = false;
  }
  if (errorOverlay) errorOverlay->SetActive(false);
}

void CASManager::OnDestroy(bool) {
  // The manager is shared and may outlive this component; a handler left on it would run on a
  // destroyed object. A duplicate never built one and skips this.
  if (manager) {
    manager->onRewardedAdCompleted.Remove(rewardedSub_);
    manager->onInterstitialAdClosed.Remove(interstitialSub_);
  }
  if (stickyBanner) {
    stickyBanner->Release();
    stickyBanner.reset();
  }
}

void CASManager::InitializeStickyBanner() {
  try {
    // Thrown only to reach the handler below, which logs it like a failure of the network.
    if (!manager) throw std::runtime_error("no manager");
    stickyBanner = manager->CreateBannerView(AdSize::Banner);
    stickyBanner->SetPosition(AdPosition::BottomCenter);
    stickyBanner->onLoaded.Add([] {}, this);
    stickyBanner->onFailed.Add([](const std::string&) {}, this);
    stickyBanner->Hide();
  } catch (const std::exception& e) {
    sky::Log::Error(std::string("CAS: Ошибка инициализации стики баннера: ") + e.what());
  }
}

void CASManager::HideStickyBanner() {
  if (stickyBanner) stickyBanner->Hide();
}

// Pending pair and notifications ----------------------------------------------

void CASManager::ResetCurrentCallbacks() {
  currentOnComplete = nullptr;
  currentOnFail = nullptr;
  currentAdType = CasAdType::None;
  currentRequest_.reset();
}

// The pending pair belongs to a request routine until that routine answers (it
// then clears the pair). A notification arriving meanwhile comes from an
// earlier show or ahead of the routine's own answer, and must not answer it.
void CASManager::OnRewardedAdCompleted() {
  if (requestInProgress()) return;
  // The callback is moved out and the pair cleared before the call, because the callback may start
  // a new request; clearing afterwards would wipe that request's pair.
  auto cb = std::move(currentOnComplete);
  ResetCurrentCallbacks();
  Call(cb);
}

void CASManager::OnInterstitialAdClosed() {
  if (requestInProgress()) return;
  auto cb = std::move(currentOnComplete);
  ResetCurrentCallbacks();
  Call(cb);
}

// Error overlay -----------------------------------------------------------------

void CASManager::ShowErrorOverlay(const std::string& message) {
  if (!errorOverlay) return;
  errorOverlay->SetActive(true);
  if (errorMessageText) errorMessageText->SetText(message);
  // A message shown while another is still up restarts the delay: with 1.5 s, a second one at 1 s
  // keeps the overlay until 2.5 s.
  if (autoHideRoutine) StopCoroutine(autoHideRoutine);
  autoHideRoutine = StartCoroutine(AutoHide());
}

sky::Routine CASManager::AutoHide() {
  co_await sky::WaitForSeconds(autoHideDelay);
  // Dropped before hiding, since the hide may run a callback that shows the overlay again, and
  // ShowErrorOverlay would then stop the very routine that is running.
  autoHideRoutine = {};
  HideErrorOverlay();
}

void CASManager::HideErrorOverlay() {
  if (errorOverlay) errorOverlay->SetActive(false);
  if (requestInProgress()) return;  // that request answers by itself
  auto cb = std::move(currentOnFail);
  ResetCurrentCallbacks();
  Call(cb);
}

// Requests ----------------------------------------------------------------------

// Lives in a request routine's frame: if the routine ends without answering
// (stopped, or its owner destroyed), the request is dropped and its pending
// pair cleared, so nothing ever calls the callbacks of a vanished owner.
struct CASManager::RequestScope {
  sky::Ref<CASManager> self;
  std::shared_ptr<Request> req;
  // Runs on each way out of the routine. After a normal Answer the flag is already set and nothing
  // happens.
  ~RequestScope() {
    if (req->answered) return;
    req->answered = true;
    if (CASManager* m = self.get()) {
      // A newer request may have replaced this one, and its pair must stay.
      if (m->currentRequest_ == req) m->ResetCurrentCallbacks();
      sky::Log::Info("CASManager: a request ended before its answer; its callbacks were dropped.");
    }
  }
};

// Overwrites whatever pair was pending. An older routine still working is not lost: it answers
// through its own copies of the callbacks, and currentRequest_ no longer matching keeps it from
// clearing the new pair.
std::shared_ptr<CASManager::Request> CASManager::BeginRequest(CasAdType type, std::function<void()> onComplete,
                                                             std::function<void()> onFail) {
  currentOnComplete = std::move(onComplete);
  currentOnFail = std::move(onFail);
  currentAdType = type;
  currentRequest_ = std::make_shared<Request>();
  return currentRequest_;
}

// Static, with the service passed as a Ref, so that a routine can still answer its caller after
// the service has been destroyed.
void CASManager::Answer(const sky::Ref<CASManager>& self, Request& req, bool success,
                        const std::function<void()>& onComplete, const std::function<void()>& onFail) {
  if (req.answered) return;
  // Set before the callback runs, so that whatever the callback triggers already sees this request
  // as finished.
  req.answered = true;
  if (CASManager* m = self.get(); m && m->currentRequest_.get() == &req) m->ResetCurrentCallbacks();
  Call(success ? onComplete : onFail);
}

CASManager::SavedState CASManager::TakeOver() {
  SavedState saved;
  if (auto* audio = Link<IAdAudio>::Get())
    audio->PauseAllAudio();
  else
    sky::Log::Warning("CASManager: AudioManager.Instance is null.");
  if (auto* controls = Link<IPlayerControls>::Get()) {
    saved.controlsTouched = true;
    // Must be read before the controls are switched off, or Restore would see the state this
    // method made.
    saved.controlsWereEnabled = controls->ControlsEnabled();
    controls->DisablePlayerControls();
  } else {
    sky::Log::Warning("CASManager: PlayerInputManager.Instance is null.");
  }
  return saved;
}

// Looks both links up again, as either may have come or gone during the show. If the controls were
// absent at TakeOver there is no earlier state to respect, so they are switched on; the joystick
// and camera are reset either way.
void CASManager::Restore(const SavedState& saved) {
  if (auto* audio = Link<IAdAudio>::Get())
    audio->ResumeAllAudio();
  else
    sky::Log::Warning("CASManager: AudioManager.Instance is null.");
  if (auto* controls = Link<IPlayerControls>::Get()) {
    // Back on only if they were on before the show; a caller's own panel that
    // had switched them off switches them on itself when it closes.
    if (!saved.controlsTouched || saved.controlsWereEnabled) controls->EnablePlayerControls();
    controls->ResetJoystickAndCamera();
  } else {
    sky::Log::Warning("CASManager: PlayerInputManager.Instance is null.");
  }
}

// An ordinary function, not a routine: ShowAd returns the outcome directly, so no wait falls
// between TakeOver and Restore. Standard and other exceptions alike become Failed, and the
// handlers restore audio and controls first, so the player is not left muted or unable to move.
CASManager::ShowEnd CASManager::RunShow(AdType type) {
  SavedState saved = TakeOver();
  // Stays as it is if the advertisement stopped being ready after the caller's check.
  ShowEnd end = ShowEnd::NotReady;
  bool restored = false;
  try {
    if (manager->IsReadyAd(type)) {
      AdShowResult result = manager->ShowAd(type);
      manager->LoadAd(type);
      end = result == AdShowResult::Completed ? ShowEnd::Watched
            : result == AdShowResult::Skipped ? ShowEnd::Skipped
                                              : ShowEnd::NotReady;
    }
    Restore(saved);
    restored = true;
  } catch (const std::exception& e) {
    sky::Log::Warning(std::string("CASManager: the advertisement could not be shown: ") + e.what());
    if (!restored) Restore(saved);
    end = ShowEnd::Failed;
  } catch (...) {
    sky::Log::Warning("CASManager: the advertisement could not be shown.");
    if (!restored) Restore(saved);
    end = ShowEnd::Failed;
  }
  return end;
}

sky::Routine CASManager::ShowRewardedAd(std::function<void()> onComplete, std::function<void()> onFail) {
  sky::Ref<CASManager> self(this);
  // The callbacks go in as copies: the routine keeps its own for Answer, while the service holds
  // the pair that others may clear or replace.
  RequestScope scope{self, BeginRequest(CasAdType::Rewarded, onComplete, onFail)};
  Request& req = *scope.req;
  if (!isInitialized || !manager) {
    ShowErrorOverlay(kInitErrorText);
    Answer(self, req, false, onComplete, onFail);
    co_return;
  }
  if (!manager->IsReadyAd(AdType::Rewarded)) {
    ShowErrorOverlay(kNotReadyText);
    Answer(self, req, false, onComplete, onFail);
    co_return;
  }
  // Comes after the checks above, so with disableAds the reward is granted without a show, but
  // only when the service has started and an advertisement is ready.
  if (disableAds) {
    Answer(self, req, true, onComplete, onFail);
    co_return;
  }
  // A show that pays nothing says why, like the refusals above: otherwise a
  // skipped advertisement would just leave the wheel still or the offer unpaid.
  switch (RunShow(AdType::Rewarded)) {
    // Only a watched show pays. The other outcomes raise their text and share the failure answer
    // below the switch.
    case ShowEnd::Watched: Answer(self, req, true, onComplete, onFail); co_return;
    case ShowEnd::Skipped: ShowErrorOverlay(kSkippedText); break;
    case ShowEnd::NotReady: ShowErrorOverlay(kNotReadyText); break;
    case ShowEnd::Failed: ShowErrorOverlay(kShowFailedText); break;
  }
  Answer(self, req, false, onComplete, onFail);
}

sky::Routine CASManager::ShowInterstitialAd(std::function<void()> onComplete, std::function<void()> onFail) {
  sky::Ref<CASManager> self(this);
  RequestScope scope{self, BeginRequest(CasAdType::Interstitial, onComplete, onFail)};
  Request& req = *scope.req;
  if (!isInitialized || !manager) {
    Answer(self, req, false, onComplete, onFail);
    co_return;
  }
  // Tests readiness again after each wait. With the defaults, 100 waits of 30 s give up to 3000 s
  // of game waiting; if the next test still fails, the request answers failure and the count
  // returns to 0 for the next one.
  while (!manager->IsReadyAd(AdType::Interstitial)) {
    if (currentInterstitialRetries < maxInterstitialRetries) {
      ++currentInterstitialRetries;
      co_await sky::WaitForSeconds(interstitialRetryDelay);
      // Must precede any use of a member, since the loop condition reads manager through this.
      if (!self) {  // the service itself is gone: nothing can be shown any more
        Answer(self, req, false, onComplete, onFail);
        co_return;
      }
    } else {
      currentInterstitialRetries = 0;
      Answer(self, req, false, onComplete, onFail);
      co_return;
    }
  }
  currentInterstitialRetries = 0;
  if (disableAds) {
    Answer(self, req, true, onComplete, onFail);
    co_return;
  }
  // A skipped show counts as a failure here too, and unlike the rewarded routine this one raises
  // no overlay.
  Answer(self, req, RunShow(AdType::Interstitial) == ShowEnd::Watched, onComplete, onFail);
}

}  // namespace game
