// The headless game frame (the whole game, as the app starts it) with 1, 4 and 16 copies of the city's static
// scenery (buildings, ledges, ground, props: objects with only renderers and
// colliders), the copies set side by side away from the player. Nothing in the
// copies moves, so the frame should cost the same with any number of them.
// Target: the 16-copy frame at most 2x the 1-copy frame ("vs_1_copy").
#include <benchmark/benchmark.h>

#include <ctime>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "game/city/city_scene.h"
#include "game/core/player_controller.h"

namespace {

// True when the hierarchy holds nothing but renderers and non-mover colliders.
bool IsScenery(const sky::GameObject& go) {
  for (auto& c : go.components()) {
    if (dynamic_cast<sky::CharacterController*>(c.get())) return false;
    if (!dynamic_cast<sky::MeshRenderer*>(c.get()) && !dynamic_cast<sky::Collider*>(c.get())) return false;
  }
  for (sky::Transform* child : go.transform().children())
    if (!IsScenery(child->gameObject())) return false;
  return !go.transform().children().empty() || !go.components().empty();
}

// The largest scenery hierarchies in and under `go` (a building's body and
// ledges, say, without the sign hung on it).
void CollectScenery(sky::GameObject& go, std::vector<sky::GameObject*>& out) {
  if (IsScenery(go)) {
    out.push_back(&go);
    return;
  }
  for (sky::Transform* child : go.transform().children()) CollectScenery(child->gameObject(), out);
}

// This thread's processor time in microseconds: the machine may be busy with
// other work, and a frame's cost is what it takes of the processor.
double CpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

double g_oneCopyMicros = 0;

// The save and the settings go to a fresh folder, never the player's.
void UseScratchDataFolder() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "skyhop-bench-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
  }();
  sky::Files::SetPersistentDataPath(dir);
  sky::Files::SetConfigPath(dir);
}

void BM_CityFrameCopies(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  sky::Log::ClearSinks();
  UseScratchDataFolder();
  sky::Random::Seed(1);
  sky::World world;
  world.MakeCurrent();
  game::RegisterCityScenes(world, skyhop::GameCityOptions());
  world.LoadScene("City");
  std::vector<sky::GameObject*> scenery;
  for (sky::GameObject* root : world.RootObjects()) CollectScenery(*root, scenery);
  for (int c = 1; c < copies; ++c) {
    const sky::Vec3 offset(1000.0f * static_cast<float>(c), 0, 0);
    for (sky::GameObject* root : scenery)
      world.Instantiate(*root, root->transform().position() + offset, root->transform().rotation());
  }
  world.Frames(30, 1.0f / 60);
  auto* player = game::PlayerController::Instance();
  int frame = 0;
  const double start = CpuMicros();
  for (auto _ : state) {
    player->Move({std::sin(frame * 0.02f), std::cos(frame * 0.02f)});
    if (frame % 120 == 0) player->Jump();
    world.Frame(1.0f / 60);
    ++frame;
  }
  const double micros =
      (CpuMicros() - start) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  if (copies == 1) g_oneCopyMicros = micros;
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.counters["colliders"] = static_cast<double>(world.System<sky::PhysicsWorld>().colliderCount());
  if (copies > 1 && g_oneCopyMicros > 0) state.counters["vs_1_copy"] = micros / g_oneCopyMicros;
  state.SetLabel(copies == 16 ? "target: vs_1_copy <= 2" : "");
}
BENCHMARK(BM_CityFrameCopies)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
