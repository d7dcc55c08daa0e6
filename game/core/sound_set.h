#pragma once
// The game's sound set, generated (no recorded assets) and registered with the
// engine's sound bank:
//   "Jump", "Land", "Footstep1", "Footstep2", "Footstep3" (the character),
//   "HeightBonus", "JumpBonus", "WinBonus", "RebirthBonus" (the pickups, played
//   by name through AudioManager), "CounterBonus" (the HUD counter's pulse),
//   "MessagePop" (a bonus message popping in), "ButtonClick" and "Music".
// Effects are mono, the music stereo (see music.h).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace game {

// The music source's volume in the default mix (the music slider scales its
// group on top). With it the music carries and the effects punctuate it, and
// the loudest moment the game makes (a pickup with its HUD sounds during a
// landing and a jump, music and effects sliders at full) peaks below −1 dBFS
// before the limiter.
constexpr float kMusicSourceVolume = 0.6f;

// Registers every recipe with sky::SoundBank (once; later calls do nothing).
void RegisterSoundSet();
// Every name above, in that order.
const std::vector<std::string_view>& SoundSetNames();
// The named clip from the bank, registering the set first; nullptr for an unknown name.
std::shared_ptr<sky::AudioClip> GameSound(std::string_view name);

}  // namespace game
