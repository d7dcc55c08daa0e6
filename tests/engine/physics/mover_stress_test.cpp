#include <gtest/gtest.h>

#include <random>

#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {
namespace TestLayers = testing::TestLayers;
using testing::AddBox;
using MoverStress = testing::GameTestContext;

// Climbers that walk, turn and jump at random through a block of buildings,
// ledges and steps must never end up inside a collider or below the ground.
TEST_F(MoverStress, RandomClimbersNeverPenetrateOrFallThrough) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0, 1);
  AddBox(world(), {0, -0.5f, 0}, {60, 1, 60}, TestLayers::Ground);
  for (int i = 0; i < 30; ++i) {
    Vec3 c(-25 + 50 * u(rng), 0, -25 + 50 * u(rng));
    float w = 1 + 5 * u(rng), h = 0.1f + 6 * u(rng) * u(rng);
    auto& b = AddBox(world(), c + Vec3(0, h / 2 + (u(rng) < 0.3f ? 1.5f : 0), 0), {w, h, 1 + 5 * u(rng)},
                     TestLayers::Obstacle);
    if (u(rng) < 0.3f) b.transform().SetRotation(Euler(20 * u(rng), 90 * u(rng), 0));
  }
  struct Climber {
    CharacterController* cc;
    Vec3 dir;
    float vy = 0;
  };
  std::vector<Climber> climbers;
  for (int i = 0; i < 6; ++i) {
    auto& go = world().CreateObject("Climber");
    go.SetLayer(TestLayers::Bot);
    go.transform().SetPosition({-28 + 10 * i, 0, -28});
    climbers.push_back({&go.AddComponent<CharacterController>(), {0, 0, 1}});
  }
  const float dt = testing::GameTestContext::kStep;
  const LayerMask solids = ~MaskOf(TestLayers::Bot);
  for (int frame = 0; frame < 1200; ++frame) {
    for (Climber& c : climbers) {
      if (u(rng) < 0.02f) c.dir = glm::normalize(Vec3(u(rng) - 0.5f, 0, u(rng) - 0.5f) + Vec3(1e-3f));
      if (c.cc->isGrounded()) c.vy = u(rng) < 0.03f ? 4 + 8 * u(rng) : -1;
      c.vy = std::max(c.vy - 9.81f * dt, -60.0f);
      c.cc->Move(c.dir * (5 * dt) + Vec3(0, c.vy * dt, 0));
      Vec3 p = c.cc->transform().position();
      // Keep them in the block.
      if (std::fabs(p.x) > 29 || std::fabs(p.z) > 29) c.dir = glm::normalize(-Vec3(p.x, 0, p.z));
      ASSERT_GT(p.y, -0.02f) << "fell through the ground at frame " << frame;
      // The capsule shrunk by a little must touch nothing solid.
      const float r = c.cc->radius - 0.02f;
      ASSERT_FALSE(Physics::CheckCapsule(c.cc->bottomSphere(), c.cc->topSphere(), r, solids))
          << "inside a collider at frame " << frame << " at " << p.x << ", " << p.y << ", " << p.z;
    }
    StepFrames(1);
  }
}

}  // namespace
}  // namespace sky
