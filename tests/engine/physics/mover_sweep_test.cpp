// The mover's closed-form sweeps (boxes, other movers) against Bullet's general
// convex cast, and the closed-form contact tests of upright capsules against
// Bullet's contact test, on random scenes from fixed seeds.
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

// Picks how the obstacle is made and turned. Tilted boxes have no closed form, so both calls take
// the general cast there and the case checks the comparison itself.
enum class Target { UprightBoxes, YawedBoxes, QuarterTurnedBoxes, ThinLedges, TiltedBoxes, OtherMovers };

// Each case seeds its own generator, so adding or changing one kind of shape does not alter the
// scenes drawn for the others.
struct Case {
  const char* name;
  Target target;
  unsigned seed;
};

// Places one random shape at a time, sweeps the same capsule at it twice, by closed form and by
// Bullet's cast, and compares hit, distance, normal and touched point. The last argument of
// SweepMover selects the general cast.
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
  // The literal 0.5 values further down are this capsule's radius and the half length of its axis,
  // and the sweep's start is its centre, not its feet. A change to the mover's default size has to
  // be carried over to them.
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
        // At least twice the radius, so the two round ends never overlap: radius 0.8 gives a
        // height from 1.6 to 3.6.
        other.height = 2 * other.radius + 2 * u(rng);
        shape = &other.gameObject();
      } else {
        Vec3 size(0.2f + 4 * u(rng), 0.2f + 4 * u(rng), 0.2f + 4 * u(rng));
        if (c.target == Target::ThinLedges) size.y = 0.05f + 0.3f * u(rng);
        auto& box = AddBox(world(), {2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1}, size);
        if (c.target == Target::YawedBoxes) box.transform().SetRotation(Euler(0, 360 * u(rng), 0));
        // Flooring four times the draw gives 0, 1, 2 or 3, so each axis turns by 0, 90, 180 or 270
        // degrees and the box's faces stay square to the world axes.
        if (c.target == Target::QuarterTurnedBoxes)
          box.transform().SetRotation(Euler(90.0f * std::floor(4 * u(rng)), 90.0f * std::floor(4 * u(rng)),
                                            90.0f * std::floor(4 * u(rng))));
        if (c.target == Target::TiltedBoxes) box.transform().SetRotation(Euler(60 * u(rng) - 30, 360 * u(rng), 0));
        shape = &box.gameObject();
      }
      // No frame is stepped in this loop, so the new shape's pose and size have to be brought into
      // the collision world by hand before the queries.
      Physics::SyncTransforms();
      Vec3 from(12 * u(rng) - 6, 12 * u(rng) - 6, 12 * u(rng) - 6);
      Vec3 toward = Vec3(2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1) - from;
      // The aim is a point within one unit of the origin, shaken by up to one more per axis, so
      // that most sweeps come close and some miss.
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
          // Share of the motion that goes into the surface. Head on it is 1 and the distances may
          // differ by 0.0012; at 0.1 the allowance grows to 0.0102. The floor of 0.02 caps it at
          // 0.0502, and avoids dividing by zero on a pure graze.
          float into = std::max(-glm::dot(dir, exact.normal), 0.02f);
          EXPECT_NEAR(exact.distance, general.distance, kBulletGap / into + 2e-4f) << "sweep " << i;
          // Normals are compared only on firmer hits, where they must agree to about 8 degrees,
          // the angle whose cosine is 0.99.
          if (into > 0.1f) {
            EXPECT_GT(glm::dot(exact.normal, general.normal), 0.99f) << "sweep " << i;
          }
          // The touched point lies on the capsule's surface at the hit.
          Vec3 centre = from + dir * exact.distance;
          // Nearest point of the capsule's axis to the touched point. A touch 0.8 above the centre
          // is clamped to 0.5, the middle of the upper round end, and must lie one radius from
          // there.
          Vec3 axis = centre + Vec3(0, std::clamp(exact.point.y - centre.y, -0.5f, 0.5f), 0);
          EXPECT_NEAR(glm::length(exact.point - axis), 0.5f, 2e-3f) << "sweep " << i;
        } else if (exact.hit != general.hit) {
          // Only a graze or a touch at the very end of the sweep may differ.
          auto& h = exact.hit ? exact : general;
          // With a length of 10 and half the motion going into the surface, a hit seen by one path
          // alone is accepted beyond 10 - 0.002 - 0.002 = 9.996.
          float into = -glm::dot(dir, h.normal);
          EXPECT_TRUE(into < 0.05f || h.distance > length - kBulletGap / std::max(into, 1e-3f) - 2e-3f)
              << "sweep " << i << ": exact " << exact.hit << ", general " << general.hit;
        }
      }
      // Takes the shape out of the queries, so the next round again meets a single shape.
      shape->SetActive(false);
    }
    // Guards against an empty success: if the draws mostly started in contact or missed, the
    // checks above would pass while comparing next to nothing.
    EXPECT_GT(compared, 100);
    EXPECT_GT(hits, 30);
  }
}

