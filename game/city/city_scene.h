#pragma once
// The city scene: builds the world from a layout file, with the player's
// character, the camera rig, the game state, the input manager and the
// on-screen controls, and registers it with the world as a scene.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/city/city_layout.h"
#include "game/core/camera_controller.h"
#include "game/core/game_manager.h"
#include "game/core/player_controller.h"
#include "game/core/player_input_manager.h"

namespace game {

// What a built city hands to the subsystems that wire themselves into it.
struct CityScene {
  sky::GameObject* player = nullptr;
  PlayerController* playerController = nullptr;
  sky::GameObject* partsParent = nullptr;  // Player/Characters/Parts (outfit categories)
  sky::GameObject* pets = nullptr;         // Player/Pets
  sky::GameObject* cameraObject = nullptr;
  CameraController* camera = nullptr;
  GameManager* gameManager = nullptr;
  PlayerInputManager* input = nullptr;
  sky::GameObject* restorePoint = nullptr;
  sky::GameObject* controlsCanvas = nullptr;
  std::vector<sky::GameObject*> skyscrapers;  // tagged "Skyscraper", lowest first
  sky::GameObject* bonusPlanes = nullptr;     // BonusPlanes/<group>/<plane>
  std::vector<sky::GameObject*> groundPlanes, ledgePlanes;
  sky::GameObject* zones = nullptr;           // Zones/<name>: empty markers with BoxCollider bounds
  sky::GameObject* sun = nullptr;
};

struct CityOptions {
  // Layout files; empty: the shipped assets/city/city.json and test_city.json.
  std::string layoutPath;
  std::string testLayoutPath;
  // Called after the city is built, in order, with the new scene: later
  // subsystems add their managers and wire them here.
  std::vector<std::function<void(sky::World&, CityScene&)>> extensions;
};

// Layers of the city: walkable surfaces on Ground (the character's ground
// mask), building walls on Obstacle; the camera is stopped by both.
sky::LayerMask CityGroundMask();
sky::LayerMask CityCameraObstacles();

// Builds the city into `world` (call inside a scene builder).
CityScene BuildCity(sky::World& world, const CityLayout& layout);

// Registers the scenes "City" (the game) and "TestCity" (the tiny city of the tests).
void RegisterCityScenes(sky::World& world, const CityOptions& options = {});

// The path of a shipped layout file ("city.json", "test_city.json").
std::string CityLayoutPath(const std::string& file);

}  // namespace game
