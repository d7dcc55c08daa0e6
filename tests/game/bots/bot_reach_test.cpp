// What a bot can reach: the lift of one run of its jumps, the gaps it tries
// (and how it takes off for them), what a fall does, and the bonuses it walks to.
#include <cmath>
#include <limits>
#include <set>

#include "engine/nav/nav_mesh.h"
#include "game/city/climb_curve.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

const float kNotANumber = std::numeric_limits<float>::quiet_NaN();

class Reach : public BotsTest {
 protected:
  // A bot that skips the first collecting phase and never stops at random.
  BotBehavior& Climber(sky::Vec3 at, float height, int count) {
    BotBehavior& b = Bot(at);
    b.initialBonusMin = b.initialBonusMax = 0;
    b.randomStopIntervalMin = b.randomStopIntervalMax = 1e6f;
    BodyOf(b).maxJumpHeight = height;
    BodyOf(b).maxJumpCount = count;
    return b;
  }
  static BotController& BodyOf(BotBehavior& b) { return *b.GetComponent<BotController>(); }
  // A balcony as the towers have them: a solid block from the ground up to `top`.
  sky::GameObject& Balcony(const std::string& name, sky::Vec2 at, float top, sky::Vec2 size = {8, 4}) {
    return Block(name, {at.x, top * 0.5f, at.y}, {size.x, top, size.y});
  }
};

TEST_F(Reach, LiftIsOneRunOfAllJumpsAJumpIntervalApart) {
  struct Case {
    const char* what;
    float height;
    int count;
    float lift;
  };
  const float v10 = std::sqrt(2 * 9.81f * 10);  // take-off speed of a 10-unit jump
  for (const Case& c : {
           Case{"one jump: its height", 2.2f, 1, 2.2f},
           Case{"three tall jumps: each next one leaves a second after the last", 10, 3, 10 + 2 * (v10 - 4.905f)},
           Case{"jumps so low the bot is down before the next: one jump", 1, 3, 1},
           Case{"no height", 0, 3, 0},
           Case{"a height that is not a number", kNotANumber, 3, 0},
           Case{"no jumps", 5, 0, 0},
       }) {
    SCOPED_TRACE(c.what);
    BotBehavior& bot = Climber({0, 0, 0}, c.height, c.count);
    StepFrames(1);  // the behaviour takes its body
    EXPECT_NEAR(bot.Lift(), c.lift, 1e-3f);
    world().Destroy(&bot.gameObject());
    StepFrames(1);
  }
}

// The city's climb curve (what the balance runs assume of bots) and the bot's
// own arithmetic agree: the curve's jump height lifts a run over the rise and
// the step onto the balcony.
TEST_F(Reach, TheCurvesJumpHeightForARiseIsWhatTheBotsRunLiftsOverIt) {
  struct Case {
    float rise;
    int jumps;
  };
  for (const Case& c : {Case{8, 1}, Case{22, 3}, Case{66, 3}, Case{214, 3}, Case{128, 6}}) {
    SCOPED_TRACE(std::to_string(c.rise) + " with " + std::to_string(c.jumps) + " jumps");
    BotBehavior& bot = Climber({0, 0, 0}, BotJumpHeightToClear(c.rise, c.jumps), c.jumps);
    StepFrames(1);
    EXPECT_NEAR(bot.Lift(), c.rise + kStepOver, 0.01f);
    world().Destroy(&bot.gameObject());
    StepFrames(1);
  }
}

TEST_F(Reach, ABotTriesOnlyAGapItsRunClearsAndThenClimbsItInOneAttempt) {
  struct Case {
    const char* what;
    float height;
    int count;
    float top;      // the balcony's top
    bool climbs;    // else it goes collecting without a jump
    int bonuses;    // asked for when it does not climb
  };
  for (const Case& c : {
           // Five low jumps lift 14 units: all five belong to one attempt.
           Case{"many low jumps, one run", 3, 5, 10, true, 0},
           // One jump tops out 1.3 s after take-off: it leaves near the balcony, not 15 units out.
           Case{"a single jump leaves near the balcony", 8, 1, 6, true, 0},
           // 10 + 9.1 = 19.1 of lift for a rise of 30.5: ceil(11.4 / 0.5).
           Case{"a gap taller than its run: bonuses first", 10, 2, 30, false, 23},
       }) {
    SCOPED_TRACE(c.what);
    Ground(60);
    auto& tower = Tower("T", {0, 0}, {{0, c.top + 0.5f, 0}});
    Balcony("Pier", {0, 0}, c.top);
    BotBehavior& bot = Climber({0, 0, -15}, c.height, c.count);
    bot.jumpTriggerDistance2D = 20;
    if (c.climbs) {
      bool wentCollecting = false;
      ASSERT_TRUE(StepUntil(
          [&] {
            wentCollecting = wentCollecting || bot.currentState == BotState::CollectingBonus;
            return bot.currentWaypointIndex > 0;
          },
          60 * 20))
          << "at y " << bot.transform().position().y << " state " << BotStateName(bot.currentState);
      EXPECT_FALSE(wentCollecting);
      EXPECT_EQ(bot.currentJumpAttempts, 1);
      EXPECT_GE(bot.transform().position().y, c.top - 0.1f);  // on the balcony, not beside it
    } else {
      ASSERT_TRUE(StepUntil([&] { return bot.currentState == BotState::CollectingBonus; }, 60 * 5));
      EXPECT_EQ(bot.currentJumpAttempts, 0);
      EXPECT_EQ(bot.requiredBonusesPerWaypoint, c.bonuses);
    }
    world().Destroy(&bot.gameObject());
    world().Destroy(&tower);
    for (const char* n : {"Pier", "Ground"}) world().Destroy(world().Find(n));
    StepFrames(2);
  }
}

