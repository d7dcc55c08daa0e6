// The bot's safeguards: the stuck check, the random stops and the obstacle
// avoidance over the navigation mesh.
#include <cmath>

#include "engine/nav/nav_mesh.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

// Each behaviour test lets a bot run until a safeguard shows in its flags, then compares the time,
// the direction held by its BotController or the distance moved with what the settings allow.
// Where another safeguard would disturb the run, its interval is set to 1e6 s, far beyond the
// length of a test. The avoidance tests add a wall between the bot and its bonus, and build the
// navigation mesh only where a side has to be confirmed as walkable.
class Safeguards : public BotsTest {
 protected:
  void SetUp() override { Ground(60); }
  BotController& BodyOf(BotBehavior& b) { return *b.GetComponent<BotController>(); }
  // The angle is unsigned, from 0 to 180 degrees, so the sense of a turn needs a check of its own.
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; hence
  // the clamp. Neither vector may be zero.
  static float AngleBetween(sky::Vec2 a, sky::Vec2 b) {
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)) * sky::kRad2Deg;
  }
};

TEST_F(Safeguards, DirectionsTurnInOneSense) {
  struct Case {
    sky::Vec2 in;
    float degrees;
    sky::Vec2 out;
  };
  // Positive degrees turn from the first axis towards the second. The result has length 1 whatever
  // the input's length, as 2, 0 turned by 180 shows, and zero stays zero.
  for (const Case& c : {Case{{1, 0}, 90, {0, 1}}, Case{{0, 1}, 90, {-1, 0}}, Case{{1, 0}, 60, {0.5f, 0.8660254f}},
                        Case{{2, 0}, 180, {-1, 0}}, Case{{0, 0}, 90, {0, 0}}}) {
    SCOPED_TRACE(c.degrees);
    sky::Vec2 r = BotBehavior::RotateVector(c.in, c.degrees);
    EXPECT_NEAR(r.x, c.out.x, 1e-5f);
    EXPECT_NEAR(r.y, c.out.y, 1e-5f);
  }
}

TEST_F(Safeguards, ABotStandingStillOffItsWaypointIsThrownSidewaysWithAJump) {
  // No bonus to walk to: the first phase waits, and the bot stands.
  BotBehavior& bot = Bot({0, 0, 0});
  bot.randomStopIntervalMin = bot.randomStopIntervalMax = 1e6f;
  ASSERT_TRUE(StepUntil([&] { return bot.isRecovering; }, 60));
  EXPECT_NEAR(world().time().time, 0.2, 0.05);
  EXPECT_TRUE(bot.isJumping);
  EXPECT_EQ(BodyOf(bot).currentJumpCount, 1);
  // A standing bot has no direction to turn, so the recovery must supply a whole one of its own.
  EXPECT_NEAR(glm::length(BodyOf(bot).AIMoveDirection()), 1.0f, 1e-4f);
  sky::Vec3 from = bot.transform().position();
  StepSeconds(1);
  EXPECT_GT(glm::length(bot.transform().position() - from), 2.0f);  // walking that way meanwhile
  // Together with the second above, 2.1 s have passed since the recovery began, and both flags
  // must have been cleared.
  StepSeconds(1.1);
  EXPECT_FALSE(bot.isRecovering);
  EXPECT_FALSE(bot.isJumping);
}

TEST_F(Safeguards, AStuckBotsDirectionTurnsBySixtyToOneHundredTwentyDegrees) {
  BotBehavior& bot = Bot({0, 0, 0});
  bot.randomStopIntervalMin = bot.randomStopIntervalMax = 1e6f;
  StepFrames(1);
  BotController& body = BodyOf(bot);
  body.moveSpeed = 0;  // it never gets anywhere: stuck at every check
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(StepUntil([&] { return !bot.isRecovering; }, 300));
    // The direction is set only after the former recovery has ended, so the turn is measured from
    // 1, 0 and not from the direction of the last throw.
    body.SetAIMoveDirection({1, 0});
    ASSERT_TRUE(StepUntil([&] { return bot.isRecovering; }, 60));
    sky::Vec2 d = body.AIMoveDirection();
    float a = AngleBetween({1, 0}, d);
    EXPECT_GE(a, 60.0f - 0.01f);
    EXPECT_LE(a, 120.0f + 0.01f);
    EXPECT_GT(d.y, 0.0f);  // always the same sense
  }
}

