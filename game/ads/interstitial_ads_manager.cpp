/*
 * Decides when an interstitial may run and carries one attempt from countdown to answer. Requests
 * come from the proximity check in Update or from other subsystems, and both pass through
 * TryShowInterstitial, which either starts the countdown routine or answers at once. The routine
 * hands over to CASManager with a success and a failure callback; these clear attempt_, and
 * success alone restarts the cooldown through lastInterstitialTime.
 */
#include "game/ads/interstitial_ads_manager.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/ads/ads_analytics.h"
#include "game/ads/cas_manager.h"

namespace game {
namespace {

void LogInterstitial(const char* action) {
  if (auto* a = AdsAnalytics()) a->LogInterstitialAd(action, "default");
}

}  // namespace

void InterstitialAdsManager::Awake() {
  if (!ClaimInstance(*this)) {
    duplicate_ = true;
    return;
  }
  // Bound only after the claim succeeds, so a duplicate never takes over the link; OnDestroy skips
  // the unbinding for the same reason.
  Link<IInterstitialAds>::Bind(this, *this);
  world().DontDestroyOnLoad(gameObject());
  SetCountdownVisible(false);
}

void InterstitialAdsManager::OnDestroy(bool) {
  if (!duplicate_) Link<IInterstitialAds>::Unbind(this);
}

void InterstitialAdsManager::SetCountdownVisible(bool visible) {
  if (countdownImage) countdownImage->gameObject().SetActive(visible);
}

bool InterstitialAdsManager::CanShowInterstitial() const {
  // The starting value -999 makes 999 s appear to have passed at time 0, so the first one is
  // allowed. After a success at 100 s, the next is allowed from 280 s.
  return sky::Time::time() - lastInterstitialTime >= interstitialCooldown;
}

float InterstitialAdsManager::GetTimeUntilNextAd() const {
  double left = interstitialCooldown - (sky::Time::time() - lastInterstitialTime);
  return left > 0 ? static_cast<float>(left) : 0.0f;
}

void InterstitialAdsManager::TryShowInterstitial(std::function<void()> onComplete) {
  // One attempt at a time: a second one would show its interstitial right
  // after the first, inside the cooldown the first one starts.
  if (!attempt_ && CanShowInterstitial()) {
    StartCoroutine(ShowInterstitialWithCountdown(std::move(onComplete)));
    return;
  }
  if (onComplete) onComplete();
}

void AdTriggerZone::Awake() { world().System<AdTriggerZones>().zones.push_back(this); }

// The list holds plain pointers, so a zone left in it would be read after its destruction.
void AdTriggerZone::OnDestroy(bool) {
  if (auto* list = world().FindSystem<AdTriggerZones>()) std::erase(list->zones, this);
}

void InterstitialAdsManager::Update() { ProximityCheck(); }

void InterstitialAdsManager::ProximityCheck() {
  const double now = sky::Time::time();
  if (now - lastCheckTime < CHECK_INTERVAL) return;
  // Stored before the tests below, so a check that finds nothing also waits the full interval.
  lastCheckTime = now;
  if (isShowingAd) return;
  if (now - lastInterstitialTime < interstitialCooldown) return;
  sky::GameObject* player = world().FindWithTag("Player");
  if (!player) return;
  const sky::Vec3 at = player->transform().position();
  auto* list = world().FindSystem<AdTriggerZones>();
  if (!list) return;
  for (AdTriggerZone* zone : list->zones) {
    if (!zone->gameObject().activeInHierarchy()) continue;
    if (glm::distance(zone->transform().position(), at) > zone->TriggerDistance()) continue;
    // Must be set before the call: if another caller's attempt is running, the callback runs
    // inside TryShowInterstitial, and setting the flag afterwards would leave it true for good.
    isShowingAd = true;
    TryShowInterstitial([this] {
      isShowingAd = false;
      lastCheckTime = sky::Time::time();
    });
    // One zone is enough; overlapping zones must not ask twice in one check.
    return;
  }
}

sky::Routine InterstitialAdsManager::ShowInterstitialWithCountdown(std::function<void()> onComplete) {
  attempt_ = true;
  countingDown_ = true;
  sky::Log::Info("InterstitialAds: Начинаем отсчет перед показом рекламы");
  LogInterstitial("start");
  SetCountdownVisible(true);
  // With 2 s and frames of 0.5 s, remaining goes 2, 1.5, 1, 0.5 and the label reads 2, 2, 1, 1. A
  // duration of 0 or less skips the countdown.
  float remaining = countdownDuration;
  while (remaining > 0) {
    if (countdownText) countdownText->SetText(sky::Format("Ad in: {0}", static_cast<int>(std::ceil(remaining))));
    remaining -= sky::Time::deltaTime();
    co_await sky::NextFrame{};
  }
  SetCountdownVisible(false);
  countingDown_ = false;

  auto success = [this, onComplete] {
    sky::Log::Info("InterstitialAds: Реклама успешно показана");
    LogInterstitial("success");
    lastInterstitialTime = sky::Time::time();
    attempt_ = false;
    if (onComplete) onComplete();
  };
  auto failure = [this, onComplete] {
    sky::Log::Info("InterstitialAds: Ошибка показа рекламы");
    LogInterstitial("failed");
    // Cleared before onComplete, so a caller may ask again from its callback; the cooldown is
    // untouched.
    attempt_ = false;
    if (onComplete) onComplete();
  };
  CASManager* cas = CASManager::Instance();
  if (!cas) {
    sky::Log::Warning("InterstitialAds: CASManager.Instance is null.");
    failure();
    co_return;
  }
  // The countdown ends here; the request answers on its own.
  StartCoroutine(cas->ShowInterstitialAd(success, failure));
}

}  // namespace game
