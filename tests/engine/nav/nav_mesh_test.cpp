/*
 * Checks how a navigation mesh is built from a world's colliders and then queried. The mesh is
 * reached through static NavMesh calls, so one mesh is shared by the sampling queries and the
 * agents. Tests fill the world with boxes, build at once, in the background or through a surface
 * component in a scene, then sample points and read the log. A background build has to be stepped
 * through frames before its mesh can be used, and loading another scene drops both the mesh and a
 * build still running.
 */
#include <gtest/gtest.h>

#include "engine/nav/nav_mesh.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {

// Matched word for word against the log by the direct, background and surface builds, so a change
// to the engine's wording has to be repeated here.
constexpr const char* kNothingToBuild = "NavMesh: no static colliders, nothing to build";

class Nav : public testing::GameTestContext {
 protected:
  // Takes the centre and the full size, not half extents: a centre at y = -0.5 with a height of 1
  // puts the top at y = 0. The collider is returned so that a test can get at its object, for
  // instance to switch it off.
  BoxCollider& Box(const Vec3& c, const Vec3& size, bool trigger = false) {
    GameObject& go = world().CreateObject("Box");
    go.transform().SetPosition(c);
    auto& b = go.AddComponent<BoxCollider>();
    b.size = size;
    b.isTrigger = trigger;
    return b;
  }
  // A 40 x 40 ground (top y = 0) with a 4 x 3 x 4 building at the origin.
  void City() {
    Box({0, -0.5f, 0}, {40, 1, 40});
    // Spans -2 to 2 in x and z and 0 to 3 in y. The sampling cases and the gap test rely on these
    // numbers.
    Box({0, 1.5f, 0}, {4, 3, 4});
  }
};

TEST_F(Nav, BuildsFromStaticCollidersAndLogsProgress) {
  // A mesh left over from an earlier test would show up here, since it is not held by the fixture.
  // Sampling without a mesh must simply report nothing found.
  EXPECT_FALSE(NavMesh::available());
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 10));
  City();
  ASSERT_TRUE(NavMesh::Build(world()));
  EXPECT_TRUE(NavMesh::available());
  EXPECT_GT(NavMesh::polygonCount(), 0);
  // The count is the two boxes of City(). Adding a collider there changes this line and the same
  // one in the background test.
  EXPECT_TRUE(log().Contains(LogLevel::Info, "NavMesh: building from 2 colliders (2 boxes, 0 triangles)"));
  EXPECT_TRUE(log().Contains(LogLevel::Info, "NavMesh: built "));
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0);
}

TEST_F(Nav, SamplePositionFindsTheNearestWalkablePointWithinASphere) {
  City();
  ASSERT_TRUE(NavMesh::Build(world()));
  struct Case {
    const char* what;
    Vec3 p;
    float maxDistance;
    bool found;
    float expectY;
  };
  // The roof lies at 1.5 + 3 / 2 = 3, so a point at 3.2 finds it 0.2 below. From inside the
  // building the roof is 2.9 away and the nearest open ground more than 2, both beyond the reach
  // of 1.5. Beside the wall the mesh is held back from the face, yet still starts within reach.
  for (const Case& c : {Case{"on the ground", {10, 0.1f, 10}, 1, true, 0},
                        Case{"above the ground, in reach", {10, 1.5f, 10}, 2, true, 0},
                        Case{"above the ground, out of reach", {10, 5, 10}, 2, false, 0},
                        Case{"on the roof", {0, 3.2f, 0}, 1, true, 3},
                        Case{"inside the building", {0, 0.1f, 0}, 1.5f, false, 0},
                        Case{"by the wall", {2.2f, 0.1f, 0}, 1.5f, true, 0},
                        Case{"off the map", {60, 0, 0}, 5, false, 0}}) {
    SCOPED_TRACE(c.what);
    NavMeshHit hit;
    EXPECT_EQ(NavMesh::SamplePosition(c.p, hit, c.maxDistance), c.found);
    // The flag in the result must agree with the return value on a miss too; position and distance
    // are looked at only after a find.
    EXPECT_EQ(hit.hit, c.found);
    if (!c.found) continue;
    EXPECT_NEAR(hit.position.y, c.expectY, 0.05f);
    EXPECT_NEAR(hit.distance, glm::length(hit.position - c.p), 1e-4f);
    EXPECT_LE(hit.distance, c.maxDistance);
  }
  // Area masks: the only area is bit 0.
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({10, 0, 10}, hit, 1, 0x2));
  EXPECT_TRUE(NavMesh::SamplePosition({10, 0, 10}, hit, 1, 0x1));
}

