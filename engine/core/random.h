#pragma once
// Random numbers that a seed reproduces. Same sequence on every platform (no
// std distributions, whose output differs between standard libraries).
//
// Each consumer draws from its own stream: a world's RandomStreams hands out
// one RandomStream per name ("spawners", "animation", "audio", ...), each
// seeded from the run's seed and its name alone. Drawing from one stream never
// moves another, so what the player does (a footstep's variant, an idle
// switch) cannot shift where the world puts its bonuses. `Random` is the
// process-wide stream for code with no world at hand (tools, tween shakes).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace sky {

// One sequence (xoshiro256**). Draws are uniform, both ends included.
class RandomStream {
 public:
  // The stream `name` of a run seeded with `runSeed`; the empty name is the
  // run's main sequence (the one `Random` draws from).
  explicit RandomStream(std::uint64_t runSeed = 0x5eed, std::string_view name = {});

  int Int(int min, int max);         // [min, max], arguments in either order
  float Real(float min, float max);  // [min, max]
  float Value();                     // [0, 1]
  Vec3 InsideUnitSphere();           // uniformly inside the unit sphere
  Vec2 InsideUnitCircle();
  std::uint64_t Bits();

 private:
  std::uint64_t s_[4] = {};
};

// A world's streams by consumer name. The run's seed is read from
// Random::seed() when the world first asks for its streams (the app seeds
// before it builds the world), so two worlds of one seed draw alike.
class RandomStreams : public WorldSystem {
 public:
  explicit RandomStreams(World& world);
  static RandomStream& Of(World& world, std::string_view name) { return world.System<RandomStreams>().Get(name); }

  RandomStream& Get(std::string_view name);
  std::uint64_t runSeed() const { return seed_; }

 private:
  std::uint64_t seed_;
  std::map<std::string, RandomStream, std::less<>> streams_;
};

class Random {
 public:
  // Seeds the process-wide stream; worlds made afterwards seed their streams from it.
  static void Seed(std::uint64_t seed);
  static std::uint64_t seed();

  // Uniform over [min, max], both included (arguments in either order).
  static int Int(int min, int max);
  // Uniform over [min, max].
  static float Real(float min, float max);
  // Uniform over [0, 1].
  static float Value();
  // A point inside the unit sphere / circle, uniformly.
  static Vec3 InsideUnitSphere();
  static Vec2 InsideUnitCircle();
  static std::uint64_t Bits();
};

}  // namespace sky
