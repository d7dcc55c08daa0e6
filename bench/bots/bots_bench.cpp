// Bots and leaderboards: a headless frame of the city with 10 and 50 bots
// climbing, one bot's frame on a small stage, a board's refresh among 50 bots,
// the city's first frame with and without the bots, and the navigation mesh's
// background build.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "game/bots/bot_behavior.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_spawn_manager.h"
#include "game/bots/bot_template.h"
#include "game/bots/bots_setup.h"
#include "game/bots/leaderboard.h"
#include "game/city/city_scene.h"
#include "game/core/core_setup.h"
#include "game/core/game_layers.h"
#include "game/core/player_controller.h"
#include "game/ui/hud_builder.h"
#include "game/world/climb_loop.h"

namespace {

constexpr float kStep = 1.0f / 60;

game::CityOptions Options(bool withBots, game::Bots* out) {
  game::CityOptions o;
  game::AddCore(o);
  game::AddHud(o);
  game::AddClimbLoop(o);
  if (withBots) {
    game::AddBots(o);
    o.extensions.push_back({.name = "bench", .link = [out](game::CityBuild& b) { *out = *b.Find<game::Bots>(); }});
  }
  return o;
}

// The city with `n` bots that have been climbing for a minute.
struct CityWithBots {
  sky::World world;
  game::Bots bots;
  explicit CityWithBots(int n) {
    sky::Log::ClearSinks();
    sky::Random::Seed(1);
    world.MakeCurrent();
    game::RegisterCityScenes(world, Options(true, &bots));
    world.LoadScene("City");
    world.Frames(90, kStep);  // the mesh is in after 1 s
    bots.spawner->maxBots = n;
    bots.spawner->minSpawnInterval = bots.spawner->maxSpawnInterval = 1e6f;
    while (bots.spawner->currentBots < n) bots.spawner->SpawnBot();
    world.Frames(60 * 60, kStep);
  }
};

void BM_CityFrameWithBots(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CityWithBots city(n);
  auto* player = game::PlayerController::Instance();
  int frame = 0;
  for (auto _ : state) {
    player->Move({std::sin(frame * 0.02f), std::cos(frame * 0.02f)});
    city.world.Frame(kStep);
    ++frame;
  }
  int climbing = 0;
  for (auto* b : city.world.FindObjectsOfType<game::BotBehavior>()) climbing += b->currentState == game::BotState::Climbing;
  state.counters["bots"] = static_cast<double>(city.world.FindObjectsOfType<game::BotController>().size());
  state.counters["climbing"] = climbing;
}
BENCHMARK(BM_CityFrameWithBots)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// One bot (behaviour, mover, animation, labels) on a ground slab by a tower:
// the frame is the bot's.
void BM_BotFrame(benchmark::State& state) {
  sky::Log::ClearSinks();
  sky::Random::Seed(2);
  sky::World world;
  world.MakeCurrent();
  auto& ground = world.CreateObject("Ground");
  ground.SetLayer(game::Layers::Ground);
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<sky::BoxCollider>().size = {400, 1, 400};
  auto& tower = world.CreateObject("Tower");
  tower.SetTag("Skyscraper");
  tower.transform().SetPosition({0, 0, 40});
  for (int i = 1; i <= 6; ++i) {
    auto& wp = world.CreateObject("Waypoint", &tower);
    wp.SetTag("Waypoint");
    wp.transform().SetPosition({(i % 2 ? -5.0f : 5.0f), 8.0f * i, 30});
  }
  for (int i = 0; i < 20; ++i) {
    auto& b = world.CreateObject("HeightBonus");
    b.SetTag("HeightBonus");
    b.transform().SetPosition({-40.0f + 4 * i, 1, 10});
  }
  sky::NavMesh::Build(world);
  game::BotTuning tuning;
  sky::GameObject& tmpl = game::BuildBotTemplate(world, tuning);
  sky::GameObject& bot = world.Instantiate(tmpl, sky::Vec3(0, 0.1f, 0), sky::QuatIdentity());
  world.Frames(600, kStep);
  sky::Ref<sky::GameObject> alive = &bot;
  double walked = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    sky::Vec3 before = alive ? bot.transform().position() : sky::Vec3(0);
    world.Frame(kStep);
    if (alive) walked += glm::length(bot.transform().position() - before);
    ++frames;
  }
  state.counters["speed"] = walked / (static_cast<double>(frames) * kStep);  // units/s: it is walking
  state.counters["alive"] = alive ? 1 : 0;
}
// 50 s of the bot's life per run, so it is measured walking, jumping and climbing.
BENCHMARK(BM_BotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LeaderboardRefresh50(benchmark::State& state) {
  CityWithBots city(50);
  game::LeaderboardController* board = city.bots.boards.at(0);
  for (auto _ : state) board->UpdateLeaderboard();
  state.counters["rows"] = static_cast<double>(board->shown().size());
}
BENCHMARK(BM_LeaderboardRefresh50)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Scene load plus the first frame, with and without the bots (wall time).
void BM_FirstFrame(benchmark::State& state) {
  const bool withBots = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    sky::Log::ClearSinks();
    sky::Random::Seed(1);
    auto world = std::make_unique<sky::World>();
    world->MakeCurrent();
    game::Bots bots;
    game::RegisterCityScenes(*world, Options(withBots, &bots));
    state.ResumeTiming();
    world->LoadScene("City");
    world->Frame(kStep);
    state.PauseTiming();
    world.reset();  // a running background build is cancelled and joined here, untimed
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// The city's mesh built in the background as the game does it (2 threads):
// wall time from the scene load to the mesh being usable.
void BM_NavMeshBackgroundBuild(benchmark::State& state) {
  double ms = 0;
  int polygons = 0;
  for (auto _ : state) {
    sky::Log::ClearSinks();
    sky::World world;
    world.MakeCurrent();
    game::Bots bots;
    game::RegisterCityScenes(world, Options(true, &bots));
    bots.navMesh = nullptr;
    world.LoadScene("City");
    while (!sky::NavMesh::available()) world.Frame(kStep);
    ms += sky::NavMesh::lastBuildMilliseconds();
    polygons = sky::NavMesh::polygonCount();
  }
  state.counters["build_ms"] = ms / static_cast<double>(state.iterations());
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBackgroundBuild)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
