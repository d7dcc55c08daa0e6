#pragma once
// The advertisement service as the game sets it up once, before the first
// scene: the CASManager object (it survives scene loads) carrying its error
// overlay on a top UI layer, and the stand-in network's advertisement screen.
#include "engine/core/world.h"
#include "game/ads/cas_manager.h"
#include "game/core/city_extension.h"
#include "game/ui/ui_layers.h"

namespace game {

// Below the advertisement screen, above every game layer.
constexpr int kAdOverlaySortingOrder = ui_layers::kAdOverlay;

CASManager& CreateAdService(sky::World& world, bool disableAds = false);

// The advertisement service as a city extension: the first build of the city
// creates it (it survives reloads, so later builds find it); state-dump key "ads".
void AddAdService(CityOptions& options);

}  // namespace game
