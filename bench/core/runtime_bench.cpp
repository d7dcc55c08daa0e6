/*
 * Times World::Frame under two loads: many components with a trivial Update, and many suspended
 * coroutines. Each benchmark fills a fresh world, runs one untimed frame to keep first-frame work
 * out of the figures, then times frames alone. The inverted rate counters give time per item, so a
 * 50 µs frame over 10,000 components reads as 5 ns.
 */
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

struct Spinner : sky::Component {
  float angle = 0;
  void Update() override { angle += 1.0f; }
};

// Frame dispatch: one Update for each of 10,000 components.
void BM_FrameDispatch10k(benchmark::State& state) {
  sky::World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("o").AddComponent<Spinner>();
  world.Frame(1.0f / 60);
  for (auto _ : state) world.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch10k)->Unit(benchmark::kMicrosecond);

sky::Routine Loop(int* counter) {
  // There is no exit, so the number of live routines stays constant for the whole run.
  for (;;) {
    ++*counter;
    co_await sky::NextFrame{};
  }
}

struct Owner : sky::Component {};

// 1,000 routines resumed every frame.
void BM_Routines1k(benchmark::State& state) {
  sky::World world;
  auto& owner = world.CreateObject("o").AddComponent<Owner>();
  int counter = 0;
  for (int i = 0; i < 1000; ++i) owner.StartCoroutine(Loop(&counter));
  world.Frame(1.0f / 60);
  for (auto _ : state) world.Frame(1.0f / 60);
  state.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Routines1k)->Unit(benchmark::kMicrosecond);

}  // namespace
