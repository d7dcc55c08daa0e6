#pragma once
// The start shop's scene content: the inactive "StartShop" object with its
// StartShopManager, and below it the screen ("StartShop/StartShopCanvas": a
// card with the two display models side by side and a button under each,
// "Card/BoyButton" and "Card/GirlButton") and the display models' stage with
// its camera. The looks are the wardrobe's "boy" and "girl".
#include "engine/core/world.h"
#include "game/core/city_extension.h"
#include "game/shop/start_shop_manager.h"

namespace game {

struct StartShop {
  StartShopManager* manager = nullptr;
  sky::GameObject* root = nullptr;    // "StartShop", inactive until a first launch shows it
  sky::GameObject* canvas = nullptr;  // "StartShopCanvas"
  sky::GameObject* boy = nullptr;     // the display models' roots
  sky::GameObject* girl = nullptr;
};

// Builds the start shop (inactive) for the city's player; the HUD's canvas is
// set in the link phase.
StartShop BuildStartShop(sky::World& world, const CityScene& scene, sky::Vec3 stagePosition);

}  // namespace game
