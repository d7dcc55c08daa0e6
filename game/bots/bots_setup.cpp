#include "game/bots/bots_setup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "game/bots/bot_spawn_manager.h"
#include "game/bots/bot_template.h"
#include "game/bots/leaderboard.h"

namespace game {
namespace {

using Json = CityBuild::Json;
using sky::Vec2;
using sky::Vec3;

template <class T>
T Read(const Json& section, const char* key, T fallback) {
  if (!section.contains(key)) return fallback;
  const Json& v = section[key];
  if constexpr (std::is_same_v<T, bool>) {
    if (v.is_boolean()) return v.get<bool>();
  } else {
    if (v.is_number()) {
      const double d = v.get<double>();
      if (std::isfinite(d)) return static_cast<T>(d);
    }
  }
  sky::Log::Warning(std::string("Bots: \"") + key + "\" in the city's \"bots\" section is not valid; using the default.");
  return fallback;
}

bool ReadVec3(const Json& v, Vec3& out) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const Json& e : v)
    if (!e.is_number() || !std::isfinite(e.get<double>())) return false;
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  return true;
}

struct BoardPlace {
  LeaderboardType type;
  Vec3 at;
  float yaw;
};

// Four boards in a row 8 units ahead of the spawn, two each side of the view
// down the central street (and of the tutorial's first ring), turned towards
// the spawn: near enough to read from it, low enough to stand below the HUD's
// counters, the offer zones' signs showing between the inner and outer ones,
// clear of the shops on the plaza's sides.
std::vector<BoardPlace> DefaultBoards(const CityScene& s) {
  const Vec3 spawn = s.spawnPosition;
  const float yawRad = s.spawnYaw * sky::kDeg2Rad;
  const Vec3 ahead(std::sin(yawRad), 0, std::cos(yawRad));
  const Vec3 side(ahead.z, 0, -ahead.x);
  const float k = std::min(1.0f, std::min(s.plazaSize.x, s.plazaSize.y) / 44);  // a smaller plaza draws them in
  struct Slot {
    LeaderboardType type;
    float side;
  };
  const Slot slots[] = {{LeaderboardType::Wins, -13.5f}, {LeaderboardType::Jumps, -6.5f},
                        {LeaderboardType::Height, 6.5f}, {LeaderboardType::Rebirth, 13.5f}};
  std::vector<BoardPlace> out;
  for (const Slot& slot : slots) {
    Vec3 at = spawn + ahead * (8 * k) + side * (slot.side * k);
    at.y = 0;
    const Vec3 look = spawn - at;
    out.push_back({slot.type, at, std::atan2(look.x, look.z) * sky::kRad2Deg});
  }
  return out;
}

}  // namespace

Bots BuildBots(CityBuild& b) {
  const Json& section = b.Section("bots");
  sky::World& w = b.world;
  Bots bots;

  // The mesh the bots' avoidance asks: built off the first frame, on a worker thread.
  auto& navObj = w.CreateObject("NavMesh");
  auto& nav = navObj.AddComponent<sky::NavMeshSurface>();
  nav.buildInBackground = true;
  nav.settings.agentRadius = 0.45f;
  nav.settings.threads = Read<int>(section, "navMeshThreads", 2);
  // Taken in at a set time (waiting there if the worker is slower), so runs repeat exactly.
  nav.readyAfter = Read<float>(section, "navMeshReadyAfter", 1.0f);
  bots.navMesh = &nav;

  BotTuning tuning;
  tuning.jumpTriggerDistance2D = Read<float>(section, "jumpTriggerDistance2D", tuning.jumpTriggerDistance2D);
  tuning.moveSpeed = Read<float>(section, "moveSpeed", tuning.moveSpeed);
  tuning.yThreshold = Read<float>(section, "yThreshold", tuning.yThreshold);

  Vec3 spawnAt = b.scene.spawnPosition + Vec3(6, 0.1f, -4);
  if (section.contains("spawnPoint") && !ReadVec3(section["spawnPoint"], spawnAt))
    sky::Log::Warning("Bots: \"spawnPoint\" in the city's \"bots\" section is not [x, y, z]; using the default.");
  auto& point = w.CreateObject("BotSpawnPoint");
  point.transform().SetPosition(spawnAt);
  bots.spawnPoint = &point;

  auto& spawnerObj = w.CreateObject("BotSpawnManager");
  auto& spawner = spawnerObj.AddComponent<BotSpawnManager>();
  // The template (a full wardrobe body with its labels) is made at the first
  // spawn, after the mesh is in, so the first frame does not pay for it.
  spawner.templateBuilder = [tuning](sky::World& world) -> sky::GameObject& { return BuildBotTemplate(world, tuning); };
  spawner.loadPetCatalogue = true;
  spawner.teleportPoint = &point;
  spawner.maxBots = Read<int>(section, "maxBots", spawner.maxBots);
  spawner.minSpawnInterval = Read<float>(section, "minSpawnInterval", spawner.minSpawnInterval);
  spawner.maxSpawnInterval = Read<float>(section, "maxSpawnInterval", spawner.maxSpawnInterval);
  spawner.petChance = Read<float>(section, "petChance", spawner.petChance);
  spawner.waitForNavMesh = true;
  bots.spawner = &spawner;

  auto& boards = w.CreateObject("Leaderboards");
  const float interval = Read<float>(section, "leaderboardInterval", 10.0f);
  for (const BoardPlace& p : DefaultBoards(b.scene)) {
    LeaderboardController& board = BuildLeaderboard(w, &boards, p.type, p.at, p.yaw);
    board.gameManager = b.scene.gameManager;
    board.updateInterval = interval;
    bots.boards.push_back(&board);
  }
  return bots;
}

void AddBots(CityOptions& options) {
  options.extensions.push_back({
      .name = "bots",
      .build = [](CityBuild& b) { b.Provide(BuildBots(b)); },
      .link = {},
      .dump = RegisterBotsStateDump,
  });
}

}  // namespace game