TEST_F(Safeguards, ARandomStopPausesABotThatIsNotClimbing) {
  BotBehavior& bot = Bot({0, 0, 0});
  // Equal bounds take the chance out of both draws: the stop begins at 1 s and lasts 2 s, so it
  // still holds 1.9 s later and is over at 2.1 s.
  bot.randomStopIntervalMin = bot.randomStopIntervalMax = 1;
  bot.randomStopDurationMin = bot.randomStopDurationMax = 2;
  Bonus({20, 1, 0});
  ASSERT_TRUE(StepUntil([&] { return bot.isRandomlyStopped; }, 120));
  EXPECT_NEAR(world().time().time, 1.0, 0.05);
  StepSeconds(1.9);
  EXPECT_TRUE(bot.isRandomlyStopped);
  StepSeconds(0.2);
  EXPECT_FALSE(bot.isRandomlyStopped);
}

TEST_F(Safeguards, AClimbingBotIsNeverStoppedAtRandom) {
  BotBehavior& bot = Bot({0, 0, 0});
  bot.initialBonusMin = bot.initialBonusMax = 0;
  bot.randomStopIntervalMin = bot.randomStopIntervalMax = 0.5f;
  // Without speed the bot never reaches the tower, 30 units away, and stays in the climbing state
  // throughout. It would count as stuck for that, so the stuck check is put off as well.
  bot.GetComponent<BotController>()->moveSpeed = 0;
  bot.stuckCheckInterval = 1e6f;
  Tower("T", {0, 30}, {{0, 0.5f, 30}});
  for (int i = 0; i < 240; ++i) {
    StepFrames(1);
    ASSERT_FALSE(bot.isRandomlyStopped);
  }
  EXPECT_EQ(bot.currentState, BotState::Climbing);
}

class Avoidance : public Safeguards {
 protected:
  // This replaces the base's SetUp, so the ground has to be laid here again. The wall spans z from
  // -2 to 2, across the straight line to the bonus.
  void SetUp() override {
    Ground(60);
    Block("Wall", {3, 1.5f, 0}, {1, 3, 4});  // across the way east, 2.5 units ahead
  }
  BotBehavior& Walker() {
    BotBehavior& bot = Bot({0, 0, 0});
    bot.randomStopIntervalMin = bot.randomStopIntervalMax = 1e6f;
    bot.stuckCheckInterval = 1e6f;
    Bonus({10, 1, 0});  // behind the wall
    return bot;
  }
};

TEST_F(Avoidance, AWallAheadBlendsInASideThatTheMeshConfirms) {
  // The mesh is built once the ground and the wall stand, so that it covers the free ground beside
  // the wall.
  ASSERT_TRUE(sky::NavMesh::Build(world()));
  BotBehavior& bot = Walker();
  ASSERT_TRUE(StepUntil([&] { return bot.isAvoidingObstacle; }, 120));
  // Heading east (1, 0, 0): the first side tried is (d.z, 0, -d.x) = (0, 0, -1), and it is walkable.
  EXPECT_NEAR(bot.obstacleAvoidanceDirection.x, 0.0f, 1e-3f);
  EXPECT_NEAR(bot.obstacleAvoidanceDirection.z, -1.0f, 1e-3f);
  // The way ahead and the side are added and normalised: (1, 0) + (0, -1) has length sqrt(2),
  // which leaves about 0.71 of each. The second component is the world's z.
  sky::Vec2 d = bot.GetMoveDirection({10, bot.transform().position().y, 0});
  EXPECT_NEAR(d.x, std::sqrt(0.5f), 0.05f);
  EXPECT_NEAR(d.y, -std::sqrt(0.5f), 0.05f);
  // It walks round the wall and gets to the bonus.
  ASSERT_TRUE(StepUntil([&] { return bot.collectedBonuses >= 1; }, 1200));
}

TEST_F(Avoidance, WithoutAWalkableSideThereIsNoAvoidance) {
  BotBehavior& bot = Walker();  // no navigation mesh at all
  // At 4 units/s this is time enough to cover the 2.5 units to the wall, so the bot has met it.
  StepSeconds(1.5);
  EXPECT_FALSE(bot.isAvoidingObstacle);
}

TEST_F(Avoidance, InTheAirNoRayIsCastAndAnAvoidanceEnds) {
  ASSERT_TRUE(sky::NavMesh::Build(world()));
  BotBehavior& bot = Walker();
  ASSERT_TRUE(StepUntil([&] { return bot.isAvoidingObstacle; }, 120));
  BotController& body = BodyOf(bot);
  body.maxJumpHeight = 3;
  body.Jump();
  bot.isJumping = false;  // a jump of its body alone: the height decides
  ASSERT_TRUE(StepUntil([&] { return bot.transform().position().y > 1.5f; }, 120));
  // A 3-unit jump still rises at about 5.4 units/s when it passes 1.5, so the bot stays above that
  // height for the whole wait.
  StepSeconds(0.15);
  EXPECT_FALSE(bot.isAvoidingObstacle);
}

}  // namespace
}  // namespace game::testing
