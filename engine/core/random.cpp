/*
 * Turns a 64-bit seed into a repeatable sequence. The constructor expands the seed, mixed with the
 * hash of a stream's name, into four state words, and the typed draws all come down to Bits(),
 * which advances them. A result therefore depends on how many draws came before it on that stream.
 * The process-wide functions share one static stream without a lock.
 */
#include "engine/core/random.h"

#include <utility>

namespace sky {
namespace {

// Advances x by reference, so repeated calls give different words. Even seed 0 fills the state
// with more than zeros, which xoshiro needs because an all-zero state stays zero.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// FNV-1a: a stream's name folded into its seed, the same on every platform.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// k must lie in 1 to 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Global {
  std::uint64_t seed = 0x5eed;
  RandomStream stream{0x5eed};
};

Global& G() {
  static Global g;
  return g;
}

}  // namespace

RandomStream::RandomStream(std::uint64_t runSeed, std::string_view name) {
  std::uint64_t x = name.empty() ? runSeed : runSeed ^ NameHash(name);
  for (auto& w : s_) w = SplitMix(x);
}

// xoshiro256**
std::uint64_t RandomStream::Bits() {
  std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int RandomStream::Int(int min, int max) {
  if (min > max) std::swap(min, max);
  // Widened before subtracting, so the full int range gives 2^32 rather than overflowing. Int(1,
  // 6) has span 6, and a draw with remainder 4 returns 5.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
  // Rejection sampling keeps the draw exactly uniform.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do {
    r = Bits();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float RandomStream::Value() {
  // 24 random bits over [0, 1], both ends reachable.
  return static_cast<float>(Bits() >> 40) / static_cast<float>((1u << 24) - 1);
}

float RandomStream::Real(float min, float max) { return min + (max - min) * Value(); }

Vec3 RandomStream::InsideUnitSphere() {
  for (;;) {
    Vec3 p(Real(-1, 1), Real(-1, 1), Real(-1, 1));
    // Points of the cube outside the sphere are thrown away, so one call may use three, six or
    // more draws.
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 RandomStream::InsideUnitCircle() {
  for (;;) {
    Vec2 p(Real(-1, 1), Real(-1, 1));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

RandomStreams::RandomStreams(World&) : seed_(Random::seed()) {}

RandomStream& RandomStreams::Get(std::string_view name) {
  auto it = streams_.find(name);
  // Map nodes do not move, so a returned reference survives the adding of other streams.
  if (it == streams_.end()) it = streams_.emplace(std::string(name), RandomStream(seed_, name)).first;
  return it->second;
}

void Random::Seed(std::uint64_t seed) {
  G().seed = seed;
  G().stream = RandomStream(seed);
}

std::uint64_t Random::seed() { return G().seed; }
std::uint64_t Random::Bits() { return G().stream.Bits(); }
int Random::Int(int min, int max) { return G().stream.Int(min, max); }
float Random::Value() { return G().stream.Value(); }
float Random::Real(float min, float max) { return G().stream.Real(min, max); }
Vec3 Random::InsideUnitSphere() { return G().stream.InsideUnitSphere(); }
Vec2 Random::InsideUnitCircle() { return G().stream.InsideUnitCircle(); }

}  // namespace sky
