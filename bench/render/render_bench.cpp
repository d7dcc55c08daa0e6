// Renderer figures: draw calls for the 500-building city, CPU time to build a
// frame's draw lists, cold start to the first frame offscreen, and a frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

#include "bench/render/city_scene.h"
#include "engine/platform/window.h"
#include "engine/render/frame_builder.h"
#include "engine/render/components.h"
#include "engine/render/render_quality.h"
#include "engine/render/renderer.h"

namespace sky::bench {
namespace {

std::unique_ptr<Window> Offscreen(int w = 1280, int h = 720) {
  WindowOptions o;
  o.offscreen = true;
  o.width = w;
  o.height = h;
  return std::move(Window::Create(o).value);  // null when there is no context
}

void BM_CityFrame(benchmark::State& state) {
  auto window = Offscreen();
  if (!window) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  auto renderer = std::move(Renderer::Create(*window, RendererOptions{0, 2048}).value);
  World world;
  BuildCity(world);
  world.Frame(1.0f / 60);
  std::vector<std::uint8_t> px;
  int w, h;
  for (auto _ : state) {
    renderer->Render(world);
    renderer->ReadPixels(px, w, h);  // waits for the GPU
  }
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["instances"] = renderer->stats().instances;
  state.counters["shadow_casters"] = renderer->stats().shadowCasters;
  state.counters["build_ms"] = renderer->stats().buildMs;
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// A city frame at each graphics quality (0 low, 1 medium, 2 high), 1280×720,
// with the level's own shadow cascades, anti-aliasing and render scale, timed
// to the GPU's finish (no read-back: the game does not read its frames).
// Counters: draw calls (of which shadow), shadow-map MiB, frames per second.
void BM_QualityFrame(benchmark::State& state) {
  auto window = Offscreen();
  if (!window) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  auto renderer = std::move(Renderer::Create(*window).value);
  World world;
  BuildCity(world);
  const auto quality = static_cast<RenderQuality>(state.range(0));
  RenderSettings::environment(world).quality = quality;
  world.Frame(1.0f / 60);
  std::vector<std::uint8_t> px;
  int w, h;
  for (int i = 0; i < 3; ++i) renderer->Render(world);  // shader pipelines compiled
  renderer->ReadPixels(px, w, h);
  for (auto _ : state) {
    renderer->Render(world);
    renderer->Finish();
  }
  state.SetLabel(RenderQualityName(quality));
  state.counters["shadow_draw_calls"] = renderer->stats().shadowDrawCalls;
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["shadow_mb"] = static_cast<double>(renderer->shadowMapBytes()) / (1024.0 * 1024.0);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QualityFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

void BM_BuildDrawLists(benchmark::State& state) {
  World world;
  BuildCity(world);
  world.Frame(1.0f / 60);
  FrameBuilder builder;
  FramePacket packet;
  Camera* cam = Camera::main();
  for (auto _ : state) {
    builder.Build(world, *cam, 1280, 720, true, packet);
    benchmark::DoNotOptimize(packet.instances.data());
  }
  state.counters["batches"] = static_cast<double>(packet.opaque.size() + packet.shadowCasters.size());
}
BENCHMARK(BM_BuildDrawLists)->Unit(benchmark::kMicrosecond);

// Context, shaders, scene and the first frame read back: what the player waits for.
void BM_ColdStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    auto window = Offscreen();
    if (!window) {
      state.SkipWithError("no OpenGL context");
      return;
    }
    auto renderer = std::move(Renderer::Create(*window).value);
    World world;
    BuildCity(world);
    world.Frame(1.0f / 60);
    renderer->Render(world);
    std::vector<std::uint8_t> px;
    int w, h;
    renderer->ReadPixels(px, w, h);
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sky::bench
