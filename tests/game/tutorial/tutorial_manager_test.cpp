// The tutorial's sequence: reaching points in order, hiding itself, the
// toggle, restoring the step from the save, and points that go away.
#include "engine/core/tween.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace game::testing {
namespace {

// Log texts are compared word for word, so a change of wording in the tutorial code has to be
// repeated here. The numbers inside belong to the scene-fault test, which empties entry 1 and asks
// for instruction 3.
constexpr const char* kNoPoints = "TutorialManager: Нет точек туториала для прохождения.";
constexpr const char* kTooFewInstructions = "TutorialManager: Количество инструкций должно быть равно количеству точек.";
constexpr const char* kNoBeacon = "TutorialManager: TutorialBeacon не назначен в инспекторе.";
constexpr const char* kNullPoint = "TutorialManager: tutorialPoints[1] равен null.";
constexpr const char* kDuplicate = "TutorialManager: Более одного экземпляра TutorialManager в сцене. Удаляем лишний.";
constexpr const char* kNoManager = "TutorialPoint: TutorialManager.Instance не найден.";
constexpr const char* kNoInstruction = "TutorialManager: Инструкция для индекса 3 отсутствует.";

using Events = std::vector<std::string>;

// Two indices run through these tests and must not be mixed up. CurrentIndex counts steps of the
// whole tutorial, while activeTargetIndex is a place in the manager's remaining list; they part
// once passed points are taken out of that list. Reach and s.points go by the points as built,
// whatever the manager has removed since.
class SequenceTest : public TutorialTest {};

TEST_F(SequenceTest, ANewGameShowsTheFirstInstructionWithArrowsAndItsAnimation) {
  Stage s = Build({.points = 3});
  // Two frames, because the text is set and its pulse started one frame after the panel appears.
  StepFrames(2);
  EXPECT_EQ(BeaconTarget(s), s.points[0]);
  EXPECT_TRUE(ArrowsShown(s));
  EXPECT_EQ(s.beacon->arrows.size(), 4u);
  EXPECT_TRUE(Shown(s));
  EXPECT_EQ(s.text->text(), "Step 0");
  EXPECT_EQ(s.manager->currentState, TutorialState::InstructionDisplayed);
  EXPECT_TRUE(s.manager->instructionAnimationRunning());
  EXPECT_EQ(s.analytics->events, (Events{"start 0"}));
  // The manager puts a TutorialPoint on the points in its list. An emptied entry or a step already
  // passed on load gets none, as later tests check.
  for (auto* p : s.points) EXPECT_NE(p->GetComponent<TutorialPoint>(), nullptr);
}

TEST_F(SequenceTest, ReachingTheFirstPointSavesMovesOnAndHidesTheTutorial) {
  // Reaching point 0 makes the index 1, which equals autoHidePointIndex, so the tutorial hides
  // itself at the first step.
  Stage s = Build({.points = 3, .autoHidePointIndex = 1});
  StepFrames(2);
  Reach(s, 0);
  EXPECT_EQ(s.manager->CurrentIndex(), 1);
  EXPECT_EQ(s.manager->activeTargetIndex, 1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Info, std::string(kIndexChanged) + "0 -> 1"));
  EXPECT_EQ(BeaconTarget(s), s.points[1]);
  // The flag drops at once, within the trigger; the panel and arrows are checked after two more
  // frames.
  EXPECT_FALSE(s.manager->isTutorialVisible);
  StepFrames(2);
  EXPECT_FALSE(s.panel->activeSelf());
  // The arrows still exist and are merely not shown, so an empty list would be the wrong way to
  // hide them.
  EXPECT_FALSE(s.beacon->arrows.empty());
  EXPECT_FALSE(ArrowsShown(s));
  EXPECT_FALSE(s.manager->instructionAnimationRunning());
  EXPECT_EQ(s.analytics->events, (Events{"start 0", "complete 0", "start 1"}));

