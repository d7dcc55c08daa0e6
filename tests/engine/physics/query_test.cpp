/*
 * Checks ray casts, capsule checks, sphere overlaps, collider bounds and the layer names and masks
 * that filter queries. The scene tests place boxes, movers and other shapes in the fixture's
 * world, then compare what Physics reports with values worked out from centres, sizes and scales.
 * A newly added collider is visible to the very next query, but after moving an existing one the
 * tests step a frame or call Physics::SyncTransforms before casting at it. A RaycastHit is reused
 * within a test, so its fields are read only after a cast that returned true.
 */
#include <gtest/gtest.h>

#include <string_view>

#include <limits>
#include <vector>

#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {
namespace TestLayers = testing::TestLayers;
using testing::AddBox;
using testing::AddFloor;
using testing::AddMover;
using Queries = testing::GameTestContext;

TEST_F(Queries, RayFromTheCameraToTheTargetHitsTheWallInBetween) {
  AddFloor(world());
  auto& wall = AddBox(world(), {0, 1.5f, 5}, {6, 3, 1}, TestLayers::Obstacle, "Wall");  // faces at z = 4.5 and 5.5
  auto& target = AddMover(world(), {0, 0, 0});
  Vec3 camera{0, 1.5f, 10};
  Vec3 aim = target.transform().position() + Vec3(0, 1, 0);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(aim, camera - aim, hit, glm::length(camera - aim), MaskOf(TestLayers::Obstacle)));
  EXPECT_EQ(hit.gameObject(), &wall.gameObject());
  EXPECT_EQ(hit.collider, &wall);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  // The ray climbs 0.5 over 10 units of z, so the hit is about 4.506 away, which the wider
  // tolerance allows. The direction passed in is about 10 long, yet the distance comes back in
  // world units.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-2f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // Shorter than the wall's distance, or a mask without its layer: nothing.
  EXPECT_FALSE(Physics::Raycast(aim, camera - aim, hit, 4.0f, MaskOf(TestLayers::Obstacle)));
  EXPECT_FALSE(Physics::Raycast(aim, camera - aim, hit, 20.0f, MaskOf(TestLayers::Ground)));
  // From the camera towards the target, every layer: the wall's far face first.
  ASSERT_TRUE(Physics::Raycast(camera, aim - camera, hit, 20.0f));
  EXPECT_NEAR(hit.point.z, 5.5f, 1e-3f);
}

TEST_F(Queries, RaysSkipTriggersUnlessAskedTheirOwnStartAndIgnoreRaycast) {
  auto& zone = AddBox(world(), {0, 0, 5}, {2, 2, 2}, TestLayers::Trigger, "Zone");
  zone.isTrigger = true;
  auto& hidden = AddBox(world(), {0, 0, 10}, {2, 2, 2}, Layers::IgnoreRaycast, "Hidden");
  auto& solid = AddBox(world(), {0, 0, 15}, {2, 2, 2}, Layers::Default, "Solid");
  auto& self = AddMover(world(), {0, -1, 0}, "Self");  // the ray starts inside this capsule
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, &solid);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider, &zone);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, MaskOf(Layers::IgnoreRaycast)));
  EXPECT_EQ(hit.collider, &hidden);
  // From outside, the capsule is hit; disabled colliders are not.
  ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, &self);
  // Both changes count for the next cast with no frame in between. What remains in the ray's path
  // is Zone, a trigger, and Hidden, on a layer outside the default mask.
  self.SetEnabled(false);
  solid.gameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 100));
}

TEST_F(Queries, CapsuleCheckSeesTheGroundOnlyWithinItsRadius) {
  AddFloor(world());  // top at y = 0, layer Ground
  const float r = 0.3f;
  struct Case {
    float bottomCentreY;
    LayerMask mask;
    bool expected;
  };
  // The capsule's lowest point is bottomCentreY - r: 0.28 gives -0.02, a touch, and 0.32 gives
  // 0.02, a gap. A centre at 0 sinks 0.3 into the floor and must still count.
  for (const Case& c : {Case{r - 0.02f, MaskOf(TestLayers::Ground), true}, Case{r + 0.02f, MaskOf(TestLayers::Ground), false},
                        Case{0.0f, MaskOf(TestLayers::Ground), true}, Case{r - 0.02f, MaskOf(Layers::Default), false}}) {
    SCOPED_TRACE(c.bottomCentreY);
    Vec3 p0{0, c.bottomCentreY, 0};
    EXPECT_EQ(Physics::CheckCapsule(p0, p0 + Vec3(0, 1, 0), r, c.mask), c.expected);
  }
  // Triggers are ignored unless asked for.
  auto& pad = AddBox(world(), {5, 0.5f, 0}, {1, 1, 1}, TestLayers::Ground);
  pad.isTrigger = true;
  // The capsule reaches down to 0.5 - 0.2 = 0.3, clear of the floor on the same layer, so the pad
  // alone decides both answers.
  EXPECT_FALSE(Physics::CheckCapsule({5, 0.5f, 0}, {5, 1, 0}, 0.2f, MaskOf(TestLayers::Ground)));
  EXPECT_TRUE(Physics::CheckCapsule({5, 0.5f, 0}, {5, 1, 0}, 0.2f, MaskOf(TestLayers::Ground), QueryTriggers::Collide));
}

