#pragma once
// The pets' screens, built from code in the house palette and wired into
// their components' references:
//   - an egg shop's screen: a card with the title and price, a scrolling row
//     of pet cards, the one/three/free buttons, the need-more-wins cover, the
//     all-collected notice, a close button, and the reveal panel beside it;
//   - the equip list: a modal card with a grid of owned pets with
//     Equip/Unequip, the no-pets notice and a close button; its HUD button;
//   - the pet shop: the catalogue grid with pictures, prices, Buy and Equip.
// Card templates carry the parts under the names the components look up.
// Canvases take the shops' row of game/ui/ui_layers.h.
#include <string>

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/ui/hud_button_bar.h"

namespace game {

class PetSpawnShop;
class PetEquipManager;
class PetShopManager;

// Builds `shop`'s screen; `priceCaption` is its title line ("5 wins a pet").
sky::GameObject& BuildEggShopScreen(sky::World& world, PetSpawnShop& shop, const std::string& title,
                                    const std::string& priceCaption, bool freePets);
sky::GameObject& BuildEquipListScreen(sky::World& world, PetEquipManager& list);
// The pets button in the HUD's button bar (a paw on pink).
kit::HudButton BuildPetsHudButton(kit::HudButtonBar& bar);
sky::GameObject& BuildPetShopScreen(sky::World& world, PetShopManager& shop);

}  // namespace game
