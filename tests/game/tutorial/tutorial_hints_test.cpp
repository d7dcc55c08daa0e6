// The control hints: which group shows on which platform, what removes each
// hint, and the arrow, hand and text animations.
#include <cmath>

#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"
#include "game/core/player_input_manager.h"
#include "game/tutorial/tutorial_hints.h"
#include "game/tutorial/tutorial_text_pulse.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace game::testing {
namespace {

using sky::Vec2;

// Hints under test are built by hand on a canvas whose units are pixels, so a touch given in
// screen pixels can be compared directly with a picture's rectangle. A test builds its scene,
// injects input, steps frames and then looks at which pictures are left. The screen size is set on
// the current world's UiSystem, so a touch test that calls ResetWorld sets it again afterwards.
class HintsTest : public TutorialTest {
 protected:
  void SetUp() override { sky::UiSystem::Of(world()).SetScreenSize(1920, 1080); }
  // The phone flag is static and outlives the world. BuildHints only switches it on, so without
  // this reset a phone test would turn the next desktop test into a phone one.
  void TearDown() override { sky::Input::SetIsPhone(false); }
  sky::InputSystem& input() { return world().System<sky::InputSystem>(); }

  // A screen canvas at its reference size: canvas units are pixels.
  sky::GameObject& Canvas() {
    auto& c = world().CreateObject("HintCanvas");
    c.AddComponent<sky::RectTransform>();
    c.AddComponent<sky::Canvas>();
    return c;
  }
  // A picture with its bottom-left corner at `corner` (pixels) and this size.
  sky::GameObject& Picture(sky::GameObject& parent, const std::string& name, Vec2 corner = Vec2(0),
                           Vec2 size = Vec2(100)) {
    auto& go = world().CreateObject(name, &parent);
    auto& rt = go.AddComponent<sky::RectTransform>();
    // With anchors and pivot at zero, anchoredPosition is the picture's own corner measured from
    // the parent's corner. The joystick hint at {100, 100} with size {300, 300} therefore covers
    // 100 to 400 on both axes.
    rt.anchorMin = rt.anchorMax = Vec2(0);
    rt.pivot = Vec2(0);
    rt.anchoredPosition = corner;
    rt.sizeDelta = size;
    go.AddComponent<sky::Image>();
    return go;
  }

