// The bot's state machine: which building, which waypoint, how many bonuses,
// and what happens at a waypoint.
#include <cmath>
#include <limits>

#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class Behaviour : public BotsTest {
 protected:
  void SetUp() override { Ground(); }
  // A bot that skips the first collecting phase and never stops at random.
  BotBehavior& Climber(sky::Vec3 at, float height = 1, int count = 1) {
    BotBehavior& b = Bot(at);
    // With equal bounds a random draw has one possible result, here 0 bonuses. The stop interval
    // below is pushed a million seconds away, far past the end of any test.
    b.initialBonusMin = b.initialBonusMax = 0;
    b.randomStopIntervalMin = b.randomStopIntervalMax = 1e6f;
    b.GetComponent<BotController>()->maxJumpHeight = height;
    b.GetComponent<BotController>()->maxJumpCount = count;
    return b;
  }
  BotController& BodyOf(BotBehavior& b) { return *b.GetComponent<BotController>(); }
};

// Each case builds its own bot and towers, marks some as conquered or destroyed, and then asks for
// a single choice. Everything is removed again at the end of the case, since the next one searches
// the same world.
TEST_F(Behaviour, ChoosesTheNearestBuildingNotYetConquered) {
  struct Case {
    const char* what;
    std::vector<sky::Vec2> towers;  // positions; towers marked below have no waypoint
    std::vector<int> withoutWaypoints, conquered, destroyed;
    int chosen;  // index, -1: none (Idle)
  };
  for (const Case& c : {
           Case{"the nearest", {{30, 0}, {10, 0}, {0, 20}}, {}, {}, {}, 1},
           Case{"a tie goes to the one listed first", {{10, 0}, {-10, 0}}, {}, {}, {}, 0},
           Case{"conquered ones are passed over", {{10, 0}, {30, 0}}, {}, {0}, {}, 1},
           Case{"every one conquered: a new pass", {{10, 0}, {30, 0}}, {}, {0, 1}, {}, 0},
           Case{"one without waypoints is marked and skipped", {{10, 0}, {30, 0}}, {0}, {}, {}, 1},
           Case{"none with waypoints: idle, no endless search", {{10, 0}, {30, 0}}, {0, 1}, {}, {}, -1},
           Case{"none with waypoints after a pass: idle", {{10, 0}, {30, 0}}, {0, 1}, {0}, {}, -1},
           Case{"a destroyed building reads as absent", {{10, 0}, {30, 0}}, {}, {}, {0}, 1},
       }) {
    SCOPED_TRACE(c.what);
    BotBehavior& bot = Bot({0, 0, 0});
    std::vector<sky::GameObject*> towers;
    for (std::size_t i = 0; i < c.towers.size(); ++i) {
      bool none = std::find(c.withoutWaypoints.begin(), c.withoutWaypoints.end(), static_cast<int>(i)) !=
                  c.withoutWaypoints.end();
      sky::Vec2 p = c.towers[i];
      std::vector<sky::Vec3> wps;
      // The plan position's y becomes world z; the waypoint itself hangs 5 units up.
      if (!none) wps = {{p.x, 5, p.y}};
      towers.push_back(&Tower("T" + std::to_string(i), p, wps));
    }
    // These references read as empty once their object is gone, which the raw pointers in towers
    // cannot do. The cleanup needs that for the tower a case has already destroyed.
    std::vector<sky::Ref<sky::GameObject>> refs(towers.begin(), towers.end());
    // The order matters: the list of buildings is taken while all towers exist, then the case's
    // marks are applied, and then the choice is made. No frame runs between Destroy and the
    // choice, so a building counts as absent as soon as it is marked for destruction.
    bot.InitializeSkyscrapers();
    for (int i : c.conquered) bot.conqueredSkyscrapers.emplace_back(towers[static_cast<std::size_t>(i)]);
    for (int i : c.destroyed) world().Destroy(towers[static_cast<std::size_t>(i)]);
    bot.InitializeWaypoints();
    if (c.chosen < 0) {
      EXPECT_EQ(bot.currentState, BotState::Idle);
      EXPECT_FALSE(bot.targetSkyscraper);
      EXPECT_TRUE(bot.waypoints.empty());
    } else {
      EXPECT_EQ(bot.currentState, BotState::Climbing);
      EXPECT_EQ(bot.targetSkyscraper.get(), towers[static_cast<std::size_t>(c.chosen)]);
      EXPECT_EQ(bot.currentWaypointIndex, 0);
      EXPECT_EQ(bot.waypoints.size(), 1u);
    }
    for (const auto& done : bot.conqueredSkyscrapers) {
      bool listed = false;
      for (const auto& t : bot.skyscrapersToConquer) listed = listed || t.get() == done.get();
      EXPECT_TRUE(listed);  // conquered ones stay a subset of the list
    }
    // Lets pending destruction finish, so that the references tell the truth in the loop below.
    // The frame after that loop does the same for the rest, before the next case starts.
    StepFrames(1);
    for (auto& t : refs)
      if (t) world().Destroy(t.get());
    world().Destroy(&bot.gameObject());
    StepFrames(1);
  }
}

