#pragma once
#include "app/options.h"
#include "engine/core/world.h"

namespace skyhop {

// Registers the game's scenes and subsystems with the world and loads the city.
void SetUpGame(sky::World& world, const Options& options);

}  // namespace skyhop
