#pragma once
// The bots' own random source (names, dress, pets, decisions, the boards'
// first delay). Seeded from the run's seed when a world first asks, so the
// bots repeat with the seed, and drawing for them never shifts what the rest
// of the game draws (nor depends on where the bots sit among the subsystems).
// The same kinds of draws as sky::Random: uniform, both ends included.
#include <cstdint>

#include "engine/core/world.h"

namespace game {

class BotRandom : public sky::WorldSystem {
 public:
  explicit BotRandom(sky::World& world);
  static BotRandom& Of(sky::World& world) { return world.System<BotRandom>(); }

  int Int(int min, int max);
  float Value();
  float Real(float min, float max) { return min + (max - min) * Value(); }

 private:
  std::uint64_t Next();
  std::uint64_t s_[4] = {};
};

}  // namespace game
