// Transform maths: Euler convention, hierarchy, LookAt, world/local.
#include "tests/support/game_test_context.h"

namespace sky {
namespace {

using Transforms = testing::GameTestContext;

// Compares with a tolerance because sines, cosines and quaternion products leave small float
// errors.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(Transforms, EulerConventionTable) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
    const char* what;
  };
  // In the last row the pitch of 30 first tips forward to (0, -0.5, 0.87), then the yaw of 90
  // turns that to (0.87, -0.5, 0). Yaw first would give another direction.
  const Case cases[] = {
      {{0, 90, 0}, {1, 0, 0}, "yaw 90 turns forward to +X"},
      {{0, -90, 0}, {-1, 0, 0}, "yaw -90 turns forward to -X"},
      {{90, 0, 0}, {0, -1, 0}, "pitch 90 looks down"},
      {{30, 90, 0}, {std::cos(30 * kDeg2Rad), -std::sin(30 * kDeg2Rad), 0}, "pitch before yaw"},
  };
  for (const auto& c : cases) {
    ExpectNear(Euler(c.euler) * kForward, c.forward, c.what);
    // Compares directions, not angles: at a pitch of 90 several sets of angles describe the same
    // rotation.
    Vec3 back = ToEuler(Euler(c.euler));
    ExpectNear(Euler(back) * kForward, c.forward, c.what);
  }
  Vec3 e = ToEuler(Euler(20, 250, 10));
  ExpectNear(e, {20, 250, 10}, "round trip in [0, 360)");
}

TEST_F(Transforms, HierarchyWorldAndLocal) {
  auto& parent = world().CreateObject("p");
  auto& child = world().CreateObject("c", &parent);
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale(Vec3(2));
  child.transform().SetLocalPosition({0, 0, 1});
  // Scale, then rotation, then position: (0, 0, 1) grows to (0, 0, 2), the yaw turns it to (2, 0,
  // 0), and the parent's position makes it (12, 0, 0).
  ExpectNear(child.transform().position(), {12, 0, 0}, "child follows parent pose and scale");
  ExpectNear(child.transform().forward(), {1, 0, 0}, "child inherits rotation");
  ExpectNear(parent.transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1}, "inverse");

  // Re-parenting keeps the world pose by default.
  std::uint64_t before = child.transform().changeCount();
  child.transform().SetParent(nullptr);
  ExpectNear(child.transform().position(), {12, 0, 0}, "world pose kept");
  EXPECT_GT(child.transform().changeCount(), before);
  // A move of the parent marks the children as changed.
  child.transform().SetParent(&parent.transform());
  // Read again because re-parenting may itself have raised the count; only the parent's move is to
  // be measured.
  before = child.transform().changeCount();
  parent.transform().SetPosition({0, 5, 0});
  EXPECT_GT(child.transform().changeCount(), before);
  // The offset of (2, 0, 0) from the parent is kept and added to its new position (0, 5, 0).
  ExpectNear(child.transform().position(), {2, 5, 0}, "moved with the parent");
  // No cycles, and the refusal says why.
  parent.transform().SetParent(&child.transform());
  EXPECT_EQ(parent.transform().parent(), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, kParentCycle));
  child.transform().SetParent(&child.transform());
  // Being one's own parent counts as a cycle too, and the refusal leaves the present parent in
  // place.
  EXPECT_EQ(child.transform().parent(), &parent.transform());
  EXPECT_EQ(log().Count(kParentCycle), 2);
}

TEST_F(Transforms, LookAtAndRotate) {
  auto& go = world().CreateObject("cam");
  go.transform().SetPosition({0, 10, -10});
  go.transform().LookAt(Vec3(0, 0, 0));
  ExpectNear(go.transform().forward(), glm::normalize(Vec3(0, -1, 1)), "looks at the target");
  // The view is pitched down by 45 degrees, so up leans by the same angle and its y is cos 45,
  // about 0.707.
  EXPECT_NEAR(go.transform().up().y, std::sqrt(0.5f), 1e-4f);
  go.transform().SetRotation(QuatIdentity());
  go.transform().Rotate({0, 90, 0}, Space::World);
  ExpectNear(go.transform().forward(), {1, 0, 0}, "world rotate");
  // Now facing +X, the object pitches about its own right axis. The same turn about the world's X
  // axis would leave forward unchanged, so this tells Self from World.
  go.transform().Rotate({-90, 0, 0}, Space::Self);
  ExpectNear(go.transform().forward(), {0, 1, 0}, "local pitch up");
}

}  // namespace
}  // namespace sky
