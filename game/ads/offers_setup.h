#pragma once
// The advertisement offers in the city: reward offer zones (rewarded and
// shop), the interstitial scheduler with its trigger points, and the luck
// wheel with its HUD button. Placed from the "offers" section of the city
// data (game/ads/offers_data.h).
//
//   game::AddOffers(city);  // app/game_setup.cpp
//
// Build: the zones, the question panels, the scheduler (the surviving one on
// a reload) and the wheel; provides `OffersResult`. Link: the zones hide the
// HUD canvas (`Hud`), the wheel's button joins the HUD, and the wheel keeps
// the counters visible while its panel is open. State-dump keys "offers",
// "interstitials" and "wheel" (docs/harness.md).
#include "game/ads/setup/luck_wheel_builder.h"
#include "game/ads/setup/offer_zones_builder.h"
#include "game/core/city_extension.h"

namespace sky {
class StateDump;
}

namespace game {

struct OffersResult {
  OfferZones zones;
  LuckWheel wheel;
};

void AddOffers(CityOptions& options);

void RegisterOffersStateDump(sky::StateDump& dump);

}  // namespace game