TEST_F(Behaviour, WaypointsAreTheActiveMarkersInTheBuildingLowestFirst) {
  // Listed at heights 9, 3 and 6, so by height the names must come out as 2, 3, 1.
  auto& t = Tower("T", {0, 0}, {{0, 9, 0}, {0, 3, 0}, {0, 6, 0}});
  auto& off = world().CreateObject("Off", &t);
  off.SetTag("Waypoint");
  off.transform().SetPosition({0, 1, 0});
  // At height 1 this marker would sort first if inactive objects were counted. NotAWaypoint, at
  // height 0 and without the tag, is the same trap for the tag check.
  off.SetActive(false);
  auto& floor = world().CreateObject("Floor", &t);
  auto& nested = world().CreateObject("Nested", &floor);  // same height as T_Waypoint2, later in the hierarchy
  nested.SetTag("Waypoint");
  nested.transform().SetPosition({1, 3, 0});
  auto& other = world().CreateObject("NotAWaypoint", &t);
  other.transform().SetPosition({0, 0, 0});
  BotBehavior& bot = Bot({0, 0, 0});
  auto sorted = bot.GetSortedWaypoints(t);
  std::vector<std::string> names;
  for (auto& w : sorted) names.push_back(w->name());
  // Nested ties with T_Waypoint2 at height 3 and comes second, so the sort has to keep hierarchy
  // order among equal heights.
  EXPECT_EQ(names, (std::vector<std::string>{"T_Waypoint2", "Nested", "T_Waypoint3", "T_Waypoint1"}));
}

TEST_F(Behaviour, BonusCountsMakeUpTheShortfall) {
  struct Case {
    const char* what;
    float shortfall, step;
    int bonuses;
  };
  // The count is the shortfall over the step, rounded up: 1.2 / 0.5 = 2.4 gives 3, while 1.0 / 0.5
  // is exactly 2 and must not become 3. Steps and shortfalls that make no sense give 0, and huge
  // ones stop at the cap, because converting an infinite or oversized float to int is undefined.
  for (const Case& c : {Case{"1.2 at 0.5 a bonus", 1.2f, 0.5f, 3}, Case{"exactly two steps", 1.0f, 0.5f, 2},
                        Case{"none short", 0, 0.5f, 0}, Case{"above reach", -1, 0.5f, 0},
                        Case{"a step of zero divides nothing", 1.2f, 0, 0},
                        Case{"a negative step divides nothing", 1.2f, -0.5f, 0},
                        Case{"a step that is not a number", 1.2f, kNaN, 0},
                        Case{"a shortfall that is not a number", kNaN, 0.5f, 0},
                        Case{"an endless shortfall is capped", kInf, 0.5f, BotBehavior::kMaxRequiredBonuses},
                        Case{"a huge shortfall is capped", 1e30f, 0.5f, BotBehavior::kMaxRequiredBonuses}}) {
    SCOPED_TRACE(c.what);
    BotBehavior& bot = Bot({0, 0, 0});
    bot.jumpHeightIncreaseAmount = c.step;
    EXPECT_EQ(bot.BonusesFor(c.shortfall), c.bonuses);
  }
}

