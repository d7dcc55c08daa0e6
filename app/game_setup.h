#pragma once
#include "app/options.h"
#include "engine/core/world.h"
#include "game/core/city_extension.h"

namespace skyhop {

// Every subsystem of the game, as city extensions.
game::CityOptions GameCityOptions();

// Registers the game's scenes and subsystems with the world and loads the city.
void SetUpGame(sky::World& world, const Options& options);

}  // namespace skyhop
