// The bot's body: nickname, rebirth draw, labels, walking, jumping, falling out
// of the world, and the destruction callbacks.
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/random.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

// These tests drive a BotController by its own fields and calls, step the world, then read back
// its position, jump count, labels, animator flags or the log. Frames are stepped between a call
// and its check where the result needs physics: standing on the ground, leaving it, landing. Label
// texts are read without a step, because they have to follow the change at once. The message
// constants are compared with the logged text, so they must change together with the controller's.
constexpr const char* kEmptyLists = "BotController: Списки для генерации никнеймов пусты.";
constexpr const char* kNoLabels = "BotController: Не все UI элементы назначены в инспекторе.";
constexpr const char* kNoAnimator = "BotController: BotAnimator component not found on the object.";

class BotBody : public BotsTest {
 protected:
  // The walking and jumping tests measure heights from this floor, whose top is at 0.
  void SetUp() override { Ground(); }
};

TEST_F(BotBody, AnyEmptyWordListGivesTheFallbackName) {
  struct Case {
    const char* what;
    int emptyList;
  };
  for (const Case& c : {Case{"first names", 0}, Case{"last names", 1}, Case{"nickname parts", 2},
                        Case{"cool numbers", 3}}) {
    SCOPED_TRACE(c.what);
    // Without this the second case would already count 60 messages instead of its own 30.
    log().Clear();
    BotController& bot = Body({0, 0, 0});
    std::vector<std::string>* lists[] = {&bot.firstNames, &bot.lastNames, &bot.nicknameParts, &bot.coolNumbers};
    lists[c.emptyList]->clear();
    // A bare first name needs no number, yet with the numbers empty it must not appear either.
    // Thirty draws check that the fallback depends on the lists and not on the pattern drawn.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(bot.GenerateRandomName(), "Bot123");
    EXPECT_EQ(log().Count(kEmptyLists), 30);
  }
}

TEST_F(BotBody, NamesAreCutToSixteenCharacters) {
  BotController& bot = Body({0, 0, 0});
  // One word in each list leaves a single outcome per pattern, so the whole result can be listed.
  // "Vladimir Kuznetsov" has 8 + 1 + 9 = 18 characters and loses its last two; "VladimirQuick1337"
  // has 17 and loses one digit; "Quick Kuznetsov" has 15 and stays whole.
  bot.firstNames = {"Vladimir"};
  bot.lastNames = {"Kuznetsov"};
  bot.nicknameParts = {"Quick"};
  bot.coolNumbers = {"1337"};
  // Every pattern's outcome with these words.
  const std::set<std::string> patterns = {"Vladimir1337",    "Kuznetsov1337",    "Quick1337",  "Vladimir Kuznets",
                                          "QuickQuick",      "VladimirQuick133", "Quick Kuznetsov", "QuickVladimir133",
                                          "Vladimir",        "Kuznetsov"};
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    std::string name = bot.GenerateRandomName();
    // size() counts bytes, which equals characters here because the words are plain ASCII.
    EXPECT_LE(name.size(), 16u);
    EXPECT_TRUE(patterns.count(name)) << name;
    seen.insert(name);
  }
  EXPECT_EQ(seen, patterns);  // all eleven patterns drawn (two give the same name)
  // Exactly sixteen characters stay whole.
  bot.firstNames = {"Alexandra"};  // 9 + 1 + 6
  bot.lastNames = {"Petrov"};
  std::set<std::string> names;
  for (int i = 0; i < 300; ++i) names.insert(bot.GenerateRandomName());
  EXPECT_TRUE(names.count("Alexandra Petrov"));
}

TEST_F(BotBody, RebirthCountsFollowTheTable) {
  struct Case {
    float r;
    int count;
  };
  // A threshold belongs to the lower count: 0.99 still gives 7, while 1 gives 6. The counts fall
  // as the number rises, down to 0 from 74 on, with 100 itself included.
  for (const Case& c : {Case{0, 7}, Case{0.99f, 7}, Case{1, 6}, Case{2.99f, 6}, Case{3, 5}, Case{7.99f, 5},
                        Case{8, 4}, Case{14.99f, 4}, Case{15, 3}, Case{24, 2}, Case{43.99f, 2}, Case{44, 1},
                        Case{73.99f, 1}, Case{74, 0}, Case{100, 0}}) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(BotController::RebirthCountFor(c.r), c.count);
  }
}