  // The next point still counts while hidden, and shows the panel again with
  // its instruction, without the animation.
  Reach(s, 1);
  StepFrames(2);
  EXPECT_EQ(s.manager->CurrentIndex(), 2);
  EXPECT_TRUE(Shown(s));
  EXPECT_TRUE(ArrowsShown(s));
  EXPECT_EQ(s.text->text(), "Step 2");
  // The flag stays false although the panel is on screen: it doesn't tell whether the panel shows.
  // Code that needs the panel's state has to ask the panel.
  EXPECT_FALSE(s.manager->isTutorialVisible);
  EXPECT_EQ(s.manager->currentState, TutorialState::WaitingForPlayer);
  EXPECT_FALSE(s.manager->instructionAnimationRunning());
}

TEST_F(SequenceTest, OnlyTheCurrentPointCounts) {
  // An auto-hide index of 10 is beyond the last step, so hiding can't interfere. Other tests use
  // the same value for that reason.
  Stage s = Build({.points = 3, .autoHidePointIndex = 10});
  StepFrames(2);
  Reach(s, 0);
  s.analytics->events.clear();
  log().Clear();
  Reach(s, 2);  // a later one
  Reach(s, 0);  // an earlier one
  auto& bot = world().CreateObject("Bot");
  bot.SetTag("Bot");
  // The right point but the wrong visitor: point 1 is the current one, so only the tag can stop
  // the bot from counting.
  s.points[1]->GetComponent<TutorialPoint>()->OnTriggerEnter(bot);
  EXPECT_EQ(s.manager->CurrentIndex(), 1);
  EXPECT_TRUE(s.analytics->events.empty());
  EXPECT_FALSE(log().Contains(kIndexChanged));
}

// A later point counts only if every step from the current one up to it is optional. With step 1
// optional and current, reaching point 2 completes 1 and then 2, and the index becomes 3. Reaching
// point 3 instead does nothing, because step 2 is required. Skipped steps still send their own
// complete and start events, in order.
TEST_F(SequenceTest, ReachingALaterPointCountsTheSkippedOptionalStepsBeforeItAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<int> optional;  // steps the player may skip
    bool firstReached;          // point 0 reached before
    int reach;
    int index;  // CurrentIndex afterwards
    Events events;
  };
  const Case cases[] = {
      {"one skipped bonus", {1}, true, 2, 3, {"complete 1", "start 2", "complete 2", "start 3"}},
      {"a required step before the skipped one", {1}, false, 2, 0, {}},
      {"a required step in between", {1}, true, 3, 1, {}},
      {"two skipped in a row", {1, 2}, true, 3, 4,
       {"complete 1", "start 2", "complete 2", "start 3", "complete 3", "start 4"}},
      {"the optional step itself", {1}, true, 1, 2, {"complete 1", "start 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWorld();
    Stage s = Build({.points = 5, .autoHidePointIndex = 10, .setup = [&](TutorialManager& m) {
                       // The component is added here to carry the optional mark, so the manager
                       // meets points that already have a TutorialPoint and must respect what is
                       // set on it.
                       for (int i : c.optional) m.tutorialPoints[i]->AddComponent<TutorialPoint>().optional = true;
                     }});
    StepFrames(2);
    if (c.firstReached) {
      Reach(s, 0);
      ASSERT_EQ(s.manager->CurrentIndex(), 1);
    }
    // Drops the events of the opening steps, so the table lists just what this one reach causes.
    s.analytics->events.clear();
    Reach(s, c.reach);
    StepFrames(2);
    EXPECT_EQ(s.manager->CurrentIndex(), c.index);
    EXPECT_EQ(s.analytics->events, c.events);
    // The highest index in the table is 4, the last of the five points, so there is a next point
    // to aim at in each case.
    EXPECT_EQ(BeaconTarget(s), s.points[static_cast<std::size_t>(s.manager->CurrentIndex())]) << "toward the next step";
    EXPECT_EQ(s.text->text(), "Step " + std::to_string(s.manager->CurrentIndex()));
  }
}

TEST_F(SequenceTest, ThePointsInOrderLeadToTheEndAndEverythingIsHidden) {
  // The auto-hide index equals the number of points, so it is met only when the last point is
  // reached. Until then the tutorial must stay visible.
  Stage s = Build({.points = 3, .autoHidePointIndex = 3});
  StepFrames(2);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(s.manager->isTutorialVisible);
    EXPECT_EQ(s.text->text(), "Step " + std::to_string(i));
    EXPECT_TRUE(ArrowsShown(s));
    Reach(s, i);
    StepFrames(2);
  }
  EXPECT_EQ(s.manager->CurrentIndex(), 3);
  EXPECT_FALSE(s.panel->activeSelf());
  EXPECT_FALSE(ArrowsShown(s));
  EXPECT_FALSE(s.manager->instructionAnimationRunning());
  // The finish is reported as the start of step 3, though there is no fourth point.
  EXPECT_EQ(s.analytics->events.back(), "start 3");
}

