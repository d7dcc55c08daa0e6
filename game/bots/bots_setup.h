#pragma once
// Bots and leaderboards in the city.
//
// Build phase: the navigation mesh (a NavMeshSurface that builds on a worker
// thread after the first frame, so the first frame never waits for it), the
// spawner at the bots' spawn point (it waits for the mesh before the first bot
// and makes the bot template then: the shared character body from the
// wardrobe, three labels above it, four pet slots under "Bot/Pets" filled from
// the pet catalogue), and four leaderboards on the plaza (Wins, Jumps, Height,
// Rebirth), whose rows are made at their first refresh. Everything is placed and tuned from
// the "bots" section of the city data (see docs/bots.md); without one, the
// defaults below apply.
// Link phase: nothing to bind (bots reach the bonuses, the roofs and the
// rebirth station through the scene, by tag and by type).
//
//   game::CityOptions city;
//   game::AddBots(city);   // state-dump keys "bots" and "leaderboards"
#include <vector>

#include "game/bots/bot_template.h"
#include "game/core/city_extension.h"

namespace sky {
class NavMeshSurface;
class StateDump;
}  // namespace sky

namespace game {

class BotSpawnManager;
class LeaderboardController;

struct Bots {
  BotSpawnManager* spawner = nullptr;
  sky::GameObject* spawnPoint = nullptr;
  sky::NavMeshSurface* navMesh = nullptr;
  std::vector<LeaderboardController*> boards;  // Wins, Jumps, Height, Rebirth
};

// Where each board stands: a row just ahead of the spawn, laid out for a
// desktop window or for a phone held upright (docs/bots.md).
struct BoardPlace {
  LeaderboardType type;
  BoardStand stand;
};
std::vector<BoardPlace> DefaultBoardPlaces(const CityScene& scene, bool phone);

// Builds the bots' part of a built city from its "bots" section.
Bots BuildBots(CityBuild& build);

void AddBots(CityOptions& options);

// "bots": per bot its name, position, state, wins, jump count and height, and
// the spawner's counts; "leaderboards": per board its type and shown rows.
void RegisterBotsStateDump(sky::StateDump& dump);

}  // namespace game
