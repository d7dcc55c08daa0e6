/*
 * Drives a character controller against floors, walls, steps, ramps, ceilings and other movers,
 * and checks where it ends up and what it reports. Some tests attach Walker, which calls Move once
 * per stepped frame with gravity added; others call Move directly, with no frame in between.
 * Grounded state and collision flags describe the last Move, so a test has to move before reading
 * them. Positions are those of the feet: a mover standing on the floor is at y = 0, with a radius
 * of 0.5 and a height of 2.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {
using testing::AddBox;
using testing::AddFloor;
using testing::AddMover;
using Mover = testing::GameTestContext;

// Used both by the walker's fall and by the take-off speed in the jump test; the expected peak
// holds only while the two share it.
constexpr float kG = 9.81f;

// Walks with gravity for `seconds`, one Move per frame like the player code.
struct Walker : Component {
  Vec3 walk{0};
  float vy = 0;
  // Adds the half g t squared term, so the height is exact for constant gravity at any frame
  // length. The object must also carry a CharacterController, as the pointer is used unchecked.
  void Update() override {
    auto* cc = GetComponent<CharacterController>();
    float dt = Time::deltaTime();
    float dy = vy * dt - 0.5f * kG * dt * dt;
    vy -= kG * dt;
    cc->Move(walk * dt + Vec3(0, dy, 0));
    // Without this the fall speed would keep growing while standing. Only a downward speed is
    // cleared, so a jump set while still grounded survives. At rest the next frame still moves
    // down slightly, which keeps the mover in touch with the floor.
    if (cc->isGrounded() && vy < 0) vy = 0;
  }
};

TEST_F(Mover, WalksOnAPlaneAndIsGroundedOnlyWhileStanding) {
  AddFloor(world());
  auto& cc = AddMover(world(), {0, 0.2f, 0});
  auto& w = cc.gameObject().AddComponent<Walker>();
  w.walk = {3, 0, 0};
  StepSeconds(1);
  Vec3 p = cc.transform().position();
  EXPECT_NEAR(p.x, 3.0f, 0.1f);
  EXPECT_NEAR(p.y, 0.0f, 0.02f);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(cc.velocity().x, 3.0f, 0.05f);
  // A move without a downward part touches nothing below.
  cc.Move({0.1f, 0, 0});
  EXPECT_FALSE(cc.isGrounded());
  // In the air: not grounded.
  cc.transform().SetPosition({0, 5, 0});
  EXPECT_EQ(cc.Move({0, -0.1f, 0}), CollisionNone);
  EXPECT_FALSE(cc.isGrounded());
  // Starts at 4.9 and asks for ten units down in one call; the mover must stop on the floor, not
  // end below it.
  EXPECT_NE(cc.Move({0, -10, 0}) & CollisionBelow, 0u);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(cc.transform().position().y, 0.0f, 0.02f);
}

TEST_F(Mover, StopsAtAWallAndSlidesAlongIt) {
  AddFloor(world());
  AddBox(world(), {5, 1.5f, 0}, {1, 3, 20});  // wall face at x = 4.5
  auto& cc = AddMover(world(), {0, 0, 0});
  auto& w = cc.gameObject().AddComponent<Walker>();
  w.walk = {4, 0, 0};
  StepSeconds(2);
  // Free walking would reach x = 8 in the two seconds.
  EXPECT_NEAR(cc.transform().position().x, 4.0f, 0.03f);  // radius 0.5 from the face
  EXPECT_NE(cc.collisionFlags() & CollisionSides, 0u);
  // Diagonally into the wall: keeps the along-wall part.
  w.walk = {4, 0, 4};
  float z0 = cc.transform().position().z;
  StepSeconds(1);
  EXPECT_NEAR(cc.transform().position().x, 4.0f, 0.03f);
  // Four units a second along the wall for one second: the blocked part of the motion must not
  // slow the rest.
  EXPECT_NEAR(cc.transform().position().z - z0, 4.0f, 0.15f);
}

TEST_F(Mover, ClimbsAStepButNotAWallOrASteepRamp) {
  struct Case {
    const char* what;
    float height;
    bool climbs;
  };
  for (const Case& c : {Case{"low step", 0.25f, true}, Case{"step at the limit", 0.29f, true},
                        Case{"high step", 0.45f, false}, Case{"wall", 2.0f, false}}) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh world, or the previous box and mover would still stand in the way.
    ResetWorld();
    AddFloor(world());
    AddBox(world(), {3, c.height / 2, 0}, {2, c.height, 4});  // near face at x = 2
    auto& cc = AddMover(world(), {0, 0, 0});
    auto& w = cc.gameObject().AddComponent<Walker>();
    w.walk = {3, 0, 0};
    // Unhindered this covers 3.6 units. That is past the box's near face at 2 but short of its far
    // face at 4, so a climber is still on top when checked. A blocked one stops a radius before
    // the face, at 1.5.
    StepSeconds(1.2);
    Vec3 p = cc.transform().position();
    if (c.climbs) {
      EXPECT_GT(p.x, 2.2f);
      EXPECT_NEAR(p.y, c.height, 0.03f);
      EXPECT_TRUE(cc.isGrounded());
    } else {
      EXPECT_NEAR(p.x, 1.5f, 0.05f);
      EXPECT_NEAR(p.y, 0.0f, 0.03f);
    }
  }
}

TEST_F(Mover, DoesNotWalkUpSlopesSteeperThanTheLimit) {
  for (float angle : {30.0f, 60.0f}) {
    SCOPED_TRACE(angle);
    ResetWorld();
    AddFloor(world());
    // A ramp rising towards +x, starting at x = 2.
    auto& ramp = AddBox(world(), {0, 0, 0}, {8, 0.2f, 6});
    float a = angle * kDeg2Rad;
    ramp.transform().SetRotation(AngleAxis(angle, {0, 0, 1}));
    // Places the centre half the ramp's length up the slope and half its thickness below the
    // surface. At any angle the lower edge of the top face then meets the floor at y = 0, close to
    // x = 2, with no lip to climb.
    ramp.transform().SetPosition({2 + 4 * std::cos(a), 4 * std::sin(a) - 0.1f * std::cos(a), 0});
    auto& cc = AddMover(world(), {0, 0, 0});
    auto& w = cc.gameObject().AddComponent<Walker>();
    w.walk = {3, 0, 0};
    StepSeconds(2);
    float y = cc.transform().position().y;
    // Reads the limit from the mover; it has to lie between 30 and 60 degrees for both outcomes to
    // be tested.
    if (angle < cc.slopeLimit)
      EXPECT_GT(y, 1.5f);
    else
      EXPECT_LT(y, 0.5f);
  }
}

TEST_F(Mover, LandsOnAThinRoofAfterALongFall) {
  AddBox(world(), {0, 99.9f, 0}, {4, 0.2f, 4});  // roof top at y = 100
  auto& cc = AddMover(world(), {0, 160, 0});
  // Falls at 300 units a second, one step's worth per call. The roof is only 0.2 thick, so
  // checking just the end of each move could miss it.
  for (int i = 0; i < 60 && !cc.isGrounded(); ++i) cc.Move({0, -300 * testing::GameTestContext::kStep, 0});
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(cc.transform().position().y, 100.0f, 0.02f);
}

TEST_F(Mover, JumpPeaksAtTheExpectedHeight) {
  AddFloor(world());
  auto& cc = AddMover(world(), {0, 0, 0});
  auto& w = cc.gameObject().AddComponent<Walker>();
  // A new mover is not grounded until a Move has touched the floor.
  StepFrames(5);
  ASSERT_TRUE(cc.isGrounded());
  for (float h : {1.0f, 4.0f, 12.0f}) {
    SCOPED_TRACE(h);
    float y0 = cc.transform().position().y;
    // Take-off speed that gravity uses up at height h: for 4 units, the root of 2 x 9.81 x 4,
    // about 8.86.
    w.vy = std::sqrt(2 * kG * h);
    float peak = y0;
    // The peak is followed frame by frame. Asking for half the height first keeps a grounded
    // report at take-off from ending the wait before the jump has begun.
    ASSERT_TRUE(StepUntil(
        [&] {
          peak = std::max(peak, cc.transform().position().y);
          return peak > y0 + 0.5f * h && cc.isGrounded();
        },
        600));
    EXPECT_NEAR(peak - y0, h, 0.01f * h);
  }
}

TEST_F(Mover, HitsItsHeadOnACeiling) {
  AddFloor(world());
  AddBox(world(), {0, 3.5f, 0}, {4, 1, 4});  // underside at y = 3
  auto& cc = AddMover(world(), {0, 0, 0});
  CollisionFlags f = cc.Move({0, 5, 0});
  EXPECT_NE(f & CollisionAbove, 0u);
  // Underside at 3 less the mover's height of 2.
  EXPECT_NEAR(cc.transform().position().y, 1.0f, 0.02f);
}

TEST_F(Mover, SwitchedOffItNeitherMovesNorCollidesAndATeleportSticks) {
  AddFloor(world());
  auto& cc = AddMover(world(), {0, 0, 0});
  auto& other = AddMover(world(), {3, 0, 0}, "Other");
  // The other capsule blocks while on...
  cc.Move({3, -0.01f, 0});
  // Two radii of 0.5 short of the other's axis at x = 3.
  EXPECT_NEAR(cc.transform().position().x, 2.0f, 0.03f);
  // ...and not while off.
  other.SetEnabled(false);
  // The path from 2 to 4 leads straight through the switched-off mover.
  cc.Move({2, -0.01f, 0});
  EXPECT_NEAR(cc.transform().position().x, 4.0f, 0.03f);
  EXPECT_EQ(other.Move({5, 0, 0}), CollisionNone);
  EXPECT_FLOAT_EQ(other.transform().position().x, 3.0f);
  // Teleport: off, set position, on.
  cc.SetEnabled(false);
  cc.transform().SetPosition({20, 0, 20});
  cc.SetEnabled(true);
  StepFrames(1);
  // Compared exactly: stepping a frame must neither bring back the old place nor nudge the new
  // one.
  EXPECT_EQ(cc.transform().position(), Vec3(20, 0, 20));
  cc.Move({0, -0.1f, 0});
  EXPECT_NEAR(cc.transform().position().x, 20.0f, 1e-4f);
  EXPECT_TRUE(cc.isGrounded());
}

TEST_F(Mover, PushesItselfOutOfAColliderItStartsIn) {
  AddFloor(world());
  auto& cc = AddMover(world(), {0, -0.3f, 0});  // feet sunk into the floor
  // The downward move starts 0.3 deep in the floor, so the mover has to be lifted out as part of
  // the call and still report ground.
  cc.Move({0, -0.05f, 0});
  EXPECT_NEAR(cc.transform().position().y, 0.0f, 0.02f);
  EXPECT_TRUE(cc.isGrounded());
}

TEST_F(Mover, OthersMeetAWalkedMoverAtItsCapsuleNotAroundIt) {
  AddFloor(world());
  auto& cc = AddMover(world(), {0, 0, 0});
  // Forty steps of 0.02 make the 0.8. The queries below must then find the capsule where the walk
  // ended, not where it started.
  for (int i = 0; i < 40; ++i) cc.Move({0.02f, -0.01f, 0});  // small steps: capsule axis at x = 0.8
  const float axis = cc.transform().position().x;
  ASSERT_NEAR(axis, 0.8f, 1e-3f);
  StepFrames(1);
  struct Case {
    const char* what;
    float offset;  // from the capsule's axis, across it
    bool meets;
  };
  for (const Case& c : {Case{"just inside its radius", 0.45f, true}, Case{"just outside its radius", 0.55f, false},
                        Case{"through its axis", 0, true}}) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    bool rayHit = Physics::Raycast({axis - 5, 1, c.offset}, {1, 0, 0}, hit, 10);
    EXPECT_EQ(rayHit, c.meets);
    // The ray runs along x at mid height, so it enters the round side at the axis less the root of
    // 0.25 - offset squared: 0.218 before the axis for an offset of 0.45.
    if (rayHit) {
      EXPECT_EQ(hit.collider, &cc);
      // Bullet's ray against a capsule is a few centimetres off near its rim.
      EXPECT_NEAR(hit.point.x, axis - std::sqrt(0.25f - c.offset * c.offset), 0.03f);
    }
    // The probe's radius cancels the 0.05 added to its position, so its near side lies exactly at
    // the offset: 0.45 is inside the mover's 0.5 and 0.55 outside.
    EXPECT_EQ(Physics::CheckCapsule({axis, 1, c.offset + 0.05f}, {axis, 1.2f, c.offset + 0.05f}, 0.05f,
                                    kAllLayers),
              c.meets);
  }
  // Another mover walking at it stops a radius from its surface.
  auto& other = AddMover(world(), {axis + 4, 0, 0}, "Other");
  other.Move({-6, -0.01f, 0});
  // The two axes end up two radii apart, although the move asked for would have carried it past.
  EXPECT_NEAR(other.transform().position().x, axis + 1, 0.02f);
}

TEST_F(Mover, AChildMoverStartsWhereItsObjectIsInTheWorld) {
  AddFloor(world());
  GameObject& parent = world().CreateObject("Parent");
  parent.transform().SetPosition({10, 0, 0});
  GameObject& child = world().CreateObject("Child", &parent);
  auto& cc = child.AddComponent<CharacterController>();
  cc.Move({1, -0.01f, 0});
  // Move works in world space: 10 from the parent plus the step of 1, which also becomes the local
  // position.
  EXPECT_NEAR(cc.transform().position().x, 11.0f, 1e-4f);
  EXPECT_NEAR(cc.transform().localPosition().x, 1.0f, 1e-4f);
  parent.transform().SetPosition({20, 0, 5});
  cc.Move({1, -0.01f, 0});
  // The parent's move carries the child to 21 and the step adds 1. A mover that went on from where
  // its own last Move ended would arrive at 12.
  EXPECT_NEAR(cc.transform().position().x, 22.0f, 1e-4f);
  EXPECT_NEAR(cc.transform().position().z, 5.0f, 1e-4f);
  EXPECT_TRUE(cc.isGrounded());
}

}  // namespace
}  // namespace sky
