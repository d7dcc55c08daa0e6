#pragma once
// The one random source every part of the game draws from, so a seed
// reproduces a whole run. Same sequence on every platform (no std
// distributions, whose output differs between standard libraries).
#include <cstdint>

#include "engine/core/math.h"

namespace sky {

class Random {
 public:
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