TEST_F(Behaviour, ReachIsJumpHeightTimesJumpCount) {
  struct Case {
    const char* what;
    float height;
    int count;
    float reach;
  };
  // A reach that is not finite reads as 0, so bad values cannot make every waypoint look
  // reachable.
  for (const Case& c : {Case{"2 x 3", 2, 3, 6}, Case{"one jump", 1.5f, 1, 1.5f}, Case{"not a number", kNaN, 3, 0},
                        Case{"endless", kInf, 2, 0}}) {
    SCOPED_TRACE(c.what);
    BotBehavior& bot = Bot({0, 0, 0});
    StepFrames(1);
    BodyOf(bot).maxJumpHeight = c.height;
    BodyOf(bot).maxJumpCount = c.count;
    EXPECT_FLOAT_EQ(bot.Reach(), c.reach);
  }
}

TEST_F(Behaviour, TheRecountSubtractsTheVisitsAlreadyMade) {
  BotBehavior& bot = Bot({0, 0, 0});
  // With a reach of 1 the rise of 2.2 leaves 1.2 to make up, which takes 3 bonuses at 0.5 each.
  auto& t = Tower("T", {20, 0}, {{20, 2.2f, 0}});
  (void)t;
  StepFrames(1);
  bot.InitializeSkyscrapers();
  BodyOf(bot).maxJumpHeight = 1;
  BodyOf(bot).maxJumpCount = 1;
  struct Case {
    int collected, required;
  };
  // Visits already made come off the 3: one leaves 2, three leave 0, and five must also give 0
  // rather than -2.
  for (const Case& c : {Case{0, 3}, Case{1, 2}, Case{3, 0}, Case{5, 0}}) {
    SCOPED_TRACE(c.collected);
    bot.collectedBonuses = c.collected;
    bot.RecalculateRequiredBonuses();
    EXPECT_EQ(bot.requiredBonusesPerWaypoint, c.required);
  }
  // Equality counts as within reach, so no bonus is asked for.
  BodyOf(bot).maxJumpHeight = 2.2f;  // reach exactly the rise
  bot.collectedBonuses = 0;
  bot.RecalculateRequiredBonuses();
  EXPECT_EQ(bot.requiredBonusesPerWaypoint, 0);
}

TEST_F(Behaviour, AFirstWaypointWithinReachEndsTheFirstPhaseAfterOneVisit) {
  BotBehavior& bot = Bot({0, 0, 0});
  // Five visits are asked for, but the waypoint at 0.8 is low enough to reach already. The recount
  // after the first visit therefore cancels the other four.
  bot.initialBonusMin = bot.initialBonusMax = 5;
  Tower("T", {0, 20}, {{0, 0.8f, 20}});
  Bonus({3, 1, 0});
  ASSERT_TRUE(StepUntil([&] { return bot.currentState == BotState::Climbing; }, 600));
  EXPECT_EQ(bot.collectedBonuses, 1);
  EXPECT_EQ(bot.requiredBonusesPerWaypoint, 0);
  // Measured in plan, so the bonus hanging 1 unit up does not count as distance. The extra 0.1
  // allows for movement within the frame in which the state changes.
  EXPECT_LE(BotBehavior::GetDistance2D(bot.transform().position(), {3, 0, 0}), bot.bonusReachThreshold + 0.1f);
}

