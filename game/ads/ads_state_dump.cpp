/*
 * Builds the "ads" entry of the state dump by reading the advertisement service and the network
 * system at the moment of the dump, changing neither. With either of them absent, its values fall
 * back to false, 0, "none" or the Fill mode, so the set of keys stays the same.
 */
#include "game/ads/ads_state_dump.h"

#include "game/ads/cas_manager.h"
#include "game/ads/platform/ad_network.h"

#include "engine/core/state_dump.h"

namespace game {

nlohmann::ordered_json AdsState(sky::World& world) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  CASManager* cas = CASManager::Instance();
  AdNetwork* net = world.FindSystem<AdNetwork>();
  // Null also when the service exists but has built no manager, so the readiness tests check m,
  // not cas.
  AdManager* m = cas ? cas->manager.get() : nullptr;
  j["initialised"] = cas && cas->isInitialized;
  j["pending"] = CasAdTypeName(cas ? cas->currentAdType : CasAdType::None);
  j["ready"] = {{"rewarded", m && m->IsReadyAd(AdType::Rewarded)},
                {"interstitial", m && m->IsReadyAd(AdType::Interstitial)}};
  j["showing"] = net && net->showing();
  j["mode"] = AdNetworkModeName(net ? net->mode() : AdNetworkMode::Fill);
  j["shows"] = {{"rewarded", net ? net->shows(AdType::Rewarded) : 0},
                {"interstitial", net ? net->shows(AdType::Interstitial) : 0}};
  j["interstitialRetries"] = cas ? cas->currentInterstitialRetries : 0;
  // Reads false as well when a parent of the overlay is inactive.
  j["errorOverlay"] = cas && cas->errorOverlay && cas->errorOverlay->activeInHierarchy();
  j["bannerVisible"] = cas && cas->stickyBanner && cas->stickyBanner->visible();
  return j;
}

void RegisterAdsStateDump(sky::StateDump& dump) {
  dump.Register("ads", [](sky::World& w, sky::StateDump::Json& out) { out["ads"] = AdsState(w); });
}

}  // namespace game
