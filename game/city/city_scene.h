#pragma once
// The city scene: builds the world from a layout file — ground, plaza,
// towers with their balconies and waypoints, props, bonus planes, the sun and
// sky — with the city's own stage for the core gameplay (the player's
// character, the camera rig, GameManager, the input manager and the on-screen
// controls), then runs the subsystems' extensions in their two phases
// (game/core/city_extension.h), and registers it with the world as a scene.
#include <string>

#include "engine/core/world.h"
#include "game/city/city_layout.h"
#include "game/core/camera_controller.h"
#include "game/core/city_extension.h"
#include "game/core/game_manager.h"
#include "game/core/player_controller.h"
#include "game/core/player_input_manager.h"

namespace game {

// Layers of the city: walkable surfaces on Ground (the character's ground
// mask), building walls on Obstacle; the camera is stopped by both.
sky::LayerMask CityGroundMask();
sky::LayerMask CityCameraObstacles();

// Builds the city's stage into `world` (call inside a scene builder); no extensions.
CityScene BuildCity(sky::World& world, const CityLayout& layout);

// Builds the stage, then runs every extension's build phase, then every link phase.
CityScene BuildCity(sky::World& world, const CityLayout& layout, const std::vector<CityExtension>& extensions);

// Registers the scenes "City" (the game) and "TestCity" (the tiny city of the
// tests), and the extensions' state-dump keys with the world.
void RegisterCityScenes(sky::World& world, const CityOptions& options = {});

// The path of a shipped layout file ("city.json", "test_city.json").
std::string CityLayoutPath(const std::string& file);

}  // namespace game
