#pragma once
// Builds the reward offer zones and the interstitial scheduler into a city:
// each offer zone a glowing ring on the ground with a light column and a
// floating sign (icon, amounts, "AD" or "SHOP"), the two shared question
// panels (rewarded and shop) and the shop overlay on the "OffersCanvas"
// layer; the scheduler's object (it survives scene reloads) with its
// countdown pill, and the interstitial trigger points.
#include <vector>

#include "engine/core/world.h"
#include "game/ads/offers_data.h"

namespace game {

class BonusReward;
class InAppBonus;
class InterstitialAdsManager;
class AdTriggerZone;

struct OfferZones {
  std::vector<BonusReward*> rewarded;
  std::vector<InAppBonus*> shop;
  sky::GameObject* canvas = nullptr;       // "OffersCanvas"
  sky::GameObject* adQuestion = nullptr;   // "OffersCanvas/AdOffer"
  sky::GameObject* shopQuestion = nullptr; // "OffersCanvas/ShopOffer"
  sky::GameObject* shopOverlay = nullptr;  // "OffersCanvas/ShopOverlay"
  InterstitialAdsManager* interstitials = nullptr;  // the instance that survives reloads
  std::vector<AdTriggerZone*> adZones;
};

OfferZones BuildOfferZones(sky::World& world, sky::GameObject* player, const OffersData& data);
// Once the HUD exists: the zones hide and show its canvas.
void LinkOfferZones(OfferZones& zones, sky::GameObject* hudCanvas);

}  // namespace game