TEST_F(SequenceTest, TheToggleHidesAndShowsPanelArrowsAndAnimation) {
  Stage s = Build({.points = 3, .autoHidePointIndex = 10});
  StepFrames(2);
  s.manager->ToggleTutorial();
  StepFrames(1);
  EXPECT_FALSE(s.manager->isTutorialVisible);
  EXPECT_FALSE(s.panel->activeSelf());
  EXPECT_FALSE(s.text->enabled());
  EXPECT_FALSE(ArrowsShown(s));
  EXPECT_FALSE(s.manager->instructionAnimationRunning());
  // Stopping the pulse in mid-swing must put the size back to 1, or the text would stay enlarged
  // when it is shown again.
  EXPECT_EQ(s.text->transform().localScale(), sky::Vec3(1));
  s.manager->ToggleTutorial();
  StepFrames(2);
  EXPECT_TRUE(Shown(s));
  EXPECT_TRUE(ArrowsShown(s));
  EXPECT_EQ(s.text->text(), "Step 0");
  EXPECT_TRUE(s.manager->instructionAnimationRunning());
  // ForceHide hides everything whatever the state.
  s.manager->ForceHideTutorial();
  // Checked without stepping a frame: the forced hide takes effect inside the call.
  EXPECT_FALSE(s.manager->isTutorialVisible);
  EXPECT_FALSE(s.panel->activeSelf());
  EXPECT_FALSE(ArrowsShown(s));
}

// After two points the index is 2, which has neither a text nor a point. Toggling on then falls
// back to the last of both, here step 1.
TEST_F(SequenceTest, TogglingOnAfterTheLastStepShowsTheLastTextTowardTheLastPoint) {
  Stage s = Build({.points = 2, .autoHidePointIndex = 10});
  StepFrames(2);
  Reach(s, 0);
  StepFrames(2);
  Reach(s, 1);
  StepFrames(2);
  EXPECT_FALSE(s.panel->activeSelf());
  s.manager->ToggleTutorial();  // visible → hidden (it was still "visible")
  s.manager->ToggleTutorial();
  StepFrames(2);
  EXPECT_TRUE(s.panel->activeSelf());
  EXPECT_EQ(s.text->text(), "Step 1");
  EXPECT_EQ(BeaconTarget(s), s.points[1]);
  EXPECT_TRUE(ArrowsShown(s));
}

TEST_F(SequenceTest, TheInstructionPulsesAndStartsOverEveryFiveSeconds) {
  Stage s = Build({.points = 2, .autoHidePointIndex = 10});
  StepFrames(2);  // the text is set (and the pulse started) one frame after the panel
  StepSeconds(1.0);
  // Read from the material, since the pulse works on the label's own copy. After one second the
  // colour and the size are at their far end.
  sky::Color face = s.text->fontMaterial().GetColor("_FaceColor");
  EXPECT_NEAR(face.g, 0.92156863f, 0.02f);
  EXPECT_NEAR(face.b, 0.015686275f, 0.02f);
  EXPECT_NEAR(s.text->transform().localScale().x, 1.1f, 0.01f);
  EXPECT_TRUE(s.text->hasOwnMaterial());
  // At 5 s the loop restarts from white and size 1 (then moves on).
  StepSeconds(4.0 - 2 * kStep);
  EXPECT_GT(s.text->transform().localScale().x, 1.05f);
  StepFrames(2);
  EXPECT_LT(s.text->transform().localScale().x, 1.01f);
  s.manager->StopInstructionAnimation();
  EXPECT_EQ(s.text->fontMaterial().GetColor("_FaceColor"), sky::Color::White());
  EXPECT_EQ(s.text->transform().localScale(), sky::Vec3(1));
  // A tween left running would overwrite the restored colour and size in the next frame.
  EXPECT_FALSE(sky::Tweens::IsTweening(*s.text));
}

