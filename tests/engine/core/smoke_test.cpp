/*
 * Steps a game world three frames and checks that a component's Update ran once in each of them.
 */
#include "tests/support/game_test_context.h"

namespace sky {
namespace {
using Ctx = testing::GameTestContext;

struct Counter : Component {
  int updates = 0;
  void Update() override { ++updates; }
};

TEST_F(Ctx, UpdatesRunEveryFrame) {
  auto& go = world().CreateObject("a");
  auto& c = go.AddComponent<Counter>();
  StepFrames(3);
  EXPECT_EQ(c.updates, 3);
}
}  // namespace
}  // namespace sky
