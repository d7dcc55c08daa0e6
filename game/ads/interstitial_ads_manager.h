#pragma once
// The interstitial scheduler. Once a second of game time it looks for the
// player (tag "Player") within `TriggerDistance` (straight-line 3D distance,
// world units, the edge included) of an `AdTriggerZone`; when the cooldown
// has passed it shows the countdown "Ad in: {0}" (2, then 1) for
// `countdownDuration` seconds and asks the advertisement service for an
// interstitial. Other subsystems ask through `Link<IInterstitialAds>`
// (game/ads/interstitial_ads.h); the same cooldown holds for every caller.
//
// Rules in numbers:
//   - cooldown 180 s of game time, counted from the last interstitial that was
//     answered with success (a failed one leaves it, so the next check may try
//     again at once); the first one is allowed as soon as the game runs;
//   - one attempt at a time: a call while a countdown or its request is
//     running answers at once, like a call within the cooldown, so two callers
//     never get two interstitials back to back;
//   - every attempt ends in its `onComplete`, once, whatever the outcome.
// Analytics ("ad_event" start / success / failed, placement "default") go
// through `Link<IAdsAnalytics>` and are skipped while it is absent.
// The object survives scene reloads; a second copy destroys its own object.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/world.h"
#include "engine/ui/components.h"
#include "game/ads/interstitial_ads.h"

namespace game {

// A point in the city near which an interstitial is offered.
class AdTriggerZone : public sky::Component {
 public:
  float triggerDistance = 15;  // world units
  float TriggerDistance() const { return triggerDistance; }
  void Awake() override;
  void OnDestroy(bool sceneUnloading) override;
};

// The world's zones, each listed from its Awake to its destruction, so the
// once-a-second check never searches the whole scene.
struct AdTriggerZones : sky::WorldSystem {
  explicit AdTriggerZones(sky::World&) {}
  std::vector<AdTriggerZone*> zones;
};

class InterstitialAdsManager : public sky::Component,
                               public sky::Singleton<InterstitialAdsManager>,
                               public IInterstitialAds {
 public:
  static constexpr float CHECK_INTERVAL = 1.0f;  // seconds of game time

  float interstitialCooldown = 180;  // seconds of game time
  float countdownDuration = 2;       // seconds of game time
  sky::Ref<sky::Image> countdownImage;
  sky::Ref<sky::Label> countdownText;
  double lastInterstitialTime = -999;  // game time of the last success
  bool isShowingAd = false;            // a zone's attempt is running
  double lastCheckTime = 0;

  void TryShowInterstitial(std::function<void()> onComplete) override;
  bool CanShowInterstitial() const override;
  float GetTimeUntilNextAd() const override;
  // The countdown routine, then the request; run by TryShowInterstitial.
  sky::Routine ShowInterstitialWithCountdown(std::function<void()> onComplete);

  // A countdown or its request is running.
  bool attemptInProgress() const { return attempt_; }
  bool countingDown() const { return countingDown_; }

  void Awake() override;
  void Update() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void ProximityCheck();
  void SetCountdownVisible(bool visible);
  bool attempt_ = false;
  bool countingDown_ = false;
  bool duplicate_ = false;
};

}  // namespace game
