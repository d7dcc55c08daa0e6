#pragma once
// The game's only gateway to the advertisement mediation service: starts it,
// keeps a hidden bottom banner, and offers the rewarded and interstitial
// request routines. Around a show it silences the game's audio and takes the
// player's controls away, and gives both back before answering.
//
//   StartCoroutine(CASManager::Instance()->ShowRewardedAd(onDone, onFailed));
//
// Every request is answered exactly once, through one of its two callbacks:
//   - a rewarded request answers success only when the viewer watched to the
//     end (skipped, not ready, not started, or the show threw: failure);
//   - once a request has answered, nothing is left pending for it, so neither
//     a later notification of the service nor the error overlay's auto-hide
//     answers it again (the auto-hide only hides);
//   - a request whose routine is stopped before it answers (its owner was
//     destroyed, say by the restart's scene reload) is dropped: its callbacks
//     are never called.
// After a show the controls go back as they were before it: on only if they
// were on, so a caller's own panel that had switched them off keeps them off.
//
// A rewarded request that pays nothing always tells the player why, on the
// error overlay (it hides itself after autoHideDelay and takes no presses):
// "Ad init error", "Ad is not ready", "Ad skipped: no reward" (the viewer
// closed it early) or "Ad failed: no reward" (the show broke down).
// Interstitials never show it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/ui/components.h"
#include "game/ads/platform/ad_network.h"

namespace game {

enum class CasAdType { None, Interstitial, Rewarded };
const char* CasAdTypeName(CasAdType type);

// Where the advertisement service reaches the game's audio and controls
// (AudioManager.PauseAllAudio/ResumeAllAudio; PlayerInputManager's three
// control operations and its controlsEnabled flag). `present` tells whether
// the instance exists right now; an absent one is logged and skipped. The
// controls default to PlayerInputManager.Instance; the audio has no default
// until AudioManager plugs in.

class CASManager : public sky::Component, public sky::Singleton<CASManager> {
 public:
  // The overlay's texts, shown to the player.
  static constexpr const char* kInitErrorText = "Ad init error";
  static constexpr const char* kNotReadyText = "Ad is not ready";
  static constexpr const char* kSkippedText = "Ad skipped: no reward";
  static constexpr const char* kShowFailedText = "Ad failed: no reward";

  std::shared_ptr<AdManager> manager;
  bool isInitialized = false;
  bool disableAds = false;
  sky::Ref<sky::GameObject> errorOverlay;
  sky::Ref<sky::Label> errorMessageText;
  float autoHideDelay = 1.5f;
  float interstitialRetryDelay = 30;
  std::int32_t maxInterstitialRetries = 100;
  std::function<void()> currentOnComplete;
  std::function<void()> currentOnFail;
  CasAdType currentAdType = CasAdType::None;
  sky::RoutineHandle autoHideRoutine;
  std::int32_t currentInterstitialRetries = 0;
  std::shared_ptr<AdBannerView> stickyBanner;

  // Request routines: run them on one of the caller's own components.
  sky::Routine ShowRewardedAd(std::function<void()> onComplete, std::function<void()> onFail);
  sky::Routine ShowInterstitialAd(std::function<void()> onComplete, std::function<void()> onFail);

  // Has no effect: the banner is never shown.
  void ShowStickyBanner() {}
  void HideStickyBanner();
  void ShowErrorOverlay(const std::string& message);
  void HideErrorOverlay();
  void ResetCurrentCallbacks();
  void OnRewardedAdCompleted();
  void OnInterstitialAdClosed();
  void InitializeStickyBanner();

  // Whether a request routine is still working on the pending pair.
  bool requestInProgress() const { return currentRequest_ && !currentRequest_->answered; }

  void Awake() override;
  void Start() override;
  void OnDestroy(bool sceneUnloading) override;


 private:
  struct Request {
    bool answered = false;  // answered, or dropped
  };
  // Ends a request once: clears the pending pair when it is this request's,
  // then (unless dropped) calls the chosen callback.
  struct RequestScope;
  static void Answer(const sky::Ref<CASManager>& self, Request& req, bool success,
                     const std::function<void()>& onComplete, const std::function<void()>& onFail);
  std::shared_ptr<Request> BeginRequest(CasAdType type, std::function<void()> onComplete,
                                        std::function<void()> onFail);
  // How a show ended: watched to the end, closed early, nothing ready after
  // all, or broken down (the network threw).
  enum class ShowEnd { Watched, Skipped, NotReady, Failed };
  // The show itself, after the readiness checks: audio and controls off, show,
  // load the next one, restore.
  ShowEnd RunShow(AdType type);
  struct SavedState {
    bool controlsWereEnabled = false;
    bool controlsTouched = false;
  };
  SavedState TakeOver();
  void Restore(const SavedState& saved);
  sky::Routine AutoHide();

  std::shared_ptr<Request> currentRequest_;
  int rewardedSub_ = 0;
  int interstitialSub_ = 0;
  bool duplicate_ = false;
};

}  // namespace game
