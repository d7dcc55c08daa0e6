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

#include "engine/audio/audio_internal.h"

namespace {

// One device buffer (1024 stereo frames, about 21 ms of sound) with 16 sounds playing.
void BM_Mix16Voices(benchmark::State& state) {
  sky::Audio::StopAll();
  auto clip = sky::Sounds::Get("Music");
  auto link = std::make_shared<sky::detail::AudioSourceLink>();
  link->loop = true;
  link->pitch = 1.1f;
  for (int i = 0; i < 16; ++i) sky::detail::StartVoice({clip, link, 0.05f, false});
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    sky::Audio::MixForTesting(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  sky::Audio::StopAll();
}
BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
