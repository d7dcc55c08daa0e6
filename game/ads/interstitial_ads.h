#pragma once
// How other subsystems ask for a scheduled interstitial advertisement (the pet
// shop does when it opens). The scheduler binds itself when it claims its
// instance; a caller that finds it absent skips the advertisement:
//
//   if (auto* ads = game::Link<game::IInterstitialAds>::Get())
//     ads->TryShowInterstitial([] {});
//   else
//     sky::Log::Warning("PetEquipManager: InterstitialAdsManager.Instance is null.");
//
// Header only: a caller needs no link to the ads library.
#include <functional>

#include "game/core/links.h"

namespace game {

class IInterstitialAds {
 public:
  virtual ~IInterstitialAds() = default;
  // Starts the 2 s countdown and the interstitial when the shared cooldown
  // (180 s since the last one shown) has passed and no attempt is running;
  // otherwise calls `onComplete` at once. `onComplete` runs exactly once, when
  // the attempt is over, whatever its outcome (it may be empty).
  virtual void TryShowInterstitial(std::function<void()> onComplete) = 0;
  // Whether the cooldown has passed.
  virtual bool CanShowInterstitial() const = 0;
  // Seconds of game time until the cooldown has passed (0 when it has).
  virtual float GetTimeUntilNextAd() const = 0;
};

}  // namespace game