TEST_F(Behaviour, AWaypointAboveReachSendsTheBotCollectingItsShortfall) {
  BotBehavior& bot = Climber({0, 0, 0}, 1, 1);
  Tower("T", {0, 10}, {{0, 2.2f, 10}});
  ASSERT_TRUE(StepUntil([&] { return bot.currentState == BotState::CollectingBonus; }, 120));
  EXPECT_EQ(bot.requiredBonusesPerWaypoint, 3);  // ceil((2.2 - 1) / 0.5)
  // The index stays, so the bot comes back for the same waypoint once it has collected enough.
  EXPECT_EQ(bot.currentWaypointIndex, 0);
}

TEST_F(Behaviour, AStepOfZeroGoesOnClimbingInsteadOfCollecting) {
  BotBehavior& bot = Climber({0, 0, 0}, 1, 1);
  // With this step the shortfall turns into 0 bonuses, so a collecting phase could not raise the
  // jump. The waypoint at 30 stays far out of reach, and the bot has to keep trying instead of
  // switching back and forth.
  bot.jumpHeightIncreaseAmount = 0;
  Tower("T", {0, 5}, {{0, 30, 5}});
  StepSeconds(1.5);  // it takes off once near enough to be under the waypoint by the top of its jump
  EXPECT_EQ(bot.currentState, BotState::Climbing);
  EXPECT_GT(bot.currentJumpAttempts, 0);
  EXPECT_EQ(bot.requiredBonusesPerWaypoint, 0);
}

TEST_F(Behaviour, AReachedWaypointPutsTheBotOnItsSpotForOneSecondAtAnyHeight) {
  BotBehavior& bot = Climber({0, 0, 0}, 50, 1);
  // No distance is below -1, so the jump never triggers. The jump height of 50 keeps both
  // waypoints within reach, which rules out collecting as well.
  bot.jumpTriggerDistance2D = -1;  // walk only
  Tower("T", {6, 0}, {{6, 20, 0}, {6, 30, 6}});
  ASSERT_TRUE(StepUntil([&] {
    sky::Vec3 p = bot.transform().position();
    // Exact comparison is intended: the bot is set on the waypoint's x and z, whereas walking
    // alone would leave it merely close.
    return p.x == 6.0f && p.z == 0.0f;
  }, 600));
  EXPECT_NEAR(bot.transform().position().y, 0.0f, 0.05f);  // its own height kept
  EXPECT_EQ(bot.currentWaypointIndex, 0);
  EXPECT_EQ(BodyOf(bot).AIMoveDirection(), sky::Vec2(0));
  // The checks at 0.9 and 1.1 seconds bracket the one-second stay.
  StepSeconds(0.9);
  EXPECT_EQ(bot.currentWaypointIndex, 0);
  EXPECT_EQ(BodyOf(bot).AIMoveDirection(), sky::Vec2(0));
  EXPECT_FALSE(bot.isRecovering);  // standing at its waypoint is not being stuck
  StepSeconds(0.2);
  EXPECT_EQ(bot.currentWaypointIndex, 1);
}

TEST_F(Behaviour, JumpAttemptsCountEvenWhenRefusedThenTheBotGoesCollecting) {
  // A reach of 5 clears the waypoint at 3, so height cannot be what sends the bot collecting; just
  // the used-up attempts can.
  BotBehavior& bot = Climber({0, 0, 0}, 5, 1);
  // Keeps the stuck check out of the test, since a bot with a speed of 0 would otherwise count as
  // stuck.
  bot.stuckCheckInterval = 1e6f;
  BodyOf(bot).enableJump = false;
  BodyOf(bot).moveSpeed = 0;  // stands within jumping distance for ever
  Tower("T", {0, 5}, {{0, 3, 5}});
  bot.requiredBonusesPerWaypoint = 0;
  ASSERT_TRUE(StepUntil([&] { return bot.currentState == BotState::CollectingBonus; }, 600));
  // The body refuses every jump, yet each try counts. Counting just the successful ones would
  // leave the bot standing here for good.
  EXPECT_EQ(bot.currentJumpAttempts, 3);
  EXPECT_NEAR(world().time().time, 3.0, 0.15);  // one attempt a second (the first once it sees it gets no nearer)
}

