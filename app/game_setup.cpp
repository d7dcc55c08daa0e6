#include "app/game_setup.h"

#include "game/ads/ad_service_setup.h"
#include "game/ads/offers_setup.h"
#include "game/analytics/analytics_setup.h"
#include "game/analytics/app_metrica_activator.h"
#include "game/bots/bots_setup.h"
#include "game/city/city_scene.h"
#include "game/core/core_setup.h"
#include "game/environment/environment_setup.h"
#include "game/pets/pets_setup.h"
#include "game/save/save_setup.h"
#include "game/shop/shops_setup.h"
#include "game/tutorial/tutorial_setup.h"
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
  game::AddAnalytics(city);
  game::AddEnvironment(city);
  game::AddTutorial(city);
  game::AddBots(city);
  game::AddShops(city);
  return city;
}

void SetUpGame(sky::World& world, const Options& options) {
  (void)options;
  game::AppMetricaActivator::Activate();  // once per application start, before the first scene
  game::RegisterCityScenes(world, GameCityOptions());
  world.LoadScene("City");
}

}  // namespace skyhop
