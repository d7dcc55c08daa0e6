// The mover's closed-form sweeps (boxes, other movers) against Bullet's general
// convex cast, on random scenes from fixed seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {
using testing::AddBox;
using testing::AddMover;
using MoverSweeps = testing::GameTestContext;

// Bullet's cast stops once the gap is under a millimetre, so its distance may
// be short of the exact one by that gap over the speed into the surface.
constexpr float kBulletGap = 0.001f;

enum class Target { UprightBoxes, YawedBoxes, QuarterTurnedBoxes, ThinLedges, TiltedBoxes, OtherMovers };

struct Case {
  const char* name;
  Target target;
  unsigned seed;
};

TEST_F(MoverSweeps, ClosedFormSweepsMatchTheGeneralCastOnRandomShapes) {
  const Case cases[] = {
      {"upright boxes", Target::UprightBoxes, 1},
      {"boxes turned about the vertical", Target::YawedBoxes, 2},
      {"boxes turned by quarter turns", Target::QuarterTurnedBoxes, 3},
      {"thin ledges", Target::ThinLedges, 4},
      {"tilted boxes (general cast on both paths)", Target::TiltedBoxes, 5},
      {"other movers", Target::OtherMovers, 6},
  };
  auto& pw = world().System<PhysicsWorld>();
  auto& cc = AddMover(world(), {0, -500, 0}, "Sweeper");  // out of the way; only its capsule is used
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<float> u(0, 1);
    int compared = 0, hits = 0;
    for (int i = 0; i < 150; ++i) {
      // One shape near the origin, a sweep from a random point around it.
      GameObject* shape;
      if (c.target == Target::OtherMovers) {
        auto& other = AddMover(world(), {2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1}, "Other");
        other.radius = 0.2f + 0.6f * u(rng);
        other.height = 2 * other.radius + 2 * u(rng);
        shape = &other.gameObject();
      } else {
        Vec3 size(0.2f + 4 * u(rng), 0.2f + 4 * u(rng), 0.2f + 4 * u(rng));
        if (c.target == Target::ThinLedges) size.y = 0.05f + 0.3f * u(rng);
        auto& box = AddBox(world(), {2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1}, size);
        if (c.target == Target::YawedBoxes) box.transform().SetRotation(Euler(0, 360 * u(rng), 0));
        if (c.target == Target::QuarterTurnedBoxes)
          box.transform().SetRotation(Euler(90.0f * std::floor(4 * u(rng)), 90.0f * std::floor(4 * u(rng)),
                                            90.0f * std::floor(4 * u(rng))));
        if (c.target == Target::TiltedBoxes) box.transform().SetRotation(Euler(60 * u(rng) - 30, 360 * u(rng), 0));
        shape = &box.gameObject();
      }
      Physics::SyncTransforms();
      Vec3 from(12 * u(rng) - 6, 12 * u(rng) - 6, 12 * u(rng) - 6);
      Vec3 toward = Vec3(2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1) - from;
      Vec3 dir = glm::normalize(toward + Vec3(2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1));
      float length = 2 + 10 * u(rng);
      // Starts that already touch are the depenetration's business, not the sweep's.
      bool clear = !Physics::CheckCapsule(from - Vec3(0, 0.5f, 0), from + Vec3(0, 0.5f, 0), 0.5f + 0.01f, kAllLayers);
      if (clear) {
        auto exact = pw.SweepMover(cc, from, dir, length, false);
        auto general = pw.SweepMover(cc, from, dir, length, true);
        ++compared;
        if (exact.hit && general.hit) {
          ++hits;
          float into = std::max(-glm::dot(dir, exact.normal), 0.02f);
          EXPECT_NEAR(exact.distance, general.distance, kBulletGap / into + 2e-4f) << "sweep " << i;
          if (into > 0.1f) {
            EXPECT_GT(glm::dot(exact.normal, general.normal), 0.99f) << "sweep " << i;
          }
          // The touched point lies on the capsule's surface at the hit.
          Vec3 centre = from + dir * exact.distance;
          Vec3 axis = centre + Vec3(0, std::clamp(exact.point.y - centre.y, -0.5f, 0.5f), 0);
          EXPECT_NEAR(glm::length(exact.point - axis), 0.5f, 2e-3f) << "sweep " << i;
        } else if (exact.hit != general.hit) {
          // Only a graze or a touch at the very end of the sweep may differ.
          auto& h = exact.hit ? exact : general;
          float into = -glm::dot(dir, h.normal);
          EXPECT_TRUE(into < 0.05f || h.distance > length - kBulletGap / std::max(into, 1e-3f) - 2e-3f)
              << "sweep " << i << ": exact " << exact.hit << ", general " << general.hit;
        }
      }
      shape->SetActive(false);
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(hits, 30);
  }
}

}  // namespace
}  // namespace sky
