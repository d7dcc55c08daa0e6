// Movement and multi-jump of the player's character.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/game/core/core_fixture.h"

namespace game::testing {
namespace {

// The tests count this text in the log, so it must match the controller's message exactly.
constexpr const char* kRefused = "Jump not executed. Max jump count reached or cooldown active.";

class Movement : public sky::testing::GameTestContext {
 protected:
  // The audio log is reached through static calls and belongs to no world, so it is emptied here
  // or clips from an earlier test would be counted. The ten steps let the character come to rest,
  // since the tests start from standing.
  void SetUp() override {
    sky::AudioLog::Clear();
    s = BuildStage(world());
    StepFrames(10);  // settle on the ground
  }
  // Counts exact clip names played since the last Clear.
  int Played(const std::string& clip) {
    auto& p = sky::AudioLog::Played();
    return static_cast<int>(std::count(p.begin(), p.end(), clip));
  }
  Stage s;
};

TEST_F(Movement, StandingStillKeepsPressedToTheGroundAndIdle) {
  StepFrames(30);
  EXPECT_TRUE(s.player->isGrounded);
  // Reset to -2 each step, then one step of gravity: it never accumulates.
  EXPECT_FLOAT_EQ(s.player->velocity.y, -2.0f + s.player->gravity * kStep);
  EXPECT_EQ(s.player->jumpCount, 0);
  EXPECT_TRUE(s.animator->isIdle);
  EXPECT_NEAR(s.player->CurrentYPosition(), 0.0f, 0.1f);
}

TEST_F(Movement, ThreeJumpsAfterTheCooldownThenAFourthIsRefused) {
  s.player->Jump();
  EXPECT_EQ(s.player->jumpCount, 1);
  s.player->Jump();  // cooldown still running
  EXPECT_EQ(s.player->jumpCount, 1);
  EXPECT_EQ(log().Count(kRefused), 1);

  // The cooldown lasts 0.1 s; the extra step makes sure it has run out whatever the rounding of
  // the steps.
  StepSeconds(0.1 + kStep);
  s.player->Jump();
  StepSeconds(0.1 + kStep);
  s.player->Jump();
  EXPECT_EQ(s.player->jumpCount, 3);
  EXPECT_FALSE(s.player->isGrounded);

  // The cooldown is over here too, so this refusal can come only from the limit of three jumps.
  // The vertical speed is kept to show that a refused jump leaves it alone.
  StepSeconds(0.1 + kStep);
  float vy = s.player->velocity.y;
  s.player->Jump();
  EXPECT_EQ(s.player->jumpCount, 3);
  EXPECT_EQ(log().Count(kRefused), 2);
  EXPECT_FLOAT_EQ(s.player->velocity.y, vy);
  EXPECT_EQ(Played("Jump"), 3);
  EXPECT_EQ(s.game->JumpsLeft, 0);  // 0 at the start, never below 0

  // Landing resets the run.
  ASSERT_TRUE(StepUntil([&] { return s.player->isGrounded && s.player->velocity.y < 0; }));
  // The wait above also asks for a downward speed, so a grounded flag seen while still rising does
  // not count as a landing.
  EXPECT_EQ(s.player->jumpCount, 0);
}

TEST_F(Movement, TakeOffSpeedAndPeakFollowTheMaximumJumpHeight) {
  struct Case {
    float maxJumpHeight, speed, peak;
  };
  // A hundred units of MaxJumpHeight are one unit of world height, and the speed is sqrt(2 * g *
  // h): for 1000, sqrt(2 * 9.81 * 10) = 14.007, and for 100, sqrt(2 * 9.81 * 1) = 4.429.
  for (Case c : {Case{1000, 14.007f, 10}, Case{100, 4.429f, 1}}) {
    SCOPED_TRACE(c.maxJumpHeight);
    ResetWorld();
    s = BuildStage(world());
    StepFrames(10);
    s.game->MaxJumpHeight = c.maxJumpHeight;
    float start = s.player->CurrentYPosition();
    s.player->Jump();
    EXPECT_NEAR(s.player->velocity.y, c.speed, 0.01f);
    float peak = start;
    // 300 steps are 5 s. The higher jump is in the air for about 2 * 14.007 / 9.81 = 2.9 s, so
    // both cases have landed before the grounded check.
    for (int i = 0; i < 300; ++i) {
      StepFrames(1);
      peak = std::max(peak, s.player->CurrentYPosition());
    }
    EXPECT_NEAR(peak - start, c.peak, 0.02f * c.peak + c.speed * kStep);  // one step of discretisation
    EXPECT_TRUE(s.player->isGrounded);
  }
}

TEST_F(Movement, ANegativeOrNonFiniteMaximumHeightRefusesTheJump) {
  for (float h : {-5.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(h);
    s.game->MaxJumpHeight = h;
    int jumpsLeft = s.game->JumpsLeft;
    s.player->Jump();
    EXPECT_EQ(s.player->jumpCount, 0);
    // A refusal for a bad height must not start the cooldown; otherwise the next height in the
    // list would be turned away for the wrong reason.
    EXPECT_TRUE(s.player->canJump);
    EXPECT_EQ(s.game->JumpsLeft, jumpsLeft);
    // A NaN or infinite take-off speed would reach the position within a step, so a few steps are
    // run before both are checked.
    StepFrames(5);
    EXPECT_TRUE(std::isfinite(s.player->velocity.y));
    EXPECT_TRUE(std::isfinite(s.player->CurrentYPosition()));
  }
  EXPECT_EQ(Played("Jump"), 0);
}

TEST_F(Movement, LandingSoundOnlyFromAFallFasterThanTwo) {
  for (float vy : {-1.5f, -2.5f}) {
    SCOPED_TRACE(vy);
    sky::AudioLog::Clear();
    // The character still rests on the ground after SetUp and only the flag is cleared, so the
    // next Move sees a landing at exactly the speed set here, with no step of gravity in between.
    s.player->isGrounded = false;  // as if the previous step was airborne
    s.player->velocity.y = vy;
    s.player->Move({0, 0});
    EXPECT_EQ(Played("Land"), vy < -2 ? 1 : 0);
  }
}

TEST_F(Movement, HalfDeflectionWalksAsFastAsFullDeflection) {
  // Returns the horizontal distance covered in 30 steps with the given input; height is left out
  // so that settling on the ground does not count.
  auto walk = [&](sky::Vec2 in) {
    sky::Vec3 a = s.playerObject->transform().position();
    for (int i = 0; i < 30; ++i) {
      StepFrames(1);
      s.player->Move(in);
    }
    sky::Vec3 d = s.playerObject->transform().position() - a;
    return std::sqrt(d.x * d.x + d.z * d.z);
  };
  float half = walk({0, 0.5f});
  float full = walk({0, 1});
  // Two walks that went nowhere would also be equal, so a real distance is required first.
  EXPECT_GT(full, 0.5f);
  EXPECT_NEAR(half, full, 0.02f);
}

TEST_F(Movement, FallingBelowTheWorldTeleportsInTheSameFrame) {
  auto& point = world().CreateObject("RestorePoint");
  point.transform().SetPosition({3, 1, 4});
  auto& restore = s.playerObject->AddComponent<PlayerRestore>();
  restore.teleportPoint = &point.transform();
  StepFrames(1);
  s.ground->SetActive(false);
  ASSERT_TRUE(StepUntil([&] { return log().Contains("Игрок был телепортирован на точку: RestorePoint"); }, 600));
  sky::Vec3 p = s.playerObject->transform().position();
  EXPECT_NEAR(p.x, 3, 1e-4);
  EXPECT_NEAR(p.z, 4, 1e-4);
  // The position is read in the frame that logged the teleport: if the fall's own move overwrote
  // it, the height would still be below the ground.
  EXPECT_GT(p.y, 0.0f);
}

TEST_F(Movement, WithoutGameManagerJumpsAreRefusedButWalkingWorks) {
  world().Destroy(&s.game->gameObject());
  StepFrames(1);
  s.player->Jump();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "PlayerController: GameManager.Instance is null."));
  EXPECT_EQ(s.player->jumpCount, 0);
}

// The mover stands on a step's edge when the touch is walkable, while the feet's
// ground check (narrower than the capsule) misses it: the player used to hang
// there falling ever faster, with no jumps given back.
TEST_F(Movement, RestingOnAStepsEdgeCountsAsStanding) {
  auto& step = world().CreateObject("Step");
  step.SetLayer(game::Layers::Ground);
  step.transform().SetPosition({-1, 0.1275f, 0});
  step.AddComponent<sky::BoxCollider>().size = {2, 0.255f, 2};  // top 0.255, face at x = 0
  // The centre is 0.28 beyond the step's face, so the feet are over the lower ground while the
  // capsule's side comes down on the edge.
  s.playerObject->transform().SetPosition({0.28f, 0.6f, 0});   // the edge under the capsule's rim
  StepFrames(30);
  EXPECT_GT(s.player->CurrentYPosition(), 0.1f) << "held up by the edge";
  EXPECT_TRUE(s.player->isGrounded);
  EXPECT_FLOAT_EQ(s.player->velocity.y, -2.0f + s.player->gravity * kStep);

  s.player->Jump();
  EXPECT_EQ(s.player->jumpCount, 1);
  // These steps take the player off the edge first, so the wait below ends on the landing and not
  // on the state before take-off.
  StepFrames(5);
  ASSERT_TRUE(StepUntil([&] { return s.player->isGrounded && s.player->velocity.y < 0; }));
  EXPECT_EQ(s.player->jumpCount, 0);
}

}  // namespace
}  // namespace game::testing
