#pragma once
// Named clips made on first use: the game registers a recipe for each of its
// sounds (at setup), and whoever needs one asks for it by name. A clip is made
// once and shared; clips are immutable, so one bank serves every world.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace sky {

// Makes a clip's samples; `channels` says how they are laid out (1 or 2,
// interleaved). With `frames` > 0 the clip is deferred (see AudioClip): its
// samples are made when first needed, not when Get hands it out.
struct SoundRecipe {
  int channels = 1;
  std::function<std::vector<float>()> make;
  int frames = 0;
};

namespace SoundBank {
// Adds or replaces the recipe of `name` (a clip already made of the old one is dropped).
void Register(std::string_view name, SoundRecipe recipe);
bool Has(std::string_view name);
// The clip of that name, made once and shared; nullptr for an unknown name.
std::shared_ptr<AudioClip> Get(std::string_view name);
// Every registered name, in the order of registration.
std::vector<std::string> Names();
// Makes every registered clip now (start-up), so the first play never waits.
void GenerateAll();
// A freshly made copy (benchmarks, the export tool); nullptr for an unknown name.
std::shared_ptr<AudioClip> Generate(std::string_view name);
}  // namespace SoundBank

}  // namespace sky
