// One headless game frame of the city: every component's frame step, the
// physics of the character, the camera rig and the animation.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/city/city_scene.h"
#include "game/core/core_setup.h"

namespace {

void BM_CityFrame(benchmark::State& state) {
  sky::Log::ClearSinks();
  sky::Random::Seed(1);
  sky::World world;
  world.MakeCurrent();
  game::CityOptions options;
  game::AddCore(options);  // the player's controller
  game::RegisterCityScenes(world, options);
  world.LoadScene("City");
  world.Frames(30, 1.0f / 60);
  auto* player = game::PlayerController::Instance();
  int frame = 0;
  for (auto _ : state) {
    // Walk in circles and jump now and then, so the mover and the animation work.
    player->Move({std::sin(frame * 0.02f), std::cos(frame * 0.02f)});
    if (frame % 120 == 0) player->Jump();
    world.Frame(1.0f / 60);
    ++frame;
  }
  state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
