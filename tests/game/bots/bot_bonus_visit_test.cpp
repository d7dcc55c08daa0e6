// A bot's walks to height bonuses: which of them count as visits, and how many
// a collecting phase starts in one frame.
#include "engine/physics/colliders.h"
#include "game/core/game_layers.h"
#include "game/world/height_bonus.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

class Visits : public BotsTest {
 protected:
  void SetUp() override { Ground(); }
  // A bot in a city without buildings, wanting `bonuses` visits, never stopping
  // at random nor thrown about as stuck: once its visits are made it has
  // nothing to climb and goes Idle.
  BotBehavior& Collector(sky::Vec3 at, int bonuses) {
    BotBehavior& b = Bot(at);
    b.initialBonusMin = b.initialBonusMax = bonuses;
    b.randomStopIntervalMin = b.randomStopIntervalMax = 1e6f;
    b.stuckCheckInterval = 1e6f;
    return b;
  }
  // A height bonus as the city has them: a trigger sphere that raises the jump
  // height of the bot entering it, then removes itself.
  sky::GameObject& RealBonus(sky::Vec3 at) {
    sky::GameObject& b = Bonus(at);
    b.SetLayer(game::Layers::Trigger);
    auto& sphere = b.AddComponent<sky::SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 0.8f;
    b.AddComponent<HeightBonusController>().heightIncreaseM = 1;
    return b;
  }
};

TEST_F(Visits, OnlyABonusTheBotGetsToCountsAsAVisit) {
  enum class Then { Nothing, TakenElsewhere, Destroyed };
  struct Case {
    const char* what;
    bool real;  // a bonus with its trigger, else a bare marker
    Then then;  // what happens to it 0.5 s into the walk
    int visits;
  };
  for (const Case& c : {Case{"a marker reached on its own level", false, Then::Nothing, 1},
                        Case{"a bonus the bot walks into", true, Then::Nothing, 1},
                        Case{"taken by someone else and put away for reuse", false, Then::TakenElsewhere, 0},
                        Case{"destroyed before the bot gets there", false, Then::Destroyed, 0}}) {
    SCOPED_TRACE(c.what);
    BotBehavior& bot = Collector({0, 0, 0}, 1);
    const sky::Ref<sky::GameObject> bonus = c.real ? &RealBonus({8, 1, 0}) : &Bonus({8, 1, 0});
    StepSeconds(0.5);
    ASSERT_GT(BotBehavior::GetDistance2D(bot.transform().position(), {8, 0, 0}), 3.0f) << "still on its way";
    if (c.then == Then::TakenElsewhere) bonus->SetActive(false);
    if (c.then == Then::Destroyed) world().Destroy(bonus.get());
    StepSeconds(5);
    EXPECT_EQ(bot.collectedBonuses, c.visits);
    EXPECT_EQ(bot.currentState, c.visits ? BotState::Idle : BotState::InitialCollectingBonus);
    EXPECT_EQ(bot.GetComponent<BotController>()->bonusesTaken, c.real ? 1 : 0);
    if (c.then != Then::Nothing) {
      EXPECT_GT(BotBehavior::GetDistance2D(bot.transform().position(), {8, 0, 0}), 3.0f) << "it left the empty spot alone";
    }
    world().Destroy(&bot.gameObject());
    if (bonus) world().Destroy(bonus.get());
    StepFrames(2);
  }
}

TEST_F(Visits, ABotStandingOverItsBonusCountsNothingAndAPhaseStartsAtMostOneWalkAFrame) {
  struct Case {
    const char* what;
    sky::Vec3 bot, bonus;
    int perFrame;  // visits counted in each of the first frames
  };
  // A pier 2 units high at the origin; its edge at x = 1.
  for (const Case& c : {Case{"on a pier above a bonus in the street beside it", {0.6f, 2, 0}, {1.3f, 0.5f, 0}, 0},
                        Case{"at a marker it never takes", {10, 0, 0}, {10.3f, 1, 0}, 1}}) {
    SCOPED_TRACE(c.what);
    sky::GameObject& pier = Block("Pier", {0, 1, 0}, {2, 2, 2});
    sky::GameObject& bonus = Bonus(c.bonus);
    BotBehavior& bot = Collector(c.bot, 5);
    for (int frame = 1; frame <= 5; ++frame) {
      StepFrames(1);
      SCOPED_TRACE(frame);
      EXPECT_LE(bot.collectedBonuses, c.perFrame * frame);
    }
    world().Destroy(&bot.gameObject());
    world().Destroy(&bonus);
    world().Destroy(&pier);
    StepFrames(2);
  }
}

}  // namespace
}  // namespace game::testing