TEST_F(Queries, OverlapSphereListsEachColliderOnce) {
  auto& a = AddBox(world(), {0, 0, 0}, {1, 1, 1});
  auto& b = AddBox(world(), {1.2f, 0, 0}, {1, 1, 1}, TestLayers::Bot);
  AddBox(world(), {5, 0, 0}, {1, 1, 1});
  // The sphere spans x from 0.1 to 1.1, cutting into a (up to 0.5) and b (from 0.7). The checks
  // use find, so the order of the results is left open.
  auto all = Physics::OverlapSphere({0.6f, 0, 0}, 0.5f);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_NE(std::find(all.begin(), all.end(), &a), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), &b), all.end());
  auto bots = Physics::OverlapSphere({0.6f, 0, 0}, 0.5f, MaskOf(TestLayers::Bot));
  ASSERT_EQ(bots.size(), 1u);
  EXPECT_EQ(bots[0], &b);
}

TEST_F(Queries, CollidersFollowTheirObjectsFromTheNextFrame) {
  auto& box = AddBox(world(), {0, 0, 5}, {1, 1, 1});
  RaycastHit hit;
  // Shape fields set right after adding are used by the first query.
  box.size = {4, 4, 4};
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
  box.transform().SetPosition({0, 0, 8});
  box.transform().SetLocalScale({1, 1, 0.5f});
  // The step carries the new position and scale to the collider. Half the depth is now 4 * 0.5 / 2
  // = 1, which puts the near face at z = 7.
  StepFrames(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
  // A rotated box: hit on its slanted face.
  box.transform().SetRotation(AngleAxis(45, {0, 1, 0}));
  box.transform().SetLocalScale({1, 1, 1});
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
  // Turned by 45°, the 4 x 4 footprint points a vertical edge at the ray. Half its diagonal is
  // about 2.83, so the distance is about 5.17, where an unturned box would give 6.
  EXPECT_NEAR(hit.distance, 8 - 2 * std::sqrt(2.0f), 1e-3f);
}

TEST_F(Queries, EveryColliderOfABigBatchIsFoundBeforeAndAfterItMoves) {
  // 20 x 20 boxes added at once, then a few hundred more one by one: the
  // collision world reorganises its tree along the way and loses none.
  std::vector<BoxCollider*> boxes;
  auto add = [&](int i) {
    // Centres are 4 apart in x and z, so 1-unit boxes never touch and each lookup has one right
    // answer. Box 47, for example, lands at (28, 1, 8).
    const Vec3 c(4.0f * static_cast<float>(i % 20), 0.5f * static_cast<float>(i % 3), 4.0f * static_cast<float>(i / 20));
    boxes.push_back(&AddBox(world(), c, {1, 1, 1}));
  };
  for (int i = 0; i < 400; ++i) add(i);
  Physics::SyncTransforms();
  for (int i = 400; i < 600; ++i) {
    add(i);
    Physics::SyncTransforms();
  }
  auto expectFound = [&](const char* when) {
    SCOPED_TRACE(when);
    int missed = 0;
    for (BoxCollider* b : boxes) {
      const Vec3 c = b->transform().position();
      RaycastHit hit;
      // The top face is 0.5 above the centre, so the ray hits after 1.0, inside its 1.2 limit.
      // CheckCapsule can't tell which collider it met, so the ray and the overlap compare
      // pointers.
      bool found = Physics::Raycast(c + Vec3(0, 1.5f, 0), {0, -1, 0}, hit, 1.2f) && hit.collider == b &&
                   Physics::CheckCapsule(c, c + Vec3(0, 0.1f, 0), 0.1f, kAllLayers);
      auto near = Physics::OverlapSphere(c, 0.2f);
      found = found && near.size() == 1 && near[0] == b;
      missed += !found;
    }
    EXPECT_EQ(missed, 0);
  };
  expectFound("in place");
  // Moved boxes go to y = 30 at x = -10 - 2i, 14 apart and away from the grid, which starts at x =
  // 0. expectFound reads each transform afresh, so it looks for them there.
  for (std::size_t i = 0; i < boxes.size(); i += 7) boxes[i]->transform().SetPosition({-10.0f - 2.0f * static_cast<float>(i), 30, 0});
  StepFrames(1);
  expectFound("a seventh of them moved");
}

TEST_F(Queries, CopiesFromTemplatesAndChildrenOfMovedParentsCollide) {
  GameObject& tpl = world().CreateTemplate("Crate");
  tpl.AddComponent<BoxCollider>().size = {2, 2, 2};
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));  // templates are not in the scene
  GameObject& copy = world().Instantiate(tpl, Vec3(0, 0, 10), QuatIdentity());
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.gameObject(), &copy);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);

  GameObject& parent = world().CreateObject("Parent");
  GameObject& child = world().CreateObject("Child", &parent);
  child.transform().SetLocalPosition({0, 0, 5});
  child.AddComponent<SphereCollider>();
  // Only the parent moves, after the child got its collider, so the collider has to pick up a
  // change made above it. The child ends at (20, 0, 5).
  parent.transform().SetPosition({20, 0, 0});
  StepFrames(1);
  ASSERT_TRUE(Physics::Raycast({20, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.gameObject(), &child);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(Queries, BrokenInputsFindNothing) {
  AddBox(world(), {0, 0, 5}, {2, 2, 2});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit, 100));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -1));
  // An infinite range is valid, and this hit also shows that the box was there to be found by the
  // refused casts above.
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(Physics::CheckCapsule({0, 0, 5}, {0, 1, 5}, nan, kAllLayers));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, -1).empty());
  auto& cc = AddMover(world(), {0, 0, 0});
  EXPECT_EQ(cc.Move({nan, 0, 0}), CollisionNone);
  EXPECT_EQ(cc.transform().position(), Vec3(0));
}

