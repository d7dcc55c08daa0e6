// The beacon's line of arrows: how many, where, which way, and how it follows
// both ends as they move.
#include <cmath>
#include <limits>

#include "tests/game/tutorial/tutorial_fixture.h"

namespace game::testing {
namespace {

using sky::Vec3;

// Two messages for one condition: this one comes from following a target that is already set, the
// next from SetTarget itself. Counting them apart shows which path gave up.
constexpr const char* kTooCloseToUpdate =
    "TutorialBeacon: Эффективное расстояние меньше или равно нулю. Стрелки не будут обновляться.";
constexpr const char* kTooCloseToCreate =
    "TutorialBeacon: Эффективное расстояние меньше или равно нулю. Стрелки не будут созданы.";
constexpr const char* kNullTarget = "TutorialBeacon: Попытка установить null как цель.";
// Expected as well when the distance, not the spacing, is what cannot be used.
constexpr const char* kRefused = "TutorialBeacon: arrowSpacing must be a positive number";

class BeaconTest : public TutorialTest {
 protected:
  // A NaN coordinate makes the comparison false, so a broken position cannot pass as near.
  static bool Near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }
};

TEST_F(BeaconTest, TheArrowCountFollowsTheEffectiveDistanceAndSpacing) {
  struct Case {
    float distance, spacing, offset;
    int arrows;
  };
  // The expected count is the whole part of (distance - offset) / spacing: (10 - 2) / 2 = 4, and
  // (10 - 0) / 3 = 3.33 gives 3. At 3.99 the effective distance is 1.99, less than one spacing. A
  // million units would ask for 499999 arrows, hence the cap.
  const Case cases[] = {
      {10, 2, 2, 4},             // the defaults: 2, 4, 6, 8 units along
      {8, 2, 2, 3},              // effective exactly 3 × spacing
      {3.99f, 2, 2, 0},          // effective just below one spacing: none
      {10, 0.5f, 2, 16},
      {10, 3, 0, 3},
      {1e6f, 2, 2, TutorialBeacon::kMaxArrows},  // capped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " spacing " << c.spacing);
    ResetWorld();
    // Without this the no-warning check below would also count lines logged by earlier cases.
    log().Clear();
    auto& beacon = Beacon();
    beacon.arrowSpacing = c.spacing;
    beacon.initialArrowOffset = c.offset;
    // Spacing and offset are set first because SetTarget lays the line at once.
    beacon.SetTarget(&Marker("Target", {0, 0, c.distance}));
    EXPECT_EQ(static_cast<int>(beacon.arrows.size()), c.arrows);
    // The per-frame update must arrive at the same count as SetTarget did.
    StepFrames(1);
    EXPECT_EQ(static_cast<int>(beacon.arrows.size()), c.arrows);
    // Even the 3.99 case stays silent: too short for one arrow is not yet too close, which needs
    // an effective distance of zero or less.
    EXPECT_EQ(log().CountLevel(sky::LogLevel::Warning), 0) << log().Dump();
  }
}

TEST_F(BeaconTest, ArrowsSitAlongTheLineAboveItAndFaceTheTarget) {
  auto& beacon = Beacon({1, 0, 1});
  beacon.SetTarget(&Marker("Target", {11, 0, 1}));
  ASSERT_EQ(beacon.arrows.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    auto& t = beacon.arrows[static_cast<std::size_t>(i)]->transform();
    // Starting from x = 1, the arrows stand at x = 3, 5, 7 and 9, one unit above the line.
    EXPECT_TRUE(Near(t.position(), {1 + 2.0f * (i + 1), 1, 1})) << i;
    EXPECT_TRUE(Near(t.forward(), {1, 0, 0})) << i;
    EXPECT_EQ(t.parent(), &beacon.transform());
  }
  // The extra rotation turns each arrow in its own frame: pitched 90° its
  // forward axis points down, whatever way the line runs.
  beacon.arrowRotation = {90, 0, 0};
  // The next frame picks up the new rotation; no second SetTarget is needed.
  StepFrames(1);
  for (auto& a : beacon.arrows) {
    EXPECT_TRUE(Near(a->transform().forward(), {0, -1, 0}));
    // Up swings round to the line's direction, +x. A pitch about the world's x axis would have
    // left forward at +x, so these checks pin the order in which the two rotations combine.
    EXPECT_TRUE(Near(a->transform().up(), {1, 0, 0}));
  }
}

TEST_F(BeaconTest, TheHeightOffsetRaisesTheAimAndIsLimitedToTenUnits) {
  struct Case {
    float offset, aimY;
  };
  // Offsets within the limit pass through unchanged; 50 and -50 are cut to 10 and -10.
  for (const Case& c : {Case{3, 3}, Case{-4, -4}, Case{50, 10}, Case{-50, -10}}) {
    SCOPED_TRACE(c.offset);
    ResetWorld();
    auto& beacon = Beacon();
    beacon.targetHeightOffset = c.offset;
    beacon.SetTarget(&Marker("Target", {0, 0, 20}));
    EXPECT_TRUE(Near(beacon.AimPoint(), {0, c.aimY, 20}));
    // The line slants towards the raised aim while the one-unit lift stays vertical. With offset 3
    // the direction is about (0, 0.148, 0.989), so the first arrow stands near (0, 1.297, 1.978).
    Vec3 d = glm::normalize(Vec3(0, c.aimY, 20));
    ASSERT_FALSE(beacon.arrows.empty());
    EXPECT_TRUE(Near(beacon.arrows[0]->transform().position(), d * 2.0f + Vec3(0, 1, 0)));
    EXPECT_TRUE(Near(beacon.arrows[0]->transform().forward(), d));
  }
}

TEST_F(BeaconTest, MovingTwoUnitsCloserRemovesOnlyTheFarthestArrow) {
  auto& beacon = Beacon();
  beacon.SetTarget(&Marker("Target", {0, 0, 10}));
  ASSERT_EQ(beacon.arrows.size(), 4u);
  std::vector<sky::GameObject*> before;
  for (auto& a : beacon.arrows) before.push_back(a.get());
  // This Ref reads as empty once its object is destroyed. The raw pointers in `before` serve only
  // to compare identity.
  sky::Ref<sky::GameObject> farthest = before[3];
  // The distance falls to 8 and the effective distance to 6, so three arrows remain, now at z = 4,
  // 6 and 8.
  beacon.transform().SetPosition({0, 0, 2});
  StepFrames(1);
  ASSERT_EQ(beacon.arrows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(beacon.arrows[static_cast<std::size_t>(i)].get(), before[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(Near(beacon.arrows[static_cast<std::size_t>(i)]->transform().position(), {0, 1, 4.0f + 2 * i}));
  }
  EXPECT_FALSE(farthest);  // destroyed at the end of that frame
  // Nothing is re-created while the count stays.
  StepFrames(3);
  EXPECT_EQ(beacon.arrows[0].get(), before[0]);
}

TEST_F(BeaconTest, HiddenArrowsKeepFollowingAndNewOnesAreBornHidden) {
  auto& beacon = Beacon();
  auto& target = Marker("Target", {0, 0, 10});
  beacon.SetTarget(&target);
  beacon.ToggleArrows(false);
  // (20 - 2) / 2 = 9 arrows, so five are created while the line is hidden and must take over that
  // state.
  target.transform().SetPosition({0, 0, 20});
  StepFrames(1);
  ASSERT_EQ(beacon.arrows.size(), 9u);
  for (auto& a : beacon.arrows) EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(Near(beacon.arrows[8]->transform().position(), {0, 1, 18}));
  // Showing takes effect at once, with no frame in between.
  beacon.ToggleArrows(true);
  for (auto& a : beacon.arrows) EXPECT_TRUE(a->activeSelf());
}

TEST_F(BeaconTest, TooCloseClearsTheLineWithOneWarningPerApproach) {
  auto& beacon = Beacon();
  auto& target = Marker("Target", {0, 0, 10});
  beacon.SetTarget(&target);
  // The effective distance is now -0.5, and thirty frames of it may warn only once.
  target.transform().SetPosition({0, 0, 1.5f});
  StepFrames(30);
  EXPECT_TRUE(beacon.arrows.empty());
  EXPECT_EQ(log().Count(kTooCloseToUpdate), 1);
  // Moving away rebuilds the line and rearms the warning, so the next approach brings the count to
  // 2.
  target.transform().SetPosition({0, 0, 10});
  StepFrames(1);
  EXPECT_EQ(beacon.arrows.size(), 4u);
  // Exactly the offset: an effective distance of 0 already counts as too close.
  target.transform().SetPosition({0, 0, 2});
  StepFrames(5);
  EXPECT_EQ(log().Count(kTooCloseToUpdate), 2);
  // Aimed from that close, nothing is built.
  beacon.SetTarget(&target);
  EXPECT_EQ(log().Count(kTooCloseToCreate), 1);
  EXPECT_TRUE(beacon.arrows.empty());
}

TEST_F(BeaconTest, ASpacingOfZeroOrANonFiniteDistanceLaysNoArrowsWithOneError) {
  struct Case {
    const char* name;
    float spacing;
    Vec3 target;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // None of these gives a usable count: 8 / 0 is infinite, for one. NaN compares false with
  // everything, so a plain test for spacing <= 0 would let it through.
  const Case cases[] = {
      {"spacing 0", 0, {0, 0, 10}},
      {"negative spacing", -2, {0, 0, 10}},
      {"NaN spacing", nan, {0, 0, 10}},
      {"infinite distance", 2, {0, 0, inf}},
      {"NaN position", 2, {nan, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    log().Clear();
    auto& beacon = Beacon();
    beacon.arrowSpacing = c.spacing;
    beacon.SetTarget(&Marker("Target", c.target));
    StepFrames(20);
    EXPECT_TRUE(beacon.arrows.empty());
    EXPECT_EQ(beacon.ArrowCount(), 0);
    // One error for SetTarget and the twenty frames together.
    EXPECT_EQ(log().Count(kRefused), 1) << log().Dump();
  }
}

TEST_F(BeaconTest, ANullTargetIsRefusedAndTheOldOneKept) {
  auto& beacon = Beacon();
  auto& target = Marker("Target", {0, 0, 10});
  beacon.SetTarget(&target);
  beacon.SetTarget(nullptr);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNullTarget));
  EXPECT_EQ(beacon.target.get(), &target);
  // The refusal comes before anything is cleared, so the laid line survives too.
  EXPECT_EQ(beacon.arrows.size(), 4u);
}

TEST_F(BeaconTest, EveryArrowTakesTheBeaconColourOnItsOwnMaterial) {
  auto& beacon = Beacon();
  beacon.arrowColor = sky::Color(1, 0.6f, 0.1f, 1);
  // Taken before the arrows exist: tinting this material instead of a copy would recolour the
  // template, which the white check below would catch.
  auto shared = beacon.arrowTemplate->GetComponent<sky::MeshRenderer>()->sharedMaterial;
  beacon.SetTarget(&Marker("Target", {0, 0, 10}));
  for (auto& a : beacon.arrows) EXPECT_EQ(a->GetComponent<sky::MeshRenderer>()->sharedMaterial->color(), beacon.arrowColor);
  EXPECT_EQ(shared->color(), sky::Color::White());
  // A template without a renderer keeps its look, said once.
  ResetWorld();
  log().Clear();
  auto& bare = Beacon({0, 0, 0}, /*withRenderer=*/false);
  bare.SetTarget(&Marker("Target", {0, 0, 10}));
  StepFrames(10);
  EXPECT_EQ(bare.arrows.size(), 4u);
  // One error in total, not one for each of the four arrows or ten frames.
  EXPECT_EQ(log().CountLevel(sky::LogLevel::Error), 1) << log().Dump();
}

TEST_F(BeaconTest, WithoutATemplateTheLineStaysEmpty) {
  auto& beacon = Beacon();
  // The fixture has already supplied a template, so it is removed before SetTarget could use it.
  beacon.arrowTemplate = nullptr;
  beacon.SetTarget(&Marker("Target", {0, 0, 10}));
  StepFrames(2);
  EXPECT_TRUE(beacon.arrows.empty());
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "TutorialBeacon: "));
}

}  // namespace
}  // namespace game::testing