  // The two groups are only switched on and off, so plain pointers do. The four pictures are
  // destroyed when their hint is done, and a Ref then turns false, which is what the tests check.
  struct Hints {
    TutorialChooseInput* choose = nullptr;
    sky::GameObject *mobile = nullptr, *pc = nullptr;
    sky::Ref<sky::GameObject> joystick, swipe, wasd, mouse;
  };
  // Sets the platform flag before the manager and the hints exist, so neither can start with the
  // old value. A caller that goes from phone back to desktop clears the flag itself.
  Hints BuildHints(bool phone) {
    if (phone) sky::Input::SetIsPhone(true);
    world().CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
    Hints h;
    auto& canvas = Canvas();
    h.mobile = &world().CreateObject("Mobile", &canvas);
    // Both groups fill the canvas, which keeps the pictures' corners in screen pixels although
    // they are children of a group.
    h.mobile->AddComponent<sky::RectTransform>().Stretch();
    h.pc = &world().CreateObject("PC", &canvas);
    h.pc->AddComponent<sky::RectTransform>().Stretch();
    h.joystick = &Picture(*h.mobile, "Joystick", {100, 100}, {300, 300});
    h.swipe = &Picture(*h.mobile, "Swipe", {1200, 300}, {400, 300});
    h.wasd = &Picture(*h.pc, "Keys", {100, 100});
    h.mouse = &Picture(*h.pc, "Mouse", {300, 100});
    auto& go = world().CreateObject("TutorialChooseInput", &canvas);
    h.choose = &go.AddComponent<TutorialChooseInput>();
    h.choose->uiMobile = h.mobile;
    h.choose->uiPC = h.pc;
    h.choose->joystick = h.joystick;
    h.choose->swipe = h.swipe;
    h.choose->wasd = h.wasd;
    h.choose->mouse = h.mouse;
    // The frames run after the references are wired, so the group for the platform is already
    // chosen when the caller gets the result.
    StepFrames(2);
    return h;
  }
};

TEST_F(HintsTest, EachPlatformShowsItsOwnGroup) {
  for (bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    ResetWorld();
    sky::UiSystem::Of(world()).SetScreenSize(1920, 1080);
    Hints h = BuildHints(phone);
    EXPECT_EQ(h.mobile->activeSelf(), phone);
    EXPECT_EQ(h.pc->activeSelf(), !phone);
    sky::Input::SetIsPhone(false);
  }
  // Without an input manager the desktop hints show.
  ResetWorld();
  auto& canvas = Canvas();
  auto& mobile = world().CreateObject("Mobile", &canvas);
  auto& pc = world().CreateObject("PC", &canvas);
  // No input manager is created here, and the four pictures stay unset: the choice of group has to
  // work with the two groups alone.
  auto& choose = world().CreateObject("Choose").AddComponent<TutorialChooseInput>();
  choose.uiMobile = &mobile;
  choose.uiPC = &pc;
  StepFrames(1);
  EXPECT_FALSE(mobile.activeSelf());
  EXPECT_TRUE(pc.activeSelf());
}

TEST_F(HintsTest, OnDesktopTheKeysHintGoesAtTheFirstMoveKey) {
  struct Case {
    const char* name;
    sky::Key key;
    bool removes;
  };
  // Arrow keys and letters both count as movement. Space and E are keys too, but they don't move
  // the player, so the hint must stay.
  const Case cases[] = {{"up arrow", sky::Key::UpArrow, true}, {"D", sky::Key::D, true},
                        {"left arrow", sky::Key::LeftArrow, true}, {"space", sky::Key::Space, false},
                        {"E", sky::Key::E, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A removed hint doesn't come back, so each case builds its own set in a new world.
    ResetWorld();
    sky::UiSystem::Of(world()).SetScreenSize(1920, 1080);
    Hints h = BuildHints(false);
    input().InjectKey(c.key, true);
    StepFrames(2);
    EXPECT_EQ(!h.wasd, c.removes);
    EXPECT_EQ(h.choose->wasdTouched, c.removes);
    EXPECT_TRUE(h.mouse);
  }
}

// Each half of the condition is tried alone before both together, in one world, so a hint that
// went too early shows at the next check. The keys hint has to survive it all.
TEST_F(HintsTest, OnDesktopTheMouseHintNeedsTheRightButtonHeldAndAMove) {
  Hints h = BuildHints(false);
  input().InjectMouseButton(1, true);
  StepFrames(3);  // held, still
  EXPECT_TRUE(h.mouse);
  // The button goes up a frame before the motion, so that the motion can't be taken for a drag.
  input().InjectMouseButton(1, false);
  StepFrames(1);
  input().InjectMouseMotion({40, 0});  // moved, not held
  StepFrames(2);
  EXPECT_TRUE(h.mouse);
  input().InjectMouseButton(1, true);
  input().InjectMouseMotion({0, 5});  // 0.5 on "Mouse Y"
  StepFrames(2);
  EXPECT_FALSE(h.mouse);
  EXPECT_TRUE(h.choose->mouseMoved);
  EXPECT_TRUE(h.wasd);
}

TEST_F(HintsTest, OnAPhoneOnlyATouchInsideAHintRemovesIt) {
  Hints h = BuildHints(true);
  input().InjectTouch(0, sky::TouchPhase::Began, {1000, 900});  // on neither
  StepFrames(2);
  EXPECT_TRUE(h.joystick);
  EXPECT_TRUE(h.swipe);
  // A second finger inside the joystick hint in the same frame.
  input().InjectTouch(0, sky::TouchPhase::Moved, {1010, 900});
  // {250, 250} lies inside the joystick's 100 to 400 square, while finger 0 is still down outside
  // both hints. The hints must look at more than the first touch.
  input().InjectTouch(1, sky::TouchPhase::Began, {250, 250});
  StepFrames(2);
  EXPECT_FALSE(h.joystick);
  EXPECT_TRUE(h.choose->joystickTouched);
  EXPECT_TRUE(h.swipe);
  input().InjectTouch(1, sky::TouchPhase::Ended, {250, 250});
  // This finger was pressed outside and slides into the swipe hint, which covers 1200 to 1600 by
  // 300 to 600. Being inside is enough; the press needn't have begun there.
  input().InjectTouch(0, sky::TouchPhase::Moved, {1300, 400});
  StepFrames(2);
  EXPECT_FALSE(h.swipe);
  // Keys do nothing to the phone's hints, and the desktop's are left alone.
  EXPECT_TRUE(h.wasd);
}

TEST_F(HintsTest, OnAPhoneALookDragAnywhereRemovesTheSwipeHintButATapOrTheJoystickDoesNot) {
  struct Case {
    const char* name;
    std::vector<Vec2> path;  // one point a frame, the first the press
    bool onLookField;        // the press lands on the look field, not on another control
    bool removes;
  };
  // No path enters the swipe hint's rectangle, so only the look drag can remove it. The tremble
  // moves one pixel a frame and is ignored, the real drag moves about 40. The joystick drag moves
  // 60 a frame and still doesn't count, because its press never reached the look field.
  const Case cases[] = {
      {"a tap on the look field", {{1000, 900}, {1000, 900}, {1000, 900}}, true, false},
      {"a finger resting with a tremble", {{1000, 900}, {1001, 900}, {1001, 901}}, true, false},
      {"a drag of the joystick", {{200, 200}, {260, 200}, {320, 200}}, false, false},
      {"a look drag far from the hint", {{1000, 900}, {1040, 900}, {1080, 890}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    sky::UiSystem::Of(world()).SetScreenSize(1920, 1080);
    Hints h = BuildHints(true);
    auto& field = world().CreateObject("TouchField").AddComponent<TouchField>();
    // The field is attached after the hints have already run two frames, so a lookup made once at
    // their start would miss it.
    PlayerInputManager::Instance()->touchField = &field;
    for (std::size_t i = 0; i < c.path.size(); ++i) {
      input().InjectTouch(0, i == 0 ? sky::TouchPhase::Began : sky::TouchPhase::Moved, c.path[i]);
      if (i == 0 && c.onLookField) {  // what the pointer events deliver
        sky::PointerEventData down;
        // The pointer id has to match the finger number given to InjectTouch, or the field would
        // follow a different finger.
        down.pointerId = 0;
        down.position = c.path[0];
        field.OnPointerDown(down);
      }
      StepFrames(1);
    }
    StepFrames(1);
    EXPECT_EQ(!h.swipe, c.removes);
    EXPECT_EQ(h.choose->swipeTouched, c.removes);
  }
}

TEST_F(HintsTest, TheArrowsAndHandSwingTogetherInThreeSecondCycles) {
  auto& canvas = Canvas();
  auto& right = Picture(canvas, "ArrowRight", {500, 100});
  auto& left = Picture(canvas, "ArrowLeft", {300, 100});
  auto& hand = Picture(canvas, "Hand", {400, 50});
  auto& move = world().CreateObject("ArrowMove", &canvas).AddComponent<TutorialArrowMove>();
  move.arrowRight = right.GetComponent<sky::Image>();
  move.arrowLeft = left.GetComponent<sky::Image>();
  move.hand = hand.GetComponent<sky::Image>();
  auto x = [](sky::GameObject& go) { return go.GetComponent<sky::RectTransform>()->anchoredPosition.x; };
  // Four moves of 0.5 s and two pauses of 0.5 s make the 3 s.
  EXPECT_FLOAT_EQ(move.CycleSeconds(), 3.0f);
  struct Case {
    double at;  // seconds since the start
    float offset;
  };
  // Out, back, pause, out the other way, back, pause.
  const Case cases[] = {{0.5, 100}, {1.0, 0}, {1.5, 0}, {2.0, -100}, {2.5, 0}, {3.5, 100}};
  double now = 0;
  StepFrames(1);  // the sequence is built and takes its first step
  // One frame has already passed, so the first case steps 0.5 s less that frame. Without this the
  // samples would all be a frame late.
  now = kStep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    StepSeconds(c.at - now);
    now = c.at;
    EXPECT_NEAR(x(right), 500 + c.offset, 1.5f);
    EXPECT_NEAR(x(left), 300 + c.offset, 1.5f);
    EXPECT_NEAR(x(hand), 400 + c.offset, 1.5f);
    EXPECT_FLOAT_EQ(hand.GetComponent<sky::RectTransform>()->anchoredPosition.y, 50);
  }
  EXPECT_EQ(move.startPosHand, Vec2(400, 50));
}

TEST_F(HintsTest, WithoutDistanceThePicturesStayStillButTheCycleKeepsItsLength) {
  auto& canvas = Canvas();
  auto& hand = Picture(canvas, "Hand", {400, 50});
  auto& move = world().CreateObject("ArrowMove", &canvas).AddComponent<TutorialArrowMove>();
  move.hand = hand.GetComponent<sky::Image>();
  move.moveDistance = 0;
  move.moveDuration = 0.25f;
  move.pauseDuration = 1;
  // Four moves of 0.25 s plus two pauses of 1 s: the length comes from the durations and not from
  // the distance.
  EXPECT_FLOAT_EQ(move.CycleSeconds(), 3.0f);
  // Eight steps of 0.4 s make 3.2 s, a little more than a whole cycle, with samples during moves
  // as well as pauses.
  for (int i = 0; i < 8; ++i) {
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(hand.GetComponent<sky::RectTransform>()->anchoredPosition.x, 400);
  }
}

// The horizontal follows 100·sin(t) and the vertical 50·sin(2t), both added to initialOffset. At t
// = π/2 that gives 300 + 100 and 200 + 0.
TEST_F(HintsTest, TheHandDrawsAFigureEightAroundItsOffset) {
  auto& canvas = Canvas();
  auto& hand = Picture(canvas, "Hand");
  auto& eight = hand.AddComponent<TutorialHand8Move>();
  eight.initialOffset = {300, 200};
  // A quarter turn at speed 1: the right end of the figure.
  const float step = sky::kPi / 2 / 12;
  world().Frames(12, step);
  Vec2 p = hand.GetComponent<sky::RectTransform>()->anchoredPosition;
  EXPECT_NEAR(p.x, 400, 0.01f);
  EXPECT_NEAR(p.y, 200, 0.01f);
  world().Frames(6, step);  // 3π/4: sin(3π/2) = −1 on the vertical
  p = hand.GetComponent<sky::RectTransform>()->anchoredPosition;
  EXPECT_NEAR(p.x, 300 + 100 * std::sin(3 * sky::kPi / 4), 0.01f);
  EXPECT_NEAR(p.y, 150, 0.01f);
  // Off a rectangle it says so and does nothing.
  auto& bare = world().CreateObject("Bare").AddComponent<TutorialHand8Move>();
  StepFrames(2);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "TutorialHand8Move: "));
  // The time must not run on either, so the component stops before it counts the frame.
  EXPECT_EQ(bare.elapsedTime, 0);
}

TEST_F(HintsTest, TheTextPulseRunsOnItsOwnMaterialAndAMissingLabelIsSaid) {
  auto& canvas = Canvas();
  auto& a = world().CreateObject("A", &canvas).AddComponent<sky::Label>();
  auto& b = world().CreateObject("B", &canvas).AddComponent<sky::Label>();
  auto& pulse = world().CreateObject("Pulse", &canvas).AddComponent<TutorialTextPulse>();
  pulse.instructionText = &a;
  pulse.targetColor = sky::Color(1, 0, 0, 1);
  pulse.colorAnimationSpeed = 0.5f;
  pulse.scaleAnimationSpeed = 0.5f;
  pulse.scaleMultiplier = 1.5f;
  StepSeconds(0.5);
  // Green is checked because it goes from 1 in white to 0 in the target, while red is 1 at both
  // ends and would prove nothing. A speed of 0.5 means half a second one way, so the colour is at
  // the target here and back at white after another half.
  EXPECT_NEAR(a.faceColor().g, 0, 0.02f);
  EXPECT_NEAR(a.transform().localScale().x, 1.5f, 0.02f);
  EXPECT_EQ(b.faceColor(), sky::Color::White());  // shares the font, keeps its colour
  StepSeconds(0.5);
  EXPECT_NEAR(a.faceColor().g, 1, 0.02f);
  EXPECT_NEAR(a.transform().localScale().x, 1.0f, 0.02f);
  world().CreateObject("Pulse2").AddComponent<TutorialTextPulse>();
  StepFrames(1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "AnimateTextPulse: instructionText не назначен."));
}

}  // namespace
}  // namespace game::testing