TEST_F(Nav, SamplePositionUsesTheTrueDistanceNotTheSearchBox) {
  Box({0, -0.5f, 0}, {20, 1, 20});
  ASSERT_TRUE(NavMesh::Build(world()));
  NavMeshHit edge;
  // From x = 30 a reach of 25 gets to x = 5, enough to find the border, which lies a little short
  // of the ground's own edge at 10.
  ASSERT_TRUE(NavMesh::SamplePosition({30, 0, 0}, edge, 25));  // the mesh's +x border
  ASSERT_LT(edge.position.x, 10.0f);
  // Diagonally off the border: inside a 0.8 box, but 0.99 away.
  Vec3 p = edge.position + Vec3(0.7f, 0.7f, 0);
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition(p, hit, 0.8f));
  EXPECT_TRUE(NavMesh::SamplePosition(p, hit, 1.0f));
  EXPECT_NEAR(hit.distance, std::sqrt(0.98f), 0.05f);
}

TEST_F(Nav, TilesJoinWithoutGaps) {
  City();
  NavMeshBuildSettings s;
  s.tileSize = 16;  // about 5 units: dozens of tiles over the city
  ASSERT_TRUE(NavMesh::Build(world(), s));
  EXPECT_TRUE(log().Contains("NavMesh: voxelising "));
  int missing = 0;
  // Samples stop one unit short of the ground's edge at 20, so the margin eroded there is not
  // counted as a gap. Steps of 0.5 are exact in floating point, so both ends are visited.
  for (float x = -19; x <= 19; x += 0.5f) {
    for (float z = -19; z <= 19; z += 0.5f) {
      if (std::fabs(x) < 2.8f && std::fabs(z) < 2.8f) continue;  // the building and its eroded margin
      NavMeshHit hit;
      // The reach is kept far below the grid spacing: a larger one would let mesh on the far side
      // of a seam answer for a hole.
      if (!NavMesh::SamplePosition({x, 0, z}, hit, 0.1f)) ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
}

// Three colliders, each left out for its own reason: a trigger, a box on an inactive object and a
// mover, which is a collider itself. They are the whole world here, so the build must fail with
// the warning.
TEST_F(Nav, TriggersMoversAndInactiveObjectsAreNotGeometry) {
  Box({0, -0.5f, 0}, {10, 1, 10}, true);
  Box({30, -0.5f, 0}, {10, 1, 10}).gameObject().SetActive(false);
  auto& mover = world().CreateObject("Mover");
  mover.transform().SetPosition({60, 0, 0});
  mover.AddComponent<CharacterController>();
  EXPECT_FALSE(NavMesh::Build(world()));
  EXPECT_FALSE(NavMesh::available());
  EXPECT_TRUE(log().Contains(LogLevel::Warning, kNothingToBuild));
}

TEST_F(Nav, AgentsSwitchOffAndWarpOntoTheMesh) {
  City();
  ASSERT_TRUE(NavMesh::Build(world()));
  auto& go = world().CreateObject("Bot");
  go.transform().SetPosition({10, 0, 10});
  auto& agent = go.AddComponent<NavMeshAgent>();
  EXPECT_TRUE(agent.isOnNavMesh());
  // Warping keeps x and z and drops the agent from 1.5 onto the mesh at height 0. From 30 up,
  // below, no mesh is near enough and the call fails.
  EXPECT_TRUE(agent.Warp({-10, 1.5f, -10}));
  EXPECT_NEAR(go.transform().position().x, -10.0f, 1e-4f);
  EXPECT_NEAR(go.transform().position().y, 0.0f, 0.05f);
  EXPECT_FALSE(agent.Warp({-10, 30, -10}));
  agent.SetEnabled(false);
  EXPECT_FALSE(agent.isOnNavMesh());
  go.transform().SetPosition({10, 20, 10});
  // Switching on looks for the mesh again from where the object now stands. At 20 above the ground
  // there is none in reach, so the place held before must not be remembered.
  agent.SetEnabled(true);
  EXPECT_FALSE(agent.isOnNavMesh());
}

TEST_F(Nav, ASurfaceBuildsAtSceneLoadAndTheMeshGoesWithTheScene) {
  world().RegisterScene("City", [](World& w) {
    auto& ground = w.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {20, 1, 20};
    w.CreateObject("Nav").AddComponent<NavMeshSurface>().settings.agentRadius = 0.3f;
  });
  world().RegisterScene("Empty", [](World&) {});
  world().LoadScene("City");
  // No frame has been stepped yet: the surface has to finish its build within the load.
  EXPECT_TRUE(NavMesh::available());
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f));
  world().LoadScene("Empty");
  EXPECT_FALSE(NavMesh::available());
}

