#include "engine/core/random.h"

#include <utility>

namespace sky {
namespace {

struct State {
  std::uint64_t seed = 0x5eed;
  std::uint64_t s[4] = {};
};

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

State& St() {
  static State st = [] {
    State s;
    std::uint64_t x = s.seed;
    for (auto& w : s.s) w = SplitMix(x);
    return s;
  }();
  return st;
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// xoshiro256**
std::uint64_t Next() {
  auto& s = St().s;
  std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  auto& st = St();
  st.seed = seed;
  std::uint64_t x = seed;
  for (auto& w : st.s) w = SplitMix(x);
}

std::uint64_t Random::seed() { return St().seed; }
std::uint64_t Random::Bits() { return Next(); }

int Random::Int(int min, int max) {
  if (min > max) std::swap(min, max);
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
  // Rejection sampling keeps the draw exactly uniform.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do {
    r = Next();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::Value() {
  // 24 random bits over [0, 1], both ends reachable.
  return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Real(float min, float max) { return min + (max - min) * Value(); }

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    Vec3 p(Real(-1, 1), Real(-1, 1), Real(-1, 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    Vec2 p(Real(-1, 1), Real(-1, 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace sky
