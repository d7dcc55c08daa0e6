// Where a windowed start's memory and time go: each run is a fresh child
// process (peak RSS is per process), which opens the context, creates the
// renderer, builds the city and draws the first frame, recording resident and
// peak memory after each step. Windowed runs need a display (DISPLAY, e.g. a
// virtual X server); without one they fall back to an offscreen context.
//
//   build/relwithdebinfo/bench/render_bench --benchmark_filter=Memory
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/render/city_scene.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

namespace sky::bench {
namespace {

// VmRSS and VmHWM (peak) of this process, in MB.
void ReadRss(double& rss, double& peak) {
  std::ifstream in("/proc/self/status");
  std::string line;
  rss = peak = 0;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::atof(line.c_str() + 6) / 1024.0;
    if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024.0;
  }
}

struct Sample {
  double contextMb = 0, rendererMb = 0, sceneMb = 0, frameMb = 0, peakMb = 0;
  double contextMs = 0, rendererMs = 0, frameMs = 0;
  int windowed = 0;
  int ok = 0;
};

Sample ChildRun(bool windowed, int shadowMapSize) {
  Sample s;
  double peak = 0;
  auto t0 = std::chrono::steady_clock::now();
  auto ms = [&t0] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(); };
  WindowOptions o;
  o.offscreen = !windowed;
  o.fallbackToOffscreen = true;
  o.vsync = false;
  auto window = std::move(Window::Create(o).value);
  if (!window) return s;
  s.windowed = window->offscreen() ? 0 : 1;
  s.contextMs = ms();
  ReadRss(s.contextMb, peak);
  RendererOptions ro;
  ro.shadowMapSize = shadowMapSize;
  auto renderer = std::move(Renderer::Create(*window, ro).value);
  if (!renderer) return s;
  s.rendererMs = ms();
  ReadRss(s.rendererMb, peak);
  World world;
  BuildCity(world);
  world.Frame(1.0f / 60);
  ReadRss(s.sceneMb, peak);
  renderer->Render(world);
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (window->offscreen()) {
    renderer->ReadPixels(px, w, h);  // waits for the frame
  } else {
    window->Present();
  }
  s.frameMs = ms();
  for (int i = 0; i < 5; ++i) {  // a few more frames: steady state
    world.Frame(1.0f / 60);
    renderer->Render(world);
    window->Present();
  }
  ReadRss(s.frameMb, s.peakMb);
  s.ok = 1;
  return s;
}

void RunForked(benchmark::State& state, bool windowed) {
  const int shadowMapSize = static_cast<int>(state.range(0));
  if (windowed && !std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY (start a virtual X server)");
    return;
  }
  Sample total;
  int runs = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      Sample s = ChildRun(windowed, shadowMapSize);
      ssize_t n = write(fds[1], &s, sizeof s);
      (void)n;
      _exit(0);
    }
    close(fds[1]);
    Sample s;
    ssize_t got = read(fds[0], &s, sizeof s);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof s) || !s.ok) {
      state.SkipWithError("the child could not draw a frame");
      return;
    }
    state.SetIterationTime(s.frameMs / 1000.0);
    total.contextMb += s.contextMb;
    total.rendererMb += s.rendererMb;
    total.sceneMb += s.sceneMb;
    total.frameMb += s.frameMb;
    total.peakMb += s.peakMb;
    total.contextMs += s.contextMs;
    total.rendererMs += s.rendererMs;
    total.windowed = s.windowed;
    ++runs;
  }
  if (!runs) return;
  state.counters["windowed"] = total.windowed;
  state.counters["ctx_mb"] = total.contextMb / runs;
  state.counters["renderer_mb"] = total.rendererMb / runs;
  state.counters["scene_mb"] = total.sceneMb / runs;
  state.counters["frames_mb"] = total.frameMb / runs;
  state.counters["peak_mb"] = total.peakMb / runs;
  state.counters["ctx_ms"] = total.contextMs / runs;
  state.counters["renderer_ms"] = total.rendererMs / runs;
}

// Argument: the shadow map size (-1: the renderer's choice). Time is the
// first frame on screen after start; counters: resident MB after
// the context, the renderer, the scene and six frames, and the process's peak.
void BM_MemoryWindowed(benchmark::State& state) { RunForked(state, true); }
void BM_MemoryOffscreen(benchmark::State& state) { RunForked(state, false); }
BENCHMARK(BM_MemoryWindowed)->Arg(-1)->Arg(2048)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemoryOffscreen)->Arg(-1)->Arg(2048)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sky::bench
