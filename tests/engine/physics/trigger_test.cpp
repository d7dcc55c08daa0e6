/*
 * Checks when trigger enter and exit callbacks reach the two objects of a mover and volume pair.
 * The Triggers fixture puts a TriggerLog on both Zone and Hero, writing to one shared list, so a
 * test compares content and order of delivery at once. CharacterController::Move delivers its
 * events before it returns, while teleports, moved volumes and switched-off objects are noticed at
 * the next frame, so the tests step one there. The list is cleared between phases, and several
 * tests also read triggerPairCount to see that no pair is left in the world.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {
namespace TestLayers = testing::TestLayers;
using testing::AddBox;
using testing::AddFloor;
using testing::AddMover;
using testing::TriggerLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Triggers : public testing::GameTestContext {
 public:
  // A floor, a 4 x 4 x 4 trigger volume "Zone" around (10, 2, 0) and a mover "Hero" at the origin.
  void SetUp() override {
    AddFloor(world());
    zone = &AddBox(world(), {10, 2, 0}, {4, 4, 4}, TestLayers::Trigger, "Zone");
    zone->isTrigger = true;
    zone->gameObject().AddComponent<TriggerLog>().out = &events;
    hero = &AddMover(world(), {0, 0, 0}, "Hero");
    hero->gameObject().AddComponent<TriggerLog>().out = &events;
  }
  // Turns a target x into the offset that Move expects: from x = 8, MoveTo(9) passes 1. The small
  // downward part keeps the mover pressed to the floor.
  void MoveTo(float x) { hero->Move({x - hero->transform().position().x, -0.01f, 0}); }
  // With the controller off, SetPosition places the hero without a Move, so no callback comes out
  // of it and the next frame's check finds the result.
  void Teleport(const Vec3& p) {
    hero->SetEnabled(false);
    hero->transform().SetPosition(p);
    hero->SetEnabled(true);
  }

  using GameTestContext::ResetWorld;
  using GameTestContext::StepFrames;
  using GameTestContext::world;
  std::vector<std::string> events;
  BoxCollider* zone = nullptr;
  CharacterController* hero = nullptr;
};

TEST_F(Triggers, EnterAndExitOnceEachToBothObjects) {
  StepFrames(1);
  EXPECT_THAT(events, IsEmpty());
  MoveTo(8.0f);  // capsule reaches x = 8.5: inside (face at 8)
  EXPECT_THAT(events, ElementsAre("Zone enter Hero", "Hero enter Zone"));
  events.clear();
  MoveTo(9.0f);  // a second move in the same frame, still inside
  StepFrames(2);
  MoveTo(10.0f);
  EXPECT_THAT(events, IsEmpty());
  MoveTo(13.0f);  // passes through and out: capsule from 12.5
  EXPECT_THAT(events, ElementsAre("Zone exit Hero", "Hero exit Zone"));
  events.clear();
  StepFrames(2);
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(Triggers, TeleportOutExitsAtTheNextCheckAndWithinTheVolumeNothing) {
  MoveTo(10.0f);
  events.clear();
  // Switching off and on again between two checks must not end the pair, as the capsule is inside
  // at both.
  Teleport({10.5f, 0, 0.5f});  // still inside
  StepFrames(1);
  EXPECT_THAT(events, IsEmpty());
  Teleport({30, 0, 0});
  EXPECT_THAT(events, IsEmpty());  // not before the check
  StepFrames(1);
  EXPECT_THAT(events, ElementsAre("Zone exit Hero", "Hero exit Zone"));
  events.clear();
  // Teleported into the volume: enter at the next check.
  Teleport({10, 0, 0});
  StepFrames(1);
  EXPECT_THAT(events, ElementsAre("Zone enter Hero", "Hero enter Zone"));
}

TEST_F(Triggers, SwitchedOffDeactivatedOrDestroyedInsideEndsThePair) {
  struct Case {
    const char* what;
    std::function<void(Triggers&)> act;
    bool needsFrame;
    std::vector<std::string> expected;
  };
  // An object that is still active gets its exit; one that is inactive or destroyed gets none. So
  // rows that switch off or destroy just a component expect both lines, and rows that act on a
  // whole object expect the other side's line alone.
  const std::vector<Case> cases = {
      {"mover off", [](Triggers& t) { t.hero->SetEnabled(false); }, true, {"Zone exit Hero", "Hero exit Zone"}},
      {"zone collider off", [](Triggers& t) { t.zone->SetEnabled(false); }, true, {"Zone exit Hero", "Hero exit Zone"}},
      {"mover object inactive", [](Triggers& t) { t.hero->gameObject().SetActive(false); }, true, {"Zone exit Hero"}},
      {"zone object inactive", [](Triggers& t) { t.zone->gameObject().SetActive(false); }, true, {"Hero exit Zone"}},
      {"mover destroyed", [](Triggers& t) { t.world().Destroy(&t.hero->gameObject()); }, true, {"Zone exit Hero"}},
      {"zone destroyed", [](Triggers& t) { t.world().Destroy(&t.zone->gameObject()); }, true, {"Hero exit Zone"}},
      {"mover component destroyed", [](Triggers& t) { t.world().Destroy(t.hero); }, true,
       {"Zone exit Hero", "Hero exit Zone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case may have destroyed zone or hero, so the scene is built again and SetUp renews both
    // pointers before the next act.
    ResetWorld();
    events.clear();
    SetUp();
    MoveTo(10.0f);
    ASSERT_EQ(events.size(), 2u);
    events.clear();
    c.act(*this);
    StepFrames(1);
    EXPECT_EQ(events, c.expected);
    events.clear();
    // Two more frames show that the exit isn't sent again; the count then shows that the world has
    // let go of the pair.
    StepFrames(2);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(world().System<PhysicsWorld>().triggerPairCount(), 0u);
  }
}

TEST_F(Triggers, SwitchedBackOnInsideEntersAgain) {
  MoveTo(10.0f);
  events.clear();
  zone->gameObject().SetActive(false);
  StepFrames(1);
  zone->gameObject().SetActive(true);
  StepFrames(1);
  // The first step gives only Hero's exit, because Zone is inactive by then; the second finds the
  // overlap again and tells both.
  EXPECT_THAT(events, ElementsAre("Hero exit Zone", "Zone enter Hero", "Hero enter Zone"));
}

TEST_F(Triggers, AMovedVolumeIsCheckedOncePerFrame) {
  StepFrames(1);
  zone->transform().SetPosition({0, 2, 0});  // onto the standing hero
  EXPECT_THAT(events, IsEmpty());
  StepFrames(1);
  EXPECT_THAT(events, ElementsAre("Zone enter Hero", "Hero enter Zone"));
  events.clear();
  zone->transform().SetPosition({0, 2, 20});
  StepFrames(1);
  EXPECT_THAT(events, ElementsAre("Zone exit Hero", "Hero exit Zone"));
}

// A pickup that removes itself when touched, like a bonus.
struct Pickup : Component {
  int touches = 0;
  void OnTriggerEnter(GameObject&) override {
    ++touches;
    world().Destroy(&gameObject());
  }
  void OnTriggerExit(GameObject&) override { ADD_FAILURE() << "exit delivered to a destroyed pickup"; }
};

TEST_F(Triggers, ACallbackMayDestroyTheVolume) {
  auto& pick = AddBox(world(), {3, 1, 0}, {1, 2, 1}, TestLayers::Trigger, "Pickup");
  pick.isTrigger = true;
  auto& p = pick.gameObject().AddComponent<Pickup>();
  Ref<GameObject> ref(&pick.gameObject());
  MoveTo(3.0f);
  // The hero still overlaps the pickup, which spans x from 2.5 to 3.5, so a second enter would
  // raise touches to 2. p is read before the frame step, after which the object is gone.
  MoveTo(3.1f);
  EXPECT_EQ(p.touches, 1);
  StepFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_THAT(events, ElementsAre("Hero enter Pickup", "Hero exit Pickup"));
}

TEST_F(Triggers, StaticVolumesDoNotReactToOtherStaticColliders) {
  AddBox(world(), {10, 1, 0}, {1, 1, 1}, Layers::Default, "Crate");
  StepFrames(2);
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(Triggers, SceneUnloadEndsPairsSilently) {
  world().RegisterScene("Empty", [](World&) {});
  // The hero and its log outlive the load, so an exit sent for the lost zone would show in events.
  world().DontDestroyOnLoad(hero->gameObject());
  MoveTo(10.0f);
  events.clear();
  world().LoadScene("Empty");
  StepFrames(1);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_EQ(world().System<PhysicsWorld>().triggerPairCount(), 0u);
}

// Moves another mover when its volume is entered, like a lift or a launcher.
struct Relay : Component {
  CharacterController* other = nullptr;
  Vec3 push{0};
  void OnTriggerEnter(GameObject&) override {
    if (other) other->Move(push);
  }
};

TEST_F(Triggers, AHandlerThatMovesAnotherMoverDeliversItsEventsInsideAndTheOuterOnesAfter) {
  auto& gate = AddBox(world(), {10, 2, 20}, {4, 4, 4}, TestLayers::Trigger, "Gate");
  gate.isTrigger = true;
  gate.gameObject().AddComponent<TriggerLog>().out = &events;
  CharacterController& sidekick = AddMover(world(), {5, 0, 20}, "Sidekick");
  sidekick.gameObject().AddComponent<TriggerLog>().out = &events;
  auto& relay = zone->gameObject().AddComponent<Relay>();
  relay.other = &sidekick;
  relay.push = {5, -0.01f, 0};
  StepFrames(1);
  for (int round = 0; round < 3; ++round) {  // the pairs end and begin again each round
    SCOPED_TRACE(round);
    events.clear();
    MoveTo(8.0f);
    // Zone's log was added before its Relay, so Zone's line comes first. The nested Move then
    // delivers both gate events before the outer delivery goes on to Hero.
    EXPECT_THAT(events, ElementsAre("Zone enter Hero", "Gate enter Sidekick", "Sidekick enter Gate", "Hero enter Zone"));
    events.clear();
    MoveTo(0.0f);
    // Relay acts on enter only and its push is relative, so the sidekick is brought back to x = 5
    // here; otherwise round two would push it on to 15, past the gate's edge at 12.
    sidekick.Move({-5, -0.01f, 0});
    EXPECT_THAT(events, ElementsAre("Zone exit Hero", "Hero exit Zone", "Gate exit Sidekick", "Sidekick exit Gate"));
  }
  EXPECT_EQ(world().System<PhysicsWorld>().triggerPairCount(), 0u);
}

TEST_F(Triggers, ManyMoversInOneVolumeEachEnterAndExitOnce) {
  // More pairs at once than the world keeps ready, twice over.
  std::vector<CharacterController*> crowd;
  for (int i = 0; i < 70; ++i) {
    CharacterController& m = AddMover(world(), {-20.0f - static_cast<float>(i % 7) * 0.3f, 0, -20.0f - static_cast<float>(i / 7) * 0.3f},
                                      "M" + std::to_string(i));
    m.gameObject().SetLayer(TestLayers::Bot);
    crowd.push_back(&m);
  }
  StepFrames(1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    events.clear();
    // The crowd stands between x = -20 and -21.8 and z = -20 and -22.7. Zone now covers x from -23
    // to -19 and z from -23.5 to -19.5, which holds all 70.
    zone->transform().SetPosition({-21, 2, -21.5f});  // over the whole crowd
    StepFrames(1);
    EXPECT_EQ(world().System<PhysicsWorld>().triggerPairCount(), crowd.size());
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("Zone enter M", 0) == 0; }), 70);
    events.clear();
    zone->transform().SetPosition({10, 2, 0});
    StepFrames(1);
    EXPECT_EQ(world().System<PhysicsWorld>().triggerPairCount(), 0u);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("Zone exit M", 0) == 0; }), 70);
  }
}

}  // namespace
}  // namespace sky
