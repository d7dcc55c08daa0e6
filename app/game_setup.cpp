#include "app/game_setup.h"

#include "game/ads/ad_service_setup.h"
#include "game/ads/offers_setup.h"
#include "game/city/city_scene.h"
#include "game/core/core_setup.h"
#include "game/pets/pets_setup.h"
#include "game/save/save_setup.h"
#include "game/ui/hud_builder.h"
#include "game/world/climb_loop.h"
#include "game/world/rebirth_setup.h"

namespace skyhop {

// The subsystems the game starts with, each added by its own AddX. Their order
// does not matter: every extension builds before any of them links.
game::CityOptions GameCityOptions() {
  game::CityOptions city;
  game::AddCore(city);
  game::AddAdService(city);
  game::AddHud(city);
  game::AddSaveSystem(city);
  game::AddClimbLoop(city);
  game::AddOffers(city);
  game::AddPets(city);
  game::AddRebirth(city);
  return city;
}

void SetUpGame(sky::World& world, const Options& options) {
  (void)options;
  game::RegisterCityScenes(world, GameCityOptions());
  world.LoadScene("City");
}

}  // namespace skyhop
