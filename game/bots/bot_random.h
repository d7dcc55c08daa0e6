#pragma once
// The bots' own random source (names, dress, pets, decisions, the boards'
// first delay): the run's "bots" stream (sky::RandomStream), seeded from the
// run's seed and that name when a world first asks, so the bots repeat with
// the seed, and drawing for them never shifts what the rest of the game draws
// (nor depends on where the bots sit among the subsystems).
// The same kinds of draws as sky::Random: uniform, both ends included.
#include "engine/core/random.h"
#include "engine/core/world.h"

namespace game {

class BotRandom : public sky::WorldSystem {
 public:
  explicit BotRandom(sky::World& world);
  static BotRandom& Of(sky::World& world) { return world.System<BotRandom>(); }

  int Int(int min, int max) { return rng_.Int(min, max); }
  float Value() { return rng_.Value(); }
  float Real(float min, float max) { return rng_.Real(min, max); }

 private:
  sky::RandomStream rng_;
};

}  // namespace game