TEST_F(Behaviour, ADistanceThatJumpsAwaySendsTheBotCollectingWithItsWaypointKept) {
  BotBehavior& bot = Climber({0, 0, 0}, 10, 1);
  bot.jumpTriggerDistance2D = -1;
  Tower("T", {0, 0}, {{20, 1, 0}, {20, 2, 10}});
  StepSeconds(1);
  ASSERT_EQ(bot.currentState, BotState::Climbing);
  // Cleared so that the state seen afterwards comes from the sudden distance and not from a
  // leftover count.
  bot.requiredBonusesPerWaypoint = 0;
  // The roof's teleport, as the win zone does it.
  auto* mover = bot.GetComponent<sky::CharacterController>();
  mover->SetEnabled(false);
  // The waypoint at x = 20 was at most 20 away and is now 30 away, a change no walk makes in one
  // frame.
  bot.transform().SetPosition({-10, 0, 0});
  mover->SetEnabled(true);
  StepFrames(1);
  EXPECT_EQ(bot.currentState, BotState::CollectingBonus);
  EXPECT_EQ(bot.currentWaypointIndex, 0);
  EXPECT_EQ(BodyOf(bot).AIMoveDirection(), sky::Vec2(0));
}

TEST_F(Behaviour, ADestroyedWaypointIsSkipped) {
  BotBehavior& bot = Climber({0, 0, 0}, 10, 1);
  bot.jumpTriggerDistance2D = -1;
  // The waypoints lie on opposite sides of the bot, so the sign of its x direction shows which one
  // it is heading for.
  auto& t = Tower("T", {0, 0}, {{10, 1, 0}, {-10, 2, 0}});
  StepSeconds(0.5);
  ASSERT_EQ(bot.currentWaypointIndex, 0);
  world().Destroy(t.FindChild("T_Waypoint1"));
  StepFrames(2);
  EXPECT_EQ(bot.currentWaypointIndex, 1);
  EXPECT_EQ(bot.currentState, BotState::Climbing);
  EXPECT_LT(BodyOf(bot).AIMoveDirection().x, 0.0f);  // heading for the next one
}

TEST_F(Behaviour, AClimbedBuildingIsConqueredAndTheNextOneFollowsAfterCollecting) {
  BotBehavior& bot = Climber({0, 0, 0}, 10, 1);
  bot.jumpTriggerDistance2D = -1;
  // Near is 5 away and Far 15, so Near must be climbed first.
  auto& near = Tower("Near", {5, 0}, {{5, 0.5f, 0}});
  auto& far = Tower("Far", {-15, 0}, {{-15, 0.5f, 0}});
  ASSERT_TRUE(StepUntil([&] { return bot.targetSkyscraper.get() == &far; }, 1200));
  EXPECT_EQ(bot.conqueredSkyscrapers.size(), 1u);
  EXPECT_EQ(bot.conqueredSkyscrapers[0].get(), &near);
  EXPECT_EQ(bot.currentState, BotState::CollectingBonus);
  // The count is drawn afresh for the next building. Climber set both bounds to 0, so here the two
  // checks together mean exactly 0.
  EXPECT_GE(bot.requiredBonusesPerWaypoint, bot.initialBonusMin);
  EXPECT_LE(bot.requiredBonusesPerWaypoint, bot.initialBonusMax);
  // 1 s on the waypoint and 3 s after the building.
  EXPECT_GT(world().time().time, 4.0);
}

