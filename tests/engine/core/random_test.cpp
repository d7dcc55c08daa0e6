// Random streams: each consumer's own sequence, from the run's seed and its name alone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/core/world.h"

namespace sky {
namespace {

// Takes the stream by reference, so the caller's stream moves on by n draws and a second call
// would continue its sequence.
std::vector<std::uint64_t> Draws(RandomStream& s, int n) {
  std::vector<std::uint64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(s.Bits());
  return out;
}

TEST(RandomStreamsTest, DrawingFromOneStreamNeverMovesAnother) {
  Random::Seed(99);
  World world;
  World quiet;  // the same seed, no other draws
  // Both worlds first ask for a stream under seed 99. A thousand "audio" draws and one draw from
  // the process-wide source must still leave "spawners" at its start.
  for (int i = 0; i < 1000; ++i) RandomStreams::Of(world, "audio").Int(0, 3);
  Random::Int(0, 100);
  EXPECT_EQ(Draws(RandomStreams::Of(world, "spawners"), 8), Draws(RandomStreams::Of(quiet, "spawners"), 8));
}

TEST(RandomStreamsTest, StreamsDifferByNameAndSeedAndRepeatWithBoth) {
  struct Case {
    std::uint64_t seedA;
    const char* nameA;
    std::uint64_t seedB;
    const char* nameB;
    bool same;
  };
  const Case cases[] = {
      {7, "spawners", 7, "spawners", true},
      {7, "spawners", 7, "audio", false},
      {7, "spawners", 8, "spawners", false},
      {7, "", 7, "spawners", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nameA) + "@" + std::to_string(c.seedA) + " vs " + c.nameB + "@" + std::to_string(c.seedB));
    RandomStream a(c.seedA, c.nameA), b(c.seedB, c.nameB);
    EXPECT_EQ(Draws(a, 4) == Draws(b, 4), c.same);
  }
}

TEST(RandomStreamsTest, TheProcessWideSourceIsTheRunsMainStream) {
  Random::Seed(2024);
  RandomStream main(2024);
  // Each check advances both sources, so the two sides must make the same calls in the same order
  // to stay in step.
  EXPECT_EQ(Random::Bits(), main.Bits());
  EXPECT_EQ(Random::Int(1, 6), main.Int(1, 6));
  EXPECT_EQ(Random::Real(-2, 2), main.Real(-2, 2));
}

TEST(RandomStreamsTest, AWorldSeedsItsStreamsFromTheSeedInForceWhenItFirstAsks) {
  Random::Seed(5);
  World world;
  // The world is built under seed 5 but asks for no stream until seed 6 is set, so its streams
  // must come from 6.
  Random::Seed(6);
  RandomStream expected(6, "animation");
  EXPECT_EQ(world.System<RandomStreams>().runSeed(), 6u);
  EXPECT_EQ(RandomStreams::Of(world, "animation").Bits(), expected.Bits());
}

}  // namespace
}  // namespace sky