TEST_F(Nav, ABackgroundBuildArrivesAtTheStartOfALaterFrame) {
  City();
  ASSERT_TRUE(NavMesh::BuildInBackground(world()));
  // Already logged when the call returns, so the colliders are gathered during the call and not in
  // a later frame.
  EXPECT_TRUE(log().Contains(LogLevel::Info, "NavMesh: building from 2 colliders (2 boxes, 0 triangles)"));
  EXPECT_FALSE(log().Contains("NavMesh: built "));  // written when the mesh is taken in
  // How many frames pass depends on how fast the build runs on the machine, hence the very
  // generous limit.
  ASSERT_TRUE(StepUntil([] { return !NavMesh::building(); }, 100000));
  EXPECT_TRUE(NavMesh::available());
  EXPECT_TRUE(log().Contains(LogLevel::Info, "NavMesh: built "));
  EXPECT_GT(NavMesh::lastBuildMilliseconds(), 0.0);
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition({10, 0.1f, 10}, hit, 1));
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0);
}

TEST_F(Nav, ABackgroundBuildWithATimeArrivesAtThatFrameWhateverTheMachine) {
  City();
  ASSERT_TRUE(NavMesh::BuildInBackground(world(), {}, 0.5));
  // Stops two steps short of the set time; the three frames stepped afterwards carry the clock
  // past it. A build that finishes early must still wait for its time, which keeps the arrival
  // frame the same from run to run.
  StepSeconds(0.5 - 2 * kStep);
  EXPECT_TRUE(NavMesh::building());  // done or not, not yet taken in
  EXPECT_FALSE(NavMesh::available());
  StepFrames(3);
  EXPECT_FALSE(NavMesh::building());
  EXPECT_TRUE(NavMesh::available());
}

TEST_F(Nav, ABackgroundBuildWithNothingToBuildSaysSoAtOnce) {
  // The false return and the cleared building state together tell a caller that there is nothing
  // to wait for.
  EXPECT_FALSE(NavMesh::BuildInBackground(world()));
  EXPECT_FALSE(NavMesh::building());
  EXPECT_TRUE(log().Contains(LogLevel::Warning, kNothingToBuild));
}

TEST_F(Nav, ABackgroundSurfaceCollectsItsGeometryOnlyAfterTheFirstFrame) {
  world().RegisterScene("Bare", [](World& w) {
    auto& s = w.CreateObject("Nav").AddComponent<NavMeshSurface>();
    s.buildInBackground = true;
  });
  world().LoadScene("Bare");
  EXPECT_TRUE(NavMesh::building());  // counted as building from the load
  StepFrames(1);
  // The scene holds no collider, so the warning marks the moment the geometry is looked at: not in
  // the first frame, but in the second, which also ends the building state.
  EXPECT_FALSE(log().Contains(LogLevel::Warning, kNothingToBuild));
  EXPECT_TRUE(NavMesh::building());
  StepFrames(1);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, kNothingToBuild));
  EXPECT_FALSE(NavMesh::building());
}

TEST_F(Nav, ASceneUnloadDropsARunningBackgroundBuild) {
  world().RegisterScene("City", [](World& w) {
    auto& ground = w.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {200, 1, 200};
    auto& s = w.CreateObject("Nav").AddComponent<NavMeshSurface>();
    s.buildInBackground = true;
    // Over a ground of 200 units this makes 2000 x 2000 cells, four million in plan. A coarser
    // size could finish before the unload and leave nothing to drop.
    s.settings.cellSize = 0.1f;  // slow enough to be still running at the unload
  });
  world().RegisterScene("Empty", [](World&) {});
  world().LoadScene("City");
  StepFrames(2);  // the geometry is collected and the worker started in the second frame
  EXPECT_TRUE(NavMesh::building());
  EXPECT_FALSE(NavMesh::available());
  world().LoadScene("Empty");
  EXPECT_FALSE(NavMesh::building());
  // Gives a late result the chance to arrive; it must not be taken in for a scene that is gone.
  StepFrames(2);
  EXPECT_FALSE(NavMesh::available());
  // A synchronous build after a dropped one works as ever.
  Box({0, -0.5f, 0}, {20, 1, 20});
  EXPECT_TRUE(NavMesh::Build(world()));
}

}  // namespace
}  // namespace sky