TEST_F(BotBody, LabelsShowNameJumpsAndHeightFromTheCopysCreation) {
  BotController& tmpl = BodyTemplate();
  // The values go on the template before it is copied, because the copy writes its labels while it
  // is being created; no frame is stepped before they are read.
  tmpl.maxJumpCount = 3;
  tmpl.maxJumpHeight = 2.26f;
  BotController& bot = Body({0, 0, 0}, true, &tmpl);
  EXPECT_FALSE(bot.randomName.empty());
  EXPECT_EQ(bot.botNameText->text(), bot.randomName);
  EXPECT_EQ(bot.maxJumpCountText->text(), "Jumps left 3");
  EXPECT_EQ(bot.maxJumpHeightText->text(), "Height 2.3m");
  // Both calls must rewrite their label themselves: 3 + 2 jumps show as 5, and a height of 2 keeps
  // its decimal as "2.0m", just as 2.26 was rounded to 2.3.
  bot.SetMaxJumpHeight(2);
  bot.IncreaseMaxJumpCount(2);
  EXPECT_EQ(bot.maxJumpCountText->text(), "Jumps left 5");
  EXPECT_EQ(bot.maxJumpHeightText->text(), "Height 2.0m");
  EXPECT_GE(bot.rebirthCount, 0);
  EXPECT_LE(bot.rebirthCount, 7);
}

TEST_F(BotBody, AMissingLabelLeavesTheBotNamelessAndSaysSo) {
  BotController& tmpl = BodyTemplate(false);
  // Only one of the three labels is assigned. That is enough to withhold the name and to leave
  // even the present label unwritten at creation.
  tmpl.maxJumpCountText = &Label(tmpl.gameObject(), "Jumps");
  BotController& bot = Body({0, 0, 0}, false, &tmpl);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoLabels));
  EXPECT_TRUE(bot.randomName.empty());
  EXPECT_EQ(bot.maxJumpCountText->text(), "");
  bot.IncreaseMaxJumpCount(1);  // the present label still follows later changes
  EXPECT_EQ(bot.maxJumpCountText->text(), "Jumps left 2");
}

TEST_F(BotBody, WithoutAnAnimatorItMovesAndSaysSo) {
  // The object is put together by hand so that it has a controller and no animator; the error must
  // not keep the movement from running.
  auto& go = world().CreateObject("Bot");
  go.AddComponent<sky::CharacterController>();
  auto& bot = go.AddComponent<BotController>();
  bot.SetAIMoveDirection({1, 0});
  StepFrames(30);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoAnimator));
  EXPECT_GT(go.transform().position().x, 1.0f);
}

TEST_F(BotBody, DirectionsAreStoredNormalisedOrAsNone) {
  struct Case {
    const char* what;
    sky::Vec2 in, stored;
  };
  // Dividing by the length would turn infinity into infinity / infinity, which is NaN, and a NaN
  // direction would spread into the position. Such input is stored as no direction, and so is a
  // vector too short to mean one. For 3, 4 the length is 5, hence 0.6, 0.8.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{"3, 4", {3, 4}, {0.6f, 0.8f}}, Case{"zero", {0, 0}, {0, 0}},
                        Case{"tiny", {1e-6f, 0}, {0, 0}}, Case{"not a number", {nan, 1}, {0, 0}},
                        Case{"infinite", {std::numeric_limits<float>::infinity(), 0}, {0, 0}}}) {
    SCOPED_TRACE(c.what);
    BotController& bot = Body({0, 0, 0});
    bot.SetAIMoveDirection(c.in);
    EXPECT_NEAR(bot.AIMoveDirection().x, c.stored.x, 1e-6f);
    EXPECT_NEAR(bot.AIMoveDirection().y, c.stored.y, 1e-6f);
  }
}

TEST_F(BotBody, WalksTurnsAndStopsOnTheGroundIdle) {
  BotController& bot = Body({0, 0, 0});
  StepFrames(5);
  // The direction is a plane vector: its second component is the world's z, so 0, 1 walks and
  // faces along +z.
  bot.SetAIMoveDirection({0, 1});
  StepSeconds(1);
  sky::Vec3 p = bot.transform().position();
  EXPECT_NEAR(p.z, 4.0f, 0.3f);  // 4 units/s
  EXPECT_NEAR(p.y, 0.0f, 0.05f);
  EXPECT_GT(glm::dot(bot.transform().forward(), sky::Vec3(0, 0, 1)), 0.99f);
  EXPECT_TRUE(bot.botAnimator->isRunning);
  bot.ClearAIMoveDirection();
  StepFrames(2);
  EXPECT_TRUE(bot.botAnimator->isIdle);
  EXPECT_FALSE(bot.botAnimator->isRunning);
}