TEST_F(Behaviour, ARoofWinConquersTheTowerBeforeItsLastWaypoint) {
  // The roof's win zone sends the bot down before it reaches the roof's waypoint.
  BotBehavior& bot = Climber({0, 0, 0}, 1, 1);
  // At 50 high with a reach of 1, this waypoint cannot be what conquers the tower within the test.
  auto& near = Tower("Near", {5, 0}, {{5, 50, 0}});
  auto& far = Tower("Far", {-15, 0}, {{-15, 0.5f, 0}});
  // Stops at the first frame of climbing, before the shortfall can send the bot off to collect.
  ASSERT_TRUE(StepUntil([&] { return bot.targetSkyscraper.get() == &near && bot.currentState == BotState::Climbing; }, 600));
  BodyOf(bot).IncreaseWins(1);
  EXPECT_EQ(BodyOf(bot).botWins, 1);
  // No frame has run since IncreaseWins, so the tower must be marked within that very call.
  ASSERT_EQ(bot.conqueredSkyscrapers.size(), 1u);
  EXPECT_EQ(bot.conqueredSkyscrapers[0].get(), &near);
  EXPECT_TRUE(StepUntil([&] { return bot.targetSkyscraper.get() == &far; }, 1200)) << "the next tower follows";
}

TEST_F(Behaviour, ACityWithoutBuildingsLeavesTheBotIdleAfterItsFirstBonuses) {
  BotBehavior& bot = Bot({0, 0, 0});
  bot.initialBonusMin = bot.initialBonusMax = 1;
  Bonus({2, 1, 0});
  ASSERT_TRUE(StepUntil([&] { return bot.currentState == BotState::Idle; }, 600));
  // Two more seconds show that Idle lasts and is not a brief stop before another search.
  StepSeconds(2);
  EXPECT_EQ(bot.currentState, BotState::Idle);
}

TEST_F(Behaviour, AbilitiesGrowOnTheirTimers) {
  BotBehavior& bot = Bot({0, 0, 0});
  StepFrames(1);
  BotController& body = BodyOf(bot);
  // Just past the ten-second mark, so the timer has fired once and rounding of frame times cannot
  // hide it.
  StepSeconds(10.05);
  EXPECT_FLOAT_EQ(body.maxJumpHeight, 1.5f);
  EXPECT_EQ(body.maxJumpHeightText->text(), "Height 1.5m");
  StepSeconds(50);
  // Five more steps of 0.5 between 10 and 60 seconds: 1.5 + 5 * 0.5 = 4.0.
  EXPECT_FLOAT_EQ(body.maxJumpHeight, 4.0f);
  EXPECT_EQ(body.maxJumpCount, 2);
  EXPECT_EQ(body.maxJumpCountText->text(), "Jumps left 2");
}

TEST_F(Behaviour, WithoutABodyTheBehaviourSaysSoAndDoesNothing) {
  // Put together by hand, because the bots made by the fixture have a BotController.
  auto& go = world().CreateObject("Lonely");
  go.AddComponent<sky::CharacterController>();
  auto& b = go.AddComponent<BotBehavior>();
  Tower("T", {5, 0}, {{5, 1, 0}});
  StepSeconds(1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "[Lonely] Компонент BotController не найден на объекте!"));
  EXPECT_EQ(b.currentState, BotState::Idle);
  EXPECT_NEAR(go.transform().position().x, 0.0f, 1e-4f);
}

TEST_F(Behaviour, RoutinesEndWithTheBot) {
  BotBehavior& bot = Bot({0, 0, 0});
  Tower("T", {5, 0}, {{5, 1, 0}});
  Bonus({3, 1, 0});
  StepSeconds(1);
  std::size_t before = world().routines().count();
  // Shows that routines were really running; without this check the final count of 0 would prove
  // nothing.
  EXPECT_GE(before, 6u);
  world().Destroy(&bot.gameObject());
  StepFrames(2);
  // The count covers the whole world, so a single routine that outlives its bot fails the test.
  EXPECT_EQ(world().routines().count(), 0u);
}

}  // namespace
}  // namespace game::testing