TEST_F(Queries, OtherShapesAndBounds) {
  auto& s = world().CreateObject("Sphere");
  s.transform().SetPosition({0, 0, 10});
  // Only x is stretched, yet the cast along z finds a radius of 2: the collider stays round and
  // takes the larger scale.
  s.transform().SetLocalScale({2, 1, 1});
  s.AddComponent<SphereCollider>().radius = 1;
  auto& c = world().CreateObject("Capsule");
  c.transform().SetPosition({5, 0, 10});
  auto& cap = c.AddComponent<CapsuleCollider>();
  cap.direction = 0;  // along x: 2 long, 0.5 radius
  auto& m = world().CreateObject("Mesh");
  auto& mesh = m.AddComponent<MeshCollider>();
  mesh.vertices = {{-5, 0, 20}, {5, 0, 20}, {0, 5, 20}};
  mesh.indices = {0, 1, 2, 0, 1, 9};  // the second triangle has a bad index and is dropped
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);  // scaled sphere: radius 2
  // Lying along x, the capsule covers 4 to 6, so 5.9 meets its rounded end; an upright one would
  // end at 5.5 and be missed.
  ASSERT_TRUE(Physics::Raycast({5.9f, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, &cap);
  ASSERT_TRUE(Physics::Raycast({0, 3, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, &mesh);
  EXPECT_NEAR(hit.distance, 20.0f, 1e-3f);

  Bounds b;
  ASSERT_TRUE(Physics::GetColliderBounds(c, b));
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
  auto& box = AddBox(world(), {1, 2, 3}, {2, 4, 6});
  box.transform().SetRotation(AngleAxis(90, {0, 1, 0}));
  // A quarter turn about y swaps the x and z half sizes, 1 and 3, and the bounds show it without a
  // frame step.
  EXPECT_NEAR(box.bounds().extents.x, 3.0f, 1e-4f);
  EXPECT_NEAR(box.bounds().extents.z, 1.0f, 1e-4f);
  EXPECT_EQ(box.bounds().center, Vec3(1, 2, 3));
  EXPECT_FALSE(Physics::GetRendererBounds(box.gameObject(), b));  // colliders are not renderers
  box.SetEnabled(false);
  EXPECT_FALSE(Physics::GetColliderBounds(box.gameObject(), b));
  EXPECT_EQ(box.bounds().extents, Vec3(0));
}

TEST_F(Queries, LayerNamesComeFromTheEngineAndFromWhatTheGameNames) {
  EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), Layers::IgnoreRaycast);
  EXPECT_EQ(Layers::LayerToName(Layers::UI), "UI");
  struct Case {
    const char* what;
    int layer;
    std::string_view name;
    bool accepted;
  };
  const Case cases[] = {
      {"a free layer", 20, "Crates", true},
      {"the same name again", 20, "Crates", true},
      {"a second free layer", 21, "Ladders", true},
      {"a name another layer has", 22, "Crates", false},
      {"an engine layer", Layers::UI, "Menus", false},
      {"an out-of-range layer", 32, "Far", false},
      {"an empty name", 23, "", false},
  };
  // Order matters: a case sees the names set by earlier ones, so "Crates" on layer 22 is refused
  // because layer 20 holds it. Layers run from 0 to 31, so 32 is out of range.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Layers::SetName(c.layer, c.name), c.accepted);
  }
  EXPECT_EQ(Layers::NameToLayer("Crates"), 20);
  EXPECT_EQ(Layers::LayerToName(21), "Ladders");
  EXPECT_EQ(Layers::LayerToName(22), "");
  EXPECT_EQ(Layers::LayerToName(31), "");
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  // An unknown name adds no bit, in line with NameToLayer giving -1 for it and MaskOf(-1) being
  // empty.
  EXPECT_EQ(GetMask({"Crates", "Ladders", "Nope"}), MaskOf(20) | MaskOf(21));
  EXPECT_EQ(MaskOf(-1), 0u);
  EXPECT_EQ(MaskOf(40), 0u);
}

}  // namespace
}  // namespace sky
