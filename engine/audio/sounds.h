#pragma once
// The game's sound set, generated on first use (no recorded assets):
//   "Jump", "Land", "Footstep1", "Footstep2", "Footstep3", "HeightBonus",
//   "JumpBonus", "WinBonus", "RebirthBonus", "ButtonClick" and "Music"
// (a calm loop of eight bars that joins seamlessly end to start).
// Effects peak at or below −1 dBFS, the music at −10 dBFS.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace sky {

namespace Sounds {
// The clip of that name, made once and shared; nullptr for an unknown name.
std::shared_ptr<AudioClip> Get(std::string_view name);
// Every name above, in that order.
const std::vector<std::string_view>& Names();
// Makes every clip now (start-up), so the first play never waits.
void GenerateAll();
// A freshly generated copy (benchmarks, the export tool); nullptr for an unknown name.
std::shared_ptr<AudioClip> Generate(std::string_view name);
}  // namespace Sounds

}  // namespace sky