// Tilted boxes and capsule colliders go through Bullet on both paths; the other kinds test the
// closed forms.
enum class Shape { UprightBoxes, YawedBoxes, TiltedBoxes, Spheres, Capsules, Movers };

// CheckCapsule answers only yes or no, so the comparison is made on the radius at which the answer
// changes. Bullet's value is found first, then the closed form is asked just below and just above
// it.
TEST_F(MoverSweeps, UprightCapsuleChecksMatchBulletsContactTestOnRandomShapes) {
  struct Case {
    const char* name;
    Shape shape;
    unsigned seed;
  };
  const Case cases[] = {
      {"upright boxes", Shape::UprightBoxes, 11},
      {"boxes turned about the vertical and by quarter turns", Shape::YawedBoxes, 12},
      {"tilted boxes (Bullet on both paths)", Shape::TiltedBoxes, 13},
      {"spheres", Shape::Spheres, 14},
      {"capsule colliders (Bullet on both paths)", Shape::Capsules, 15},
      {"movers", Shape::Movers, 16},
  };
  auto& pw = world().System<PhysicsWorld>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<float> u(0, 1);
    auto around = [&](float s) { return Vec3(s * (2 * u(rng) - 1), s * (2 * u(rng) - 1), s * (2 * u(rng) - 1)); };
    int apart = 0, inside = 0, surface = 0;
    for (int i = 0; i < 100; ++i) {
      GameObject* shape;
      if (c.shape == Shape::Movers) {
        auto& m = AddMover(world(), around(1), "Other");
        m.radius = 0.2f + 0.6f * u(rng);
        m.height = 2 * m.radius + 2 * u(rng);
        shape = &m.gameObject();
      } else {
        GameObject& go = world().CreateObject("Shape");
        go.transform().SetPosition(around(1));
        if (c.shape == Shape::Spheres) {
          go.AddComponent<SphereCollider>().radius = 0.1f + 1.5f * u(rng);
        } else if (c.shape == Shape::Capsules) {
          auto& cap = go.AddComponent<CapsuleCollider>();
          cap.radius = 0.1f + 0.8f * u(rng);
          cap.height = 2 * cap.radius + 3 * u(rng);
          go.transform().SetRotation(Euler(90 * u(rng), 360 * u(rng), 0));
        } else {
          go.AddComponent<BoxCollider>().size = Vec3(0.1f) + 4.0f * Vec3(u(rng), u(rng), u(rng));
          // Odd rounds turn the box by any angle about the vertical; even rounds tip it onto its
          // side and add quarter turns, so its faces stay square to the axes.
          if (c.shape == Shape::YawedBoxes)
            go.transform().SetRotation(i % 2 ? Euler(0, 360 * u(rng), 0) : Euler(90, 90.0f * std::floor(4 * u(rng)), 0));
          if (c.shape == Shape::TiltedBoxes) go.transform().SetRotation(Euler(60 * u(rng) - 30, 360 * u(rng), 0));
        }
        shape = &go;
      }
      Physics::SyncTransforms();
      const Vec3 centre = around(2.5f);
      const float half = 1.5f * u(rng);
      // The choice of path is a switch on the physics world, not an argument of the query. It is
      // set back before returning, so that no later query runs on the general path by accident.
      auto check = [&](float r, bool general) {
        pw.UseGeneralSweeps(general);
        const bool touches = Physics::CheckCapsule(centre - Vec3(0, half, 0), centre + Vec3(0, half, 0), r, kAllLayers);
        pw.UseGeneralSweeps(false);
        return touches;
      };
      // The radius at which Bullet starts to see a touch, found by halving; the
      // closed form must agree to a millimetre.
      float lo = 1e-3f, hi = 3;
      // Three outcomes: no touch even at radius 3, a touch already at a millimetre because the
      // axis runs through the shape, or a change in between. In the last case lo stays a radius
      // without a touch and hi one with it, and 15 halvings bring the gap from 3 to under 0.0001.
      if (!check(hi, true)) {
        EXPECT_FALSE(check(hi, false)) << "check " << i;
        ++apart;
      } else if (check(lo, true)) {
        EXPECT_TRUE(check(lo, false)) << "check " << i;
        ++inside;
      } else {
        while (hi - lo > 1e-4f) (check((lo + hi) / 2, true) ? hi : lo) = (lo + hi) / 2;
        EXPECT_FALSE(check(lo - 1e-3f, false)) << "check " << i << " at radius " << lo;
        EXPECT_TRUE(check(hi + 1e-3f, false)) << "check " << i << " at radius " << hi;
        ++surface;
      }
      shape->SetActive(false);
    }
    // At least 61 of the 100 rounds must have a radius to compare, and a few must fall into the
    // two plain outcomes, so that no branch goes untested.
    EXPECT_GT(surface, 60);
    EXPECT_GT(inside + apart, 5);
  }
}

}  // namespace
}  // namespace sky