// A destroyed point is taken out of the list together with its instruction, so texts and points
// stay paired. CurrentIndex goes up to 1, while activeTargetIndex stays 0 because the old second
// point is now first.
TEST_F(SequenceTest, TheFirstPointDestroyedBeforeItWasReachedCountsAsDone) {
  Stage s = Build({.points = 3, .autoHidePointIndex = 10});
  StepFrames(2);
  world().Destroy(s.points[0]);
  StepFrames(1);
  EXPECT_EQ(s.manager->CurrentIndex(), 1);
  EXPECT_TRUE(log().Contains(std::string(kIndexChanged) + "0 -> 1"));
  EXPECT_EQ(s.manager->tutorialPoints.size(), 2u);
  EXPECT_EQ(s.manager->instructions, (std::vector<std::string>{"Step 1", "Step 2"}));
  EXPECT_EQ(s.manager->activeTargetIndex, 0);
  EXPECT_EQ(BeaconTarget(s), s.points[1]);
  StepFrames(1);
  EXPECT_EQ(s.text->text(), "Step 1");
  // Point 1 as built is entry 0 of the shortened list; reaching it must still raise the overall
  // step from 1 to 2.
  Reach(s, 1);
  EXPECT_EQ(s.manager->CurrentIndex(), 2);
}

// The counterpart of the test above: the points are destroyed here as well, but along with the
// world. Counting them would move the player's progress on at every quit.
TEST_F(SequenceTest, PointsGoingWithTheSceneAreNotCountedAsPassed) {
  Stage s = Build({.points = 3, .autoHidePointIndex = 10});
  StepFrames(2);
  // Clears the messages of the start, so only what the teardown writes is judged.
  log().Clear();
  ResetWorld();  // the application quits: the points go first
  EXPECT_FALSE(log().Contains(kIndexChanged)) << log().Dump();
}

TEST_F(SequenceTest, SceneFaultsAreLoggedAndTheRestStillWorks) {
  {
    Stage s = Build({.points = 0});
    StepFrames(2);
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoPoints));
    // With no points the beacon must be left without a target.
    EXPECT_EQ(s.beacon->target.get(), nullptr);
  }
  ResetWorld();
  log().Clear();
  {
    // Several faults are set at once to show that one doesn't keep the others from being reported.
    // Three instructions for four points leave index 3 without a text.
    Stage s = Build({.points = 4, .autoHidePointIndex = 10, .setup = [](TutorialManager& m) {
                       m.instructions.resize(3);
                       m.tutorialPoints[1] = nullptr;
                       m.tutorialBeacon = nullptr;
                     }});
    StepFrames(2);
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kTooFewInstructions));
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoBeacon));
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNullPoint));
    EXPECT_EQ(s.points[1]->GetComponent<TutorialPoint>(), nullptr);
    // No beacon: the step still counts, but nothing aims or shows.
    s.manager->tutorialBeacon = nullptr;
    Reach(s, 0);
    EXPECT_EQ(s.manager->CurrentIndex(), 1);
    // The missing instruction is said when its step comes.
    s.manager->activeTargetIndex = 3;
    s.manager->ShowInstruction();
    EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kNoInstruction));
  }
}

TEST_F(SequenceTest, ASecondManagerRemovesItselfAndPointsWithoutAManagerSaySo) {
  Stage s = Build({.points = 2});
  auto& second = world().CreateObject("TutorialManager2").AddComponent<TutorialManager>();
  // A Ref is taken before the frame that destroys the object; the plain reference `second` must
  // not be used after it.
  sky::Ref<sky::GameObject> secondGo = &second.gameObject();
  StepFrames(1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kDuplicate));
  EXPECT_FALSE(secondGo);
  EXPECT_EQ(TutorialManager::Instance(), s.manager);
  EXPECT_TRUE(s.manager->gameObject().survivesLoad());
  auto* point = s.points[0]->GetComponent<TutorialPoint>();
  // From here on s.manager points to a destroyed component, so the rest of the test uses just the
  // point and the player.
  world().Destroy(&s.manager->gameObject());
  StepFrames(1);
  point->OnTriggerEnter(*s.player);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoManager));
}

