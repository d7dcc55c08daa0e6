// What the collision world synchronises each frame: only colliders that moved
// or were marked changed, however many stand still.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {
using testing::AddBox;
using ColliderSync = testing::GameTestContext;

float RayDistance(const Vec3& origin, const Vec3& dir) {
  RaycastHit hit;
  return Physics::Raycast(origin, dir, hit, 100) ? hit.distance : -1;
}

TEST_F(ColliderSync, AFrameLooksOnlyAtTheCollidersThatMoved) {
  auto& pw = world().System<PhysicsWorld>();
  for (int i = 0; i < 200; ++i) AddBox(world(), {static_cast<float>(i % 20) * 3, -10, static_cast<float>(i / 20) * 3}, {1, 1, 1});
  auto& moving = AddBox(world(), {0, 0, 5}, {1, 1, 1});
  GameObject& parent = world().CreateObject("Parent");
  GameObject& child = world().CreateObject("Child", &parent);
  child.transform().SetLocalPosition({10, 0, 5});
  child.AddComponent<BoxCollider>();
  child.AddComponent<SphereCollider>().radius = 0.2f;
  StepFrames(2);
  EXPECT_EQ(pw.syncedLastFrame(), 0u);

  moving.transform().SetPosition({0, 0, 8});
  StepFrames(1);
  EXPECT_EQ(pw.syncedLastFrame(), 1u);
  EXPECT_NEAR(RayDistance({0, 0, 0}, {0, 0, 1}), 7.5f, 1e-3f);

  // A parent's move reaches both colliders of its child, once each.
  parent.transform().SetPosition({0, 0, 3});
  parent.transform().SetPosition({0, 0, 4});
  StepFrames(1);
  EXPECT_EQ(pw.syncedLastFrame(), 2u);
  EXPECT_NEAR(RayDistance({10, 0, 0}, {0, 0, 1}), 8.5f, 1e-3f);
  StepFrames(1);
  EXPECT_EQ(pw.syncedLastFrame(), 0u);
}

TEST_F(ColliderSync, ShapeEditsOfAnEnabledColliderArePickedUpOnceMarked) {
  auto& box = AddBox(world(), {0, 0, 10}, {2, 2, 2});
  StepFrames(1);
  box.size = {4, 4, 4};
  StepFrames(1);
  EXPECT_NEAR(RayDistance({0, 0, 0}, {0, 0, 1}), 9.0f, 1e-3f);  // not yet: nothing told the world
  const auto version = box.shapeVersion();
  box.MarkShapeChanged();
  EXPECT_EQ(box.shapeVersion(), version + 1);
  StepFrames(1);
  EXPECT_NEAR(RayDistance({0, 0, 0}, {0, 0, 1}), 8.0f, 1e-3f);
}

// The mesh's change key used to hold only its counts and two coordinates, so
// moving a vertex in place was never seen.
TEST_F(ColliderSync, MovedMeshVerticesReachTheCollisionWorld) {
  auto& m = world().CreateObject("Mesh");
  auto& mesh = m.AddComponent<MeshCollider>();
  mesh.vertices = {{-5, 0, 20}, {0, 5, 20}, {5, 0, 20}};
  mesh.indices = {0, 1, 2};
  StepFrames(1);
  EXPECT_NEAR(RayDistance({0, 3, 0}, {0, 0, 1}), 20.0f, 1e-3f);

  mesh.vertices[1] = {0, 5, 30};  // same count, same first x and last y
  mesh.MarkShapeChanged();
  StepFrames(1);
  EXPECT_NEAR(RayDistance({0, 2.5f, 0}, {0, 0, 1}), 25.0f, 1e-2f);
  // Moving the object afterwards keeps the new vertices.
  m.transform().SetPosition({0, 0, 1});
  StepFrames(1);
  EXPECT_NEAR(RayDistance({0, 2.5f, 0}, {0, 0, 1}), 26.0f, 1e-2f);
}

// A collider switched off leaves its body behind for the next one switched on:
// each must come back with its own size, kind and pose, and follow its object.
TEST_F(ColliderSync, CollidersSwitchedOffAndOnAgainComeBackAsThemselves) {
  auto& small = AddBox(world(), {0, 0, 10}, {2, 2, 2});
  auto& big = AddBox(world(), {10, 0, 10}, {4, 4, 4});
  StepFrames(1);
  small.SetEnabled(false);
  big.SetEnabled(false);
  StepFrames(1);
  EXPECT_FLOAT_EQ(RayDistance({0, 0, 0}, {0, 0, 1}), -1);
  EXPECT_FLOAT_EQ(RayDistance({10, 0, 0}, {0, 0, 1}), -1);
  big.SetEnabled(true);  // the last one gone is not its own: it finds its own size
  small.SetEnabled(true);
  StepFrames(1);
  EXPECT_NEAR(RayDistance({0, 0, 0}, {0, 0, 1}), 9.0f, 1e-3f);
  EXPECT_NEAR(RayDistance({10, 0, 0}, {0, 0, 1}), 8.0f, 1e-3f);
  small.transform().SetPosition({0, 0, 20});  // still watched after coming back
  StepFrames(1);
  EXPECT_NEAR(RayDistance({0, 0, 0}, {0, 0, 1}), 19.0f, 1e-3f);

  // New colliders of another size, another kind, or a trigger take the spare bodies and build their own shapes.
  small.SetEnabled(false);
  big.SetEnabled(false);
  AddBox(world(), {20, 0, 10}, {6, 6, 6});
  auto& ball = world().CreateObject("Ball").AddComponent<SphereCollider>();
  ball.transform().SetPosition({30, 0, 10});
  ball.radius = 1.5f;
  auto& volume = AddBox(world(), {40, 0, 10}, {2, 2, 2});
  volume.isTrigger = true;
  StepFrames(1);
  EXPECT_NEAR(RayDistance({20, 0, 0}, {0, 0, 1}), 7.0f, 1e-3f);
  EXPECT_NEAR(RayDistance({30, 0, 0}, {0, 0, 1}), 8.5f, 1e-3f);
  EXPECT_FLOAT_EQ(RayDistance({40, 0, 0}, {0, 0, 1}), -1) << "rays pass through triggers";
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({40, 0, 0}, {0, 0, 1}, hit, 100, kAllLayers, QueryTriggers::Collide));
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

}  // namespace
}  // namespace sky
