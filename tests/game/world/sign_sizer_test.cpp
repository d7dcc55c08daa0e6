// World-space signs keep a sane size on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "game/world/sign_sizer.h"

namespace game::testing {
namespace {

// The share of a 60° view's height a sign `h` metres tall takes at `d` metres.
float Fraction(float h, float d) { return h / (2 * d * std::tan(30 * 3.14159265f / 180)); }

TEST(SignSizer, UpCloseTheSignShrinksToItsLimitAndFarAwayItGrowsWithinOne) {
  struct Case {
    const char* what;
    float depth;
    float fraction;  // of the view after scaling
    float scale;     // 0: not checked
  } cases[] = {
      {"on the roof under the sign", 6, 0.22f, 0},
      {"right at the camera", 0.1f, 0.22f, 0},
      {"behind the camera", -4, 0.22f, 0},
      {"across the street: as built", 40, Fraction(8.6f, 40), 1},
      {"far away: grown to stay readable", 200, 0.05f, 0},
      {"very far: grown at most three times", 2000, Fraction(8.6f, 2000) * 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float k = SignSizer::ScaleFor(8.6f, c.depth, 60, 0.05f, 0.22f, 3);
    if (c.scale > 0) {
      EXPECT_FLOAT_EQ(k, c.scale);
    }
    EXPECT_NEAR(Fraction(8.6f * k, std::max(c.depth, 0.5f)), c.fraction, 1e-4f);
  }
}

TEST(SignSizer, ANonsenseSizeOrDistanceLeavesTheSignAsBuilt) {
  EXPECT_FLOAT_EQ(SignSizer::ScaleFor(0, 10, 60, 0.05f, 0.22f, 3), 1);
  EXPECT_FLOAT_EQ(SignSizer::ScaleFor(8, NAN, 60, 0.05f, 0.22f, 3), 1);
  EXPECT_FLOAT_EQ(SignSizer::ScaleFor(NAN, 10, 60, 0.05f, 0.22f, 3), 1);
}

}  // namespace
}  // namespace game::testing