// --- restoring the step ------------------------------------------------------

TEST_F(SequenceTest, ALoadRestoresTheStepWithThePassedPointsRemoved) {
  // Loading removes the passed points from the front of the list. A save at step 2 of 4 leaves two
  // points and aims at built point 2, now entry 0. The visible column is the manager's flag and
  // not the panel: with step 4 saved it stays true although nothing is left to show.
  struct Case {
    int saved, autoHide;
    std::size_t pointsLeft;
    int target;  // index into the built points; -1: none shown
    bool visible;
  };
  const Case cases[] = {
      {0, 10, 4, 0, true},
      {2, 10, 2, 2, true},
      {2, 1, 2, -1, false},   // past the auto-hide step: hidden a frame later
      {4, 10, 0, -1, true},   // every step done
      {9, 10, 0, -1, true},   // an older or edited file: finished, never past the list
      {9, 1, 0, -1, false},
      {-3, 10, 4, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "saved " << c.saved << " autoHide " << c.autoHide);
    ResetWorld();
    log().Clear();
    Stage s = Build({.points = 4, .autoHidePointIndex = c.autoHide});
    s.manager->Initialize(c.saved);  // as the save's load does, in the first frame
    // Three frames, one more than most tests need, because hiding past the auto-hide step comes a
    // frame after the load.
    StepFrames(3);
    // Only a negative value is corrected, to 0. A saved 9 stays 9 even with four points, so the
    // index can't be used unchecked to look up a point.
    EXPECT_EQ(s.manager->CurrentIndex(), std::max(0, c.saved));
    EXPECT_EQ(s.manager->tutorialPoints.size(), c.pointsLeft);
    EXPECT_EQ(s.manager->activeTargetIndex, 0);
    EXPECT_EQ(s.manager->isTutorialVisible, c.visible);
    if (c.target >= 0) {
      EXPECT_EQ(BeaconTarget(s), s.points[static_cast<std::size_t>(c.target)]);
      EXPECT_TRUE(Shown(s));
      EXPECT_TRUE(ArrowsShown(s));
      EXPECT_EQ(s.text->text(), "Step " + std::to_string(c.target));
      EXPECT_TRUE(s.manager->instructionAnimationRunning());
    } else {
      EXPECT_FALSE(s.panel->activeSelf());
      EXPECT_FALSE(ArrowsShown(s));
      EXPECT_FALSE(s.manager->instructionAnimationRunning());
    }
    // The change is logged even when nothing changed: for saved values of 0 and -3 the line reads
    // "0 -> 0".
    EXPECT_TRUE(log().Contains(std::string(kIndexChanged) + "0 -> " + std::to_string(std::max(0, c.saved))));
  }
}

TEST_F(SequenceTest, AfterLoadingStepTwoTheThirdPointAdvancesToThree) {
  Stage s = Build({.points = 4, .autoHidePointIndex = 10});
  s.manager->Initialize(2);
  StepFrames(2);
  ASSERT_EQ(s.manager->tutorialPoints.size(), 2u);
  EXPECT_EQ(s.manager->tutorialPoints[0].get(), s.points[2]);
  // Points passed before the load never get the component, so walking through them again can't
  // trigger a step.
  EXPECT_EQ(s.points[0]->GetComponent<TutorialPoint>(), nullptr);
  Reach(s, 2);
  EXPECT_EQ(s.manager->CurrentIndex(), 3);
  // A point reached in play stays in the list, unlike one that was destroyed or passed before the
  // load. So this index moves from 0 to 1, and with the two removed points it makes up the overall
  // step 3.
  EXPECT_EQ(s.manager->activeTargetIndex, 1);
  EXPECT_EQ(BeaconTarget(s), s.points[3]);
  StepFrames(1);
  EXPECT_EQ(s.text->text(), "Step 3");
}

}  // namespace
}  // namespace game::testing
