#include "game/bots/bots_setup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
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

// The four boards stand in a row across the plaza just ahead of the spawn,
// square to the spawn's view, each pair sharing its middle post. Sides are
// measured to the right of the view, seen from the spawn's camera (8 units
// behind the player, pitched 20 degrees down).
//  - A desktop window (16:9): two ground boards left of the player and two
//    right of it, low enough to stand below the tutorial's panel and the
//    offer signs behind them, clear of the tutorial's first ring, of the
//    player's labels and of the HUD's button column; their rows read at
//    about 14 pixels in a 1280 x 720 window.
//  - A phone held upright: the narrow view shows the middle pair, hung on
//    the posts above head height (the player walks under them) between the
//    horizon and the player's labels, rows at about 17 pixels in 720 x 1280;
//    the outer two stand a step further out on each side, whole when the
//    player turns to them.
struct Slot {
  LeaderboardType type;
  float side, ahead;
  bool leftPost, rightPost;
};
constexpr Slot kDesktopSlots[] = {{LeaderboardType::Wins, -8.25f, 1.9f, true, true},
                                  {LeaderboardType::Jumps, -4.65f, 1.9f, true, false},
                                  {LeaderboardType::Height, 3.05f, 1.9f, true, true},
                                  {LeaderboardType::Rebirth, 6.65f, 1.9f, true, false}};
constexpr float kDesktopScale = 0.0054f, kDesktopFaceBottom = 0.12f;
constexpr Slot kPhoneSlots[] = {{LeaderboardType::Wins, -4.9f, 2.8f, true, true},
                                {LeaderboardType::Jumps, -1.78f, 2.8f, true, true},
                                {LeaderboardType::Height, 0.74f, 2.8f, true, false},
                                {LeaderboardType::Rebirth, 4.8f, 2.8f, true, true}};
constexpr float kPhoneScale = 0.0036f, kPhoneFaceBottom = 2.6f;

}  // namespace

std::vector<BoardPlace> DefaultBoardPlaces(const CityScene& s, bool phone) {
  const Vec3 spawn = s.spawnPosition;
  const float yawRad = s.spawnYaw * sky::kDeg2Rad;
  const Vec3 ahead(std::sin(yawRad), 0, std::cos(yawRad));
  const Vec3 side(ahead.z, 0, -ahead.x);
  const float k = std::min(1.0f, std::min(s.plazaSize.x, s.plazaSize.y) / 44);  // a smaller plaza draws them in
  std::vector<BoardPlace> out;
  for (const Slot& slot : phone ? kPhoneSlots : kDesktopSlots) {
    BoardPlace p{slot.type, {}};
    p.stand.at = spawn + ahead * (slot.ahead * k) + side * (slot.side * k);
    p.stand.at.y = 0;
    p.stand.yaw = s.spawnYaw + 180;  // square to the spawn's view, so neighbours share a post
    p.stand.scale = phone ? kPhoneScale : kDesktopScale;
    p.stand.faceBottom = phone ? kPhoneFaceBottom : kDesktopFaceBottom;
    p.stand.leftPost = slot.leftPost;
    p.stand.rightPost = slot.rightPost;
    out.push_back(p);
  }
  return out;
}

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
  for (const BoardPlace& p : DefaultBoardPlaces(b.scene, sky::Input::isPhone())) {
    LeaderboardController& board = BuildLeaderboard(w, &boards, p.type, p.stand);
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
