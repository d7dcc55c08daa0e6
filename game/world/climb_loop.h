#pragma once
// The climb loop in the city: height bonus spawner over the ground and ledge
// planes, hand-placed and rebirth-spawned jump bonuses, a win zone on every
// skyscraper roof (`winValue` 1 on the lowest, one more per taller tower), the
// ground point winners are sent to, the keep-height question, and the pickup
// icons that fly to the HUD counters.
//
//   game::CityOptions city;
//   game::AddClimbLoop(city);
//   game::RegisterCityScenes(world, city);
#include <vector>

#include "engine/core/json.h"
#include "engine/core/world.h"
#include "game/core/city_extension.h"

namespace sky {
class StateDump;
}

namespace game {

class HeightBonusSpawnManager;
class JumpBonusSpawnManager;
class WinController;
class BonusAnimationUI;
struct Hud;

struct ClimbLoop {
  HeightBonusSpawnManager* heightSpawner = nullptr;
  JumpBonusSpawnManager* jumpSpawner = nullptr;
  std::vector<WinController*> winZones;  // lowest roof first
  sky::GameObject* teleportPoint = nullptr;
  sky::GameObject* heightBonusParent = nullptr;  // hand-placed height bonuses
  sky::GameObject* jumpBonusParent = nullptr;    // hand-placed jump bonuses
  sky::GameObject* canvas = nullptr;             // "ClimbCanvas": the question panel
  sky::GameObject* confirmationOverlay = nullptr;
  sky::GameObject* heightBonusTemplate = nullptr;
  sky::GameObject* jumpBonusTemplate = nullptr;
  BonusAnimationUI* heightIconTemplate = nullptr;
  BonusAnimationUI* jumpIconTemplate = nullptr;
  BonusAnimationUI* winIconTemplate = nullptr;
};

// Builds the climb loop into a built city; `section` is the city data's
// "climb" section (the hand-placed bonuses, the height bonus spawner's settings).
ClimbLoop BuildClimbLoop(sky::World& world, CityScene& scene, const sky::Json& section);

// The city's values for the height bonus spawner, from the climb section's
// "heightBonusSpawner" object: `maxHeightBonuses`, `spawnTimeMin`,
// `spawnTimeMax` (each optional; missing or malformed keys keep the defaults).
void ApplyHeightBonusSettings(HeightBonusSpawnManager& spawner, const sky::Json& section);

// Aims the loop at the HUD (absent: the win animation plays on the question's
// canvas and the icons fly to the top of the screen) and tells the save
// manager where the hand-placed bonuses are.
void LinkClimbLoop(ClimbLoop& loop, sky::World& world, const Hud* hud);

// The climb loop as a city extension (provides `ClimbLoop`); state-dump key "world".
void AddClimbLoop(CityOptions& options);

// The "world" key of the state dump: bonuses, win zones, the question.
void RegisterWorldStateDump(sky::StateDump& dump);

}  // namespace game
