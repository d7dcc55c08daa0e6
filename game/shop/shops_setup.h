#pragma once
// Outfits and shops in the city: the outfit shop (opened from the HUD's
// "OUTFIT" button) with its turning preview and nickname field, and the start
// shop that a first launch shows. State-dump keys "outfit" (the player's worn
// pieces per category) and "shops" (which screen is open, the preview's look).
#include "game/core/city_extension.h"
#include "game/shop/outfit_shop_screen.h"
#include "game/shop/start_shop_screen.h"

namespace sky {
class StateDump;
}

namespace game {

// What the extension provides.
struct Shops {
  OutfitShop outfit;
  StartShop start;
};

void AddShops(CityOptions& options);

void RegisterShopsStateDump(sky::StateDump& dump);

}  // namespace game