TEST_F(BotBody, JumpsWithinItsCountAndCooldownAndLandsToJumpAgain) {
  BotController& bot = Body({0, 0, 0});
  bot.maxJumpHeight = 2;
  // The body has to be standing on the ground before the jump is asked for.
  StepFrames(5);
  bot.Jump();
  EXPECT_EQ(bot.currentJumpCount, 1);
  // Take-off speed comes from v = sqrt(2gh): sqrt(2 * 9.81 * 2) is about 6.26, the speed that
  // gravity uses up after 2 units of rise.
  EXPECT_NEAR(bot.velocity.y, std::sqrt(2 * 9.81f * 2), 1e-4f);
  bot.Jump();  // within the 0.1 s cooldown
  EXPECT_EQ(bot.currentJumpCount, 1);
  // The cooldown is over by now, but a flight at 6.26 units/s lasts about 1.3 s, so the bot is
  // still in the air and the next refusal comes from the jump count alone.
  StepSeconds(0.2);
  bot.Jump();  // one jump per run
  EXPECT_EQ(bot.currentJumpCount, 1);
  // In mid-air and standing still: the in-air animation, not the idle one.
  StepFrames(1);
  EXPECT_FALSE(bot.isGrounded);
  EXPECT_TRUE(bot.botAnimator->isInAir);
  EXPECT_FALSE(bot.botAnimator->isIdle);
  float top = 0;
  // The highest point is gathered while waiting. Landing alone is not enough: the count must be
  // back at 0, or the last jump of this test would be refused.
  ASSERT_TRUE(StepUntil([&] {
    top = std::max(top, bot.transform().position().y);
    return bot.isGrounded && bot.currentJumpCount == 0;
  }, 600));
  EXPECT_NEAR(top, 2.0f, 0.15f);
  StepSeconds(0.2);
  bot.Jump();
  EXPECT_EQ(bot.currentJumpCount, 1);
}

TEST_F(BotBody, AJumpHeightThatIsNotAPositiveNumberMakesNoJumpAndNoNaN) {
  struct Case {
    const char* what;
    float height;
  };
  for (const Case& c : {Case{"zero", 0}, Case{"negative", -3}, Case{"not a number", std::numeric_limits<float>::quiet_NaN()},
                        Case{"infinite", std::numeric_limits<float>::infinity()}}) {
    SCOPED_TRACE(c.what);
    BotController& bot = Body({0, 0, 0});
    StepFrames(3);
    // The square root of a negative or NaN height is NaN, and an infinite height gives an infinite
    // speed; either would ruin the position for good. The refused jump must also leave the count
    // at 0.
    bot.maxJumpHeight = c.height;
    bot.Jump();
    EXPECT_EQ(bot.currentJumpCount, 0);
    StepFrames(30);
    sky::Vec3 p = bot.transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    world().Destroy(&bot.gameObject());
    StepFrames(1);
  }
}

TEST_F(BotBody, ABotBelowItsThresholdIsRemovedAndTellsItsListeners) {
  BotController& bot = Body({0, 0, 0});
  auto& destroy = bot.gameObject().AddComponent<BotDestroy>();
  auto& ai = bot.gameObject().AddComponent<BotAI>();
  auto& listener = world().CreateObject("Listener");
  int told = 0, toldGone = 0;
  // The second argument is the owner of the callback: the callback is called only while that
  // object lives.
  ai.onBotDestroyed.Add([&] { ++told; }, &listener);
  auto& gone = world().CreateObject("Gone");
  ai.onBotDestroyed.Add([&] { ++toldGone; }, &gone);
  world().Destroy(&gone);
  StepFrames(3);
  // The Ref turns false once the object is gone, so it can still be asked after the bot's removal,
  // when the plain reference can no longer be used.
  sky::Ref<sky::GameObject> ref = &bot.gameObject();
  destroy.yThreshold = 10;  // the bot stands at 0, below it
  StepFrames(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(toldGone, 0);  // its owner was destroyed first: never called
  EXPECT_TRUE(log().Contains(sky::LogLevel::Info, "Bot был уничтожен, так как его Y позиция меньше 10"));
}

TEST_F(BotBody, ASceneUnloadTellsNobody) {
  int told = 0;
  world().RegisterScene("Bots", [&](sky::World& w) {
    auto& listener = w.CreateObject("Spawner");
    auto& bot = w.CreateObject("Bot");
    bot.AddComponent<BotAI>().onBotDestroyed.Add([&] { ++told; }, &listener);
  });
  world().RegisterScene("Empty", [](sky::World&) {});
  world().LoadScene("Bots");
  StepFrames(2);
  // The unload removes the bot as well, but unlike a fall below the threshold it must not reach
  // the callback, even though the listener comes from the same scene.
  world().LoadScene("Empty");
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace game::testing
