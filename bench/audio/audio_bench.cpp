#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_internal.h"
#include "engine/audio/sound_bank.h"
#include "game/core/sound_set.h"

namespace {

// Making the whole sound set, as start-up does (target: under 50 ms without the music).
void BM_GenerateEffects(benchmark::State& state) {
  game::RegisterSoundSet();
  for (auto _ : state)
    for (std::string_view name : game::SoundSetNames())
      if (name != "Music") benchmark::DoNotOptimize(sky::SoundBank::Generate(name));
}
BENCHMARK(BM_GenerateEffects)->Unit(benchmark::kMillisecond);

// The music alone (target: under 250 ms; made once, on first use).
void BM_GenerateMusic(benchmark::State& state) {
  game::RegisterSoundSet();
  for (auto _ : state) benchmark::DoNotOptimize(sky::SoundBank::Generate("Music"));
}
BENCHMARK(BM_GenerateMusic)->Unit(benchmark::kMillisecond);

// One device buffer (1024 stereo frames, about 21 ms of sound) with 16 sounds
// playing, the stereo music among them (target: under 1 % of the buffer).
void BM_Mix16Voices(benchmark::State& state) {
  sky::World world;
  sky::detail::WorldVoices& voices = *world.System<sky::AudioSystem>().voices();
  auto clip = game::GameSound("Music");
  auto jump = game::GameSound("Jump");
  auto link = std::make_shared<sky::detail::AudioSourceLink>();
  link->loop = true;
  link->pitch = 1.1f;
  for (int i = 0; i < 16; ++i) voices.Start({i % 2 ? clip : jump, link, 0.05f, false});
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    sky::Audio::MixForTesting(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  voices.StopAll();
}
BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
