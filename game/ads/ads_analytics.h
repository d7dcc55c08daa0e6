#pragma once
// The analytics events the advertisement offers send. The analytics manager
// implements this and binds `Link<IAdsAnalytics>` when it claims its
// instance; until then every call takes its absent path (nothing is sent).
#include <string>

#include "game/core/links.h"

namespace game {

class IAdsAnalytics {
 public:
  virtual ~IAdsAnalytics() = default;
  // "ad_event" with "ad_type" "interstitial", "action" and "placement".
  virtual void LogInterstitialAd(const std::string& action, const std::string& placement) = 0;
  // "bonus_reward_used" with "jumps", "wins" and "status" "accepted" / "declined".
  virtual void LogBonusReward(int jumps, int wins, bool accepted) = 0;
};

inline IAdsAnalytics* AdsAnalytics() { return Link<IAdsAnalytics>::Get(); }

}  // namespace game
