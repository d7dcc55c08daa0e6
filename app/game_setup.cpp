#include "app/game_setup.h"

#include "game/ads/ad_service_setup.h"
#include "game/city/city_scene.h"
#include "game/city/save_wiring.h"
#include "game/core/core_state_dump.h"
#include "game/world/climb_loop.h"

namespace skyhop {

void SetUpGame(sky::World& world, const Options& options) {
  (void)options;
  game::RegisterCoreStateDump();
  game::CreateAdService(world);
  game::CityOptions city;
  game::AddClimbLoop(city);
  game::AddSaveSystem(city);  // last: it points at what the others built
  game::RegisterCityScenes(world, city);
  world.LoadScene("City");
}

}  // namespace skyhop
