#include "game/bots/bot_random.h"

#include <utility>

#include "engine/core/random.h"

namespace game {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

BotRandom::BotRandom(sky::World&) {
  std::uint64_t x = sky::Random::seed() ^ 0xB0757EEDull;
  for (auto& w : s_) w = SplitMix(x);
}

// xoshiro256**
std::uint64_t BotRandom::Next() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int BotRandom::Int(int min, int max) {
  if (min > max) std::swap(min, max);
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;  // rejection keeps it exactly uniform
  std::uint64_t r;
  do {
    r = Next();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float BotRandom::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1); }

}  // namespace game
