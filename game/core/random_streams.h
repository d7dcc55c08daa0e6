#pragma once
// The game's random streams, one per consumer (sky::RandomStreams): the world
// draws its layout from `kSpawners` only, so nothing the player does (walking
// plays footsteps, standing still switches idles) moves where bonuses appear.
#include <string_view>

#include "engine/core/random.h"

namespace game {

inline constexpr std::string_view kSpawnersStream = "spawners";    // bonus positions, worths, spawn times
inline constexpr std::string_view kAnimationStream = "animation";  // idle switches
inline constexpr std::string_view kAudioStream = "audio";          // footstep variants
inline constexpr std::string_view kEffectsStream = "effects";      // UI particles, the egg's stars
inline constexpr std::string_view kPetsStream = "pets";            // what an egg hatches
inline constexpr std::string_view kWheelStream = "wheel";          // the luck wheel's sector and spins
inline constexpr std::string_view kBotsStream = "bots";            // everything the bots decide

inline sky::RandomStream& RandomFor(sky::World& world, std::string_view stream) {
  return sky::RandomStreams::Of(world, stream);
}

}  // namespace game