TEST_F(Reach, AFallFromItsBalconySendsTheBotCollectingAndThenClimbingFromTheLowestWaypoint) {
  Ground(60);
  Balcony("Low", {0, 0}, 5, {4, 4});
  Tower("T", {0, 0}, {{0, 5.5f, 0}, {0, 40, 12}});
  BotBehavior& bot = Climber({0, 0, -6}, 50, 1);
  ASSERT_TRUE(StepUntil([&] { return bot.currentWaypointIndex == 1; }, 60 * 10));
  EXPECT_GE(bot.transform().position().y, 4.9f);
  // Its jumps now fail it: it walks off the balcony towards the next waypoint and drops.
  BodyOf(bot).enableJump = false;
  ASSERT_TRUE(StepUntil([&] { return bot.currentState != BotState::Climbing; }, 60 * 10));
  EXPECT_EQ(bot.currentState, BotState::CollectingBonus);
  EXPECT_NEAR(bot.transform().position().y, 0.0f, 0.1f);
  EXPECT_EQ(bot.currentWaypointIndex, 0);  // not the one above the balcony, reached from under it
  EXPECT_GE(bot.requiredBonusesPerWaypoint, 1);
}

TEST_F(Reach, TheBotGoesOnlyForBonusesItCanWalkTo) {
  struct Case {
    const char* what;
    bool mesh;
    sky::Vec3 bot;
    int waypoint;                     // past its climb's first waypoint: up on a balcony of its climb
    std::set<std::string> reachable;  // of Street, Balcony, Midair
  };
  for (const Case& c : {
           Case{"on the street: the street's", true, {10, 0, 10}, 0, {"Street"}},
           Case{"on a balcony of its climb: that balcony's only", true, {-20, 20, 0}, 1, {"Balcony"}},
           Case{"on a balcony it is not climbing: also the street's below", true, {-20, 20, 0}, 0, {"Street", "Balcony"}},
           Case{"no mesh: those hovering over its own level", false, {10, 0, 10}, 0, {"Street"}},
           Case{"no mesh, on a balcony of its climb", false, {-20, 20, 0}, 1, {"Balcony"}},
       }) {
    SCOPED_TRACE(c.what);
    Ground(60);
    Balcony("Balcony", {-20, 0}, 20, {8, 8});
    Bonus({10, 1, 0}).SetName("Street");
    Bonus({-20, 21, 0}).SetName("Balcony");
    Bonus({20, 15, 0}).SetName("Midair");  // over nothing one can stand on within 2 units
    if (c.mesh) {
      ASSERT_TRUE(sky::NavMesh::Build(world()));
    }
    BotBehavior& bot = Bot(c.bot);
    StepFrames(2);  // standing on its floor
    bot.currentWaypointIndex = c.waypoint;
    std::set<std::string> reachable, drawn;
    for (sky::GameObject* b : world().FindGameObjectsWithTag("HeightBonus"))
      if (bot.CanReachBonus(*b)) reachable.insert(b->name());
    EXPECT_EQ(reachable, c.reachable);
    for (int i = 0; i < 40; ++i) drawn.insert(bot.FindRandomBonus()->name());
    EXPECT_EQ(drawn, c.reachable);
    sky::NavMesh::Clear(world());
    world().Destroy(&bot.gameObject());
    for (sky::GameObject* b : world().FindGameObjectsWithTag("HeightBonus")) world().Destroy(b);
    for (const char* n : {"Ground", "Balcony"}) world().Destroy(world().Find(n));
    StepFrames(2);
  }
}

TEST_F(Reach, WithNoBonusItCanWalkToTheBotClimbsOnOnceItsGrowingJumpClearsTheWaypoint) {
  Ground(60);
  Balcony("Balcony", {-20, 0}, 20, {8, 8});
  Bonus({-20, 21, 0});
  ASSERT_TRUE(sky::NavMesh::Build(world()));
  BotBehavior& bot = Climber({0, 0, 0}, 1, 1);
  bot.jumpHeightIncreaseInterval = 1;  // +0.5 units a second
  Tower("T", {10, 0}, {{10, 3, 0}});
  ASSERT_TRUE(StepUntil([&] { return bot.currentState == BotState::CollectingBonus; }, 60 * 2));
  EXPECT_EQ(bot.requiredBonusesPerWaypoint, 4);  // ceil((3 - 1) / 0.5)
  ASSERT_TRUE(StepUntil([&] { return bot.currentState == BotState::Climbing; }, 60 * 10));
  EXPECT_GE(bot.Lift(), 3.0f);
  EXPECT_EQ(bot.collectedBonuses, 0);
  // It never set off for the bonus on the balcony.
  EXPECT_LT(BotBehavior::GetDistance2D(bot.transform().position(), {0, 0, 0}), 1.0f);
}

}  // namespace
}  // namespace game::testing
