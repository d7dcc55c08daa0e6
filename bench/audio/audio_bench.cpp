#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/sounds.h"

namespace {

// Making the whole sound set, as start-up does (target: under 50 ms).
void BM_GenerateAllSounds(benchmark::State& state) {
  for (auto _ : state)
    for (std::string_view name : sky::Sounds::Names()) benchmark::DoNotOptimize(sky::Sounds::Generate(name));
}
BENCHMARK(BM_GenerateAllSounds)->Unit(benchmark::kMillisecond);

void BM_GenerateMusic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(sky::Sounds::Generate("Music"));
}
BENCHMARK(BM_GenerateMusic)->Unit(benchmark::kMillisecond);

}  // namespace
