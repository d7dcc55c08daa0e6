#pragma once
// The pets in the city:
//   - every pet of the catalogue (assets/pets/pets.json) under the character's
//     "Pets" object with PetManager, each with its picture rendered from its model;
//   - three egg shops on the plaza at rising prices (5, 15, 40 wins); the
//     cheapest has the free-pet button, and its free-pet count is the one the
//     save file keeps;
//   - the catalogue pet shop on the plaza (pauses the game while open);
//   - the equip list behind the HUD's pets button.
// Data: the "pets" section of the city layout ("sections" in assets/city/city.json):
//   { "eggShops": [ { "position": [x, y, z], "yaw": deg, "price": 5, "color": "#rrggbb" }, ... ],
//     "petShop": { "position": [x, y, z], "yaw": deg } }
// (the defaults below stand in for a missing section or key).
//
//   game::CityOptions city;
//   game::AddPets(city);
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/state_dump.h"
#include "game/core/city_extension.h"
#include "game/pets/pet_stands.h"

namespace game {

class PetManager;
class PetSpawnShop;
class PetShopManager;
class PetEquipManager;
class PetPictureStudio;
namespace kit {
class HudButtonBar;
}

struct EggShopPlace {
  StandPlace place;
  int price = 5;
  sky::Color color = sky::Color::Hex(0x4CD964);
};

struct PetsLayout {
  std::vector<EggShopPlace> eggShops;
  StandPlace petShop;
  static PetsLayout Defaults();
  // Keys present in `section` replace the defaults.
  static PetsLayout Read(const sky::Json& section);
};

// What the pets add to the city (provided in the build phase).
struct Pets {
  PetManager* manager = nullptr;
  std::vector<PetSpawnShop*> eggShops;  // cheapest first
  PetShopManager* petShop = nullptr;
  PetEquipManager* equipList = nullptr;
  PetPictureStudio* pictures = nullptr;
};

// Builds the pets into a built city: catalogue, pictures, stands, screens.
Pets BuildPets(sky::World& world, CityScene& scene, const PetsLayout& layout);
// Binds what needs the HUD: its game canvas (hidden by the screens) and the
// pets button in its button bar; without a HUD: logged and skipped.
void LinkPets(Pets& pets, sky::GameObject* gameCanvas, kit::HudButtonBar* buttonBar);

void AddPets(CityOptions& options);

// The "pets" key of the state dump.
void RegisterPetsStateDump(sky::StateDump& dump);

}  // namespace game
