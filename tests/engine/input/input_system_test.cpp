/*
 * Feeds InputSystem from its several sources (script events, injected keys, SDL events and direct
 * calls) and checks what the game reads back: named axes and buttons, keys, mouse, touches and
 * queued UI events. Input given during a frame is seen at once, while EndFrame followed by
 * BeginFrame ends one-frame state such as Down edges and mouse motion. Names are resolved through
 * a binding table that is in force for the whole process, and the static Input calls read
 * whichever system is current. The later tests record a session to a file and replay it, then let
 * a World run the frames, first alone and then beside a second one.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/files.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "tests/engine/input/test_bindings.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {

// A system with no world: each test drives the frames itself.
class InputFrames : public ::testing::Test {
 protected:
  // Script and SDL positions count y downwards from the top, while the system reports it upwards
  // from the bottom. With 600 rows, y becomes 599 - y: 50 reads as 549, and 0 as 599.
  InputFrames() { in.SetWindowSize(800, 600); }
  // Ends the current frame and begins the next.
  void NextFrame() {
    in.EndFrame();
    // Time moves on before BeginFrame because that call takes the start of the new frame, which is
    // also the stamp a recorder puts on its lines: 1/60 after the first call, 2/60 after the
    // second.
    time += 1.0 / 60.0;
    in.BeginFrame(1.0f / 60.0f, time);
  }
  // Events are applied at once and their times are not looked at, which is why the scripts in
  // these tests can simply say 0. An ASSERT here leaves only this helper, so after a bad line the
  // calling test still runs on.
  void Apply(std::string_view line) {
    ScriptParseResult r = InputScript::Parse(line);
    ASSERT_TRUE(r.ok) << r.error;
    for (auto& e : r.events) EXPECT_TRUE(in.Apply(e));
  }
  InputSystem in;
  double time = 0;
};

TEST_F(InputFrames, PressIsDownForOneFrameThenUpForOne) {
  // A press has no release line of its own: the system lets go by itself when the next frame
  // begins. Applied before BeginFrame, it still counts as new in the frame that starts.
  Apply("0 press Jump");
  in.BeginFrame(1.0f / 60, 0);
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  EXPECT_TRUE(in.GetButton("Jump"));
  EXPECT_FALSE(in.GetButtonUp("Jump"));
  NextFrame();
  EXPECT_FALSE(in.GetButtonDown("Jump"));
  EXPECT_FALSE(in.GetButton("Jump"));
  EXPECT_TRUE(in.GetButtonUp("Jump"));
  NextFrame();
  EXPECT_FALSE(in.GetButtonUp("Jump"));
}

TEST_F(InputFrames, KeyTappedBetweenTwoFramesIsSeenDownAndUp) {
  in.InjectKey(Key::Space, true);
  in.InjectKey(Key::Space, false);
  // Down and Up are edges remembered for the frame, while GetKey is the state right now. A tap
  // shorter than a frame therefore shows both edges although the key is no longer held, and the
  // button bound to it gets its Down as well.
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  EXPECT_FALSE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.GetButtonDown("Jump"));  // Space drives Jump
  NextFrame();
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
  EXPECT_FALSE(in.GetButtonDown("Jump"));
}

TEST_F(InputFrames, HeldKeyIsDownOnceAndRepeatedDownsChangeNothing) {
  in.InjectKey(Key::W, true);
  NextFrame();
  in.InjectKey(Key::W, true);  // a second down while held
  EXPECT_TRUE(in.GetKey(Key::W));
  EXPECT_FALSE(in.GetKeyDown(Key::W));
  in.InjectKey(Key::W, false);
  EXPECT_TRUE(in.GetKeyUp(Key::W));
}

TEST_F(InputFrames, JumpStaysHeldWhileAnySourceHoldsIt) {
  in.InjectKey(Key::Space, true);
  NextFrame();
  // A button is held while at least one of its sources holds it, and its edges come from that
  // combined state. The press joins a hold that is already there and so makes no Down; when it
  // ends there is no Up, which comes only once the key is released too.
  Apply("0 press Jump");  // already held by the key: no new Down
  EXPECT_FALSE(in.GetButtonDown("Jump"));
  NextFrame();
  EXPECT_TRUE(in.GetButton("Jump"));  // the press let go, the key still holds
  EXPECT_FALSE(in.GetButtonUp("Jump"));
  in.InjectKey(Key::Space, false);
  EXPECT_TRUE(in.GetButtonUp("Jump"));
}

// The keys are held together, and an empty script means no axis hold from a script.
struct AxisCase {
  std::vector<Key> keys;
  const char* script;  // extra holds
  float horizontal, vertical;
};

TEST_F(InputFrames, MovementAxesFromKeysAndHolds) {
  // Keys on the same axis combine to -1, 0 or 1. A script hold is not added to that; the value
  // further from zero wins, so S against a hold of 0.5 gives -1 and not -0.5, and D against -0.25
  // gives 1 and not 0.75.
  const AxisCase cases[] = {
      {{}, "", 0, 0},
      {{Key::D}, "", 1, 0},
      {{Key::A, Key::W}, "", -1, 1},
      {{Key::LeftArrow, Key::DownArrow}, "", -1, -1},
      {{Key::A, Key::D}, "", 0, 0},                             // opposite keys cancel
      {{Key::A, Key::LeftArrow}, "", -1, 0},                    // two keys one way still 1
      {{}, "0 axis Vertical 0.5", 0, 0.5f},
      {{Key::S}, "0 axis Vertical 0.5", 0, -1},                 // the stronger source wins
      {{Key::D}, "0 axis Horizontal -0.25", 1, 0},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.script);
    // A new system for each row, since keys and axis holds would otherwise carry over into the
    // next one.
    InputSystem fresh;
    for (Key k : c.keys) fresh.InjectKey(k, true);
    if (*c.script) {
      auto r = InputScript::Parse(c.script);
      ASSERT_TRUE(r.ok);
      fresh.Apply(r.events[0]);
    }
    EXPECT_FLOAT_EQ(fresh.GetAxis("Horizontal"), c.horizontal);
    EXPECT_FLOAT_EQ(fresh.GetAxis("Vertical"), c.vertical);
  }
}

TEST_F(InputFrames, AxisHoldLastsUntilChanged) {
  // Unlike a press or mouse motion, an axis hold survives frame changes and ends only when another
  // line sets the axis, here to 0.
  Apply("0 axis Vertical 1");
  for (int i = 0; i < 3; ++i) NextFrame();
  EXPECT_EQ(in.GetAxis("Vertical"), 1.0f);
  Apply("0 axis Vertical 0");
  EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);
}

TEST_F(InputFrames, MouseMotionAndWheelLastOneFrame) {
  // Motion within one frame adds up, 30 + 10 = 40 across. The script's DY grows downwards as in
  // the window, so -20 means up and reads as a positive "Mouse Y".
  Apply("0 mouse 30 -20\n0 mouse 10 0\n0 wheel 2");
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 4.0f);   // 40 px × 0.1
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 2.0f);   // 20 px up
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse ScrollWheel"), 0.2f);
  NextFrame();
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(in.GetAxis("Mouse Y"), 0.0f);
  EXPECT_EQ(in.GetAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputFrames, ClickPressesNowAndReleasesNextFrame) {
  Apply("0 click 100 50");
  EXPECT_EQ(in.mousePosition(), Vec2(100, 549));  // flipped to the bottom-left origin
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  // Taking the events empties the queue, so the second take below holds only what came after this
  // one: the release made by the new frame.
  auto ui = in.TakeUiEvents();
  ASSERT_EQ(ui.size(), 2u);
  EXPECT_EQ(ui[0].kind, UiInputEvent::Kind::PointerMove);
  EXPECT_EQ(ui[1].kind, UiInputEvent::Kind::PointerDown);
  // Mouse buttons use negative pointer ids, -1 for left here and -2 for right in the SDL test,
  // which keeps them apart from touches, whose ids start at 0.
  EXPECT_EQ(ui[1].pointerId, -1);
  NextFrame();
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_FALSE(in.GetMouseButton(0));
  ui = in.TakeUiEvents();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].kind, UiInputEvent::Kind::PointerUp);
}

TEST_F(InputFrames, UnknownNamesReadZeroAndLogOnce) {
  // The capture has to exist before the first query: an unknown name is logged the first time it
  // is asked for and then stays quiet, so a later capture would count none.
  LogCapture log;
  EXPECT_EQ(in.GetAxis("Sideways"), 0.0f);
  EXPECT_EQ(in.GetAxis("Sideways"), 0.0f);
  EXPECT_FALSE(in.GetButtonDown("Fire1"));
  EXPECT_EQ(log.Count("Input: unknown axis \"Sideways\""), 1);
  EXPECT_EQ(log.Count("Input: unknown button \"Fire1\""), 1);
}

TEST(InputBindingTable, TheSuppliedTableAloneDrivesTheNames) {
  InputBindings table;
  // Q pulls Steer towards -1 and E towards 1. The names differ from those the other tests use, so
  // a lookup that fell back on a built-in table would show.
  table.axes.push_back({"Steer", {{Key::Q, Key::E}}, PadStickAxis::RightX, {}});
  table.buttons.push_back({"Fire", {Key::F, Key::G}, {PadButton::East}});
  table.look = {PadStick::Left, Vec2(2.0f, 4.0f), false};
  // Declared ahead of the system and so destroyed after it: the table stays in force for as long
  // as the system lives.
  testing::ScopedBindings scoped(table);
  InputSystem in;
  LogCapture log;

  EXPECT_TRUE(Input::IsAxisName("Steer"));
  EXPECT_TRUE(Input::IsButtonName("Fire"));
  EXPECT_TRUE(Input::IsAxisName("Mouse X"));  // the mouse axes are always there
  EXPECT_FALSE(Input::IsAxisName("Horizontal"));
  EXPECT_FALSE(Input::IsButtonName("Jump"));
  // Button names are checked against the table in force at the time of parsing, so a line that is
  // good in the other tests is an error here.
  ScriptParseResult r = InputScript::Parse("0 press Jump\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "line 1: unknown button \"Jump\"");

  in.InjectKey(Key::E, true);
  in.InjectKey(Key::F, true);
  in.InjectKey(Key::G, true);
  in.InjectKey(Key::Space, true);
  EXPECT_EQ(in.GetAxis("Steer"), 1.0f);
  EXPECT_TRUE(in.GetButtonDown("Fire"));
  in.InjectKey(Key::F, false);
  EXPECT_TRUE(in.GetButton("Fire"));  // G still holds it
  EXPECT_FALSE(in.GetButton("Jump"));
  EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(log.Count("Input: unknown button \"Jump\""), 1);
  EXPECT_EQ(log.Count("Input: unknown axis \"Horizontal\""), 1);

  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.which = 3;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  // G was the last key holding Fire, so from here on only the pad's B button, the right-hand one
  // that the table calls East, can keep it down.
  in.InjectKey(Key::G, false);
  in.HandleEvent(b);
  EXPECT_TRUE(in.GetButton("Fire"));
  SDL_Event stick{};
  stick.type = SDL_CONTROLLERAXISMOTION;
  stick.caxis.which = 3;
  stick.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  stick.caxis.value = -32767;  // the left stick looks here, forward is up
  in.HandleEvent(stick);
  EXPECT_FALSE(in.GetMouseButton(1));  // this table's look holds no mouse button
  // The stick sets a speed, and BeginFrame turns it into motion by multiplying with the frame's
  // length: full tilt at 4 per second over 0.5 s gives 2. SDL reports a stick pushed away from the
  // player as negative y, and that reads as positive here.
  in.BeginFrame(0.5f, 0);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 4.0f * 0.5f);
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
}

// Touches ---------------------------------------------------------------------------

TEST_F(InputFrames, TouchesKeepStableIdsAndWalkThroughPhases) {
  Apply("0 touch 0 begin 10 10\n0 touch 1 begin 20 20");
  ASSERT_EQ(in.touches().size(), 2u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  NextFrame();
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
  // The event is built directly because each text is parsed on its own: a script with just this
  // line would fail with a move that has no begin.
  in.Apply(ScriptEvent::TouchEvent(0, 1, TouchPhase::Moved, {25, 20}));
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Moved);
  EXPECT_EQ(in.touches()[1].deltaPosition, Vec2(5, 0));
  in.Apply(ScriptEvent::TouchEvent(0, 1, TouchPhase::Moved, {30, 20}));
  // The delta runs from where the finger was when the frame began, not from the last move: 20 to
  // 25 gives 5, and a further move to 30 gives 10.
  EXPECT_EQ(in.touches()[1].deltaPosition, Vec2(10, 0));  // since the frame began
  // An ended touch stays in the list until the frame is over, so its end can be read. After that
  // it goes, and touch 1 shifts to index 0; code that follows a finger across frames must go by
  // fingerId and not by index.
  in.Apply(ScriptEvent::TouchEvent(0, 0, TouchPhase::Ended, {10, 10}));
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  NextFrame();
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].fingerId, 1);
  EXPECT_EQ(in.touches()[0].position, Vec2(30, 579));
  EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(0));
}

TEST_F(InputFrames, TouchBeganAndEndedBetweenFramesShowsBothPhases) {
  // A touch shows one phase per frame, so an end that arrives in the same frame as the begin is
  // held back and reported in the next one.
  Apply("0 touch 4 begin 1 1\n0 touch 4 end 3 1");
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  NextFrame();
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  NextFrame();
  EXPECT_TRUE(in.touches().empty());
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards; the
// caller's id is the device's own and may be any number.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST_F(InputFrames, DeviceFingersGetTheLowestFreeId) {
  // Device id 9001 becomes finger 0 and 77 becomes finger 1. Once the first has ended and left the
  // list, the new device id 12 gets 0 again, while 77 keeps its 1.
  in.HandleEvent(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f));
  in.HandleEvent(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.0f));
  NextFrame();
  in.HandleEvent(Finger(SDL_FINGERUP, 9001, 0.5f, 0.5f));
  NextFrame();
  NextFrame();
  in.HandleEvent(Finger(SDL_FINGERDOWN, 12, 0.1f, 1.0f));  // reuses the freed id 0
  ASSERT_EQ(in.touches().size(), 2u);
  // The newest finger comes first, so the list is ordered by id and not by arrival.
  EXPECT_EQ(in.touches()[0].fingerId, 0);
  // 0.1 × 800 = 80. A y of 1.0 would be row 600, one past the last; it is held to the bottom row
  // and reads 0, not -1.
  EXPECT_EQ(in.touches()[0].position, Vec2(80, 0));  // the bottom edge
  EXPECT_EQ(in.touches()[1].fingerId, 1);
  EXPECT_EQ(in.touches()[1].position, Vec2(200, 599));  // the top edge
  in.HandleEvent(Finger(SDL_FINGERMOTION, 77, 0.5f, 0.0f));
  EXPECT_EQ(in.touches()[1].deltaPosition, Vec2(200, 0));
}

TEST_F(InputFrames, PhoneModeTurnsTheLeftButtonIntoOneTouch) {
  in.SetPhone(true);
  Apply("0 pointer 100 100");
  EXPECT_TRUE(in.touches().empty());  // hovering is not touching
  // Throws away whatever the hover queued, so the count of three further down covers only the
  // touch.
  in.TakeUiEvents();
  Apply("0 button left down");
  ASSERT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  EXPECT_TRUE(in.GetMouseButton(0));
  NextFrame();
  Apply("0 pointer 110 100");
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in.touches()[0].deltaPosition, Vec2(10, 0));
  // This touch began in an earlier frame, so its end shows at once, replacing Moved, unlike a
  // touch that begins and ends within one frame.
  Apply("0 button left up");
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  auto ui = in.TakeUiEvents();
  ASSERT_EQ(ui.size(), 3u);  // the UI sees the touch, not the mouse
  EXPECT_EQ(ui[0].kind, UiInputEvent::Kind::PointerDown);
  EXPECT_EQ(ui[0].pointerId, 0);
  EXPECT_EQ(ui[1].kind, UiInputEvent::Kind::PointerMove);
  EXPECT_EQ(ui[2].kind, UiInputEvent::Kind::PointerUp);
  NextFrame();
  EXPECT_TRUE(in.touches().empty());
}

// SDL events -------------------------------------------------------------------------

SDL_Event KeyEv(Uint32 type, SDL_Scancode sc, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  // Only the scancode is filled in and the keycode stays 0, so the tests rely on keys being
  // matched by their physical position.
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat;
  return e;
}

TEST_F(InputFrames, SdlKeyboardMouseAndWheel) {
  in.HandleEvent(KeyEv(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));
  in.HandleEvent(KeyEv(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, true));  // repeats only reach the UI
  EXPECT_EQ(in.GetAxis("Horizontal"), 1.0f);
  EXPECT_TRUE(in.GetKeyDown(Key::RightArrow));

  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 10, m.motion.y = 0, m.motion.xrel = 5, m.motion.yrel = 20;
  in.HandleEvent(m);
  EXPECT_EQ(in.mousePosition(), Vec2(10, 599));
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0.5f);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -2.0f);  // the window's y grows downwards

  // SDL can make up mouse events from touches. Taking them would count a finger twice, once as a
  // touch and once as the mouse, so HandleEvent returns false for them.
  SDL_Event t = m;
  t.motion.which = SDL_TOUCH_MOUSEID;  // made up from a touch: ignored
  EXPECT_FALSE(in.HandleEvent(t));

  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = 1, w.wheel.preciseY = 1;
  // A flipped wheel reports the opposite sign, so 1 is turned round before scaling and reads as
  // -0.1.
  w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  in.HandleEvent(w);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse ScrollWheel"), -0.1f);

  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_RIGHT;
  b.button.x = 20, b.button.y = 100;
  in.HandleEvent(b);
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  EXPECT_EQ(in.mousePosition(), Vec2(20, 499));

  auto ui = in.TakeUiEvents();
  // Five accepted events make six entries: the key, its repeat, the motion and the wheel give one
  // each, and the button, pressed at a new position, gives a move followed by the down. The motion
  // made up from a touch adds none.
  ASSERT_EQ(ui.size(), 6u);
  EXPECT_EQ(ui[1].kind, UiInputEvent::Kind::KeyDown);  // the repeat
  EXPECT_EQ(ui[5].kind, UiInputEvent::Kind::PointerDown);
  EXPECT_EQ(ui[5].pointerId, -2);
  EXPECT_EQ(ui[5].button, PointerButton::Right);

  // The release of a key held while the window loses focus may never be delivered, so the loss
  // itself lets go of the key and the mouse button, and the key reports an ordinary Up.
  SDL_Event f{};
  f.type = SDL_WINDOWEVENT;
  f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  NextFrame();
  in.HandleEvent(f);  // nothing stays stuck down
  EXPECT_FALSE(in.GetKey(Key::RightArrow));
  EXPECT_TRUE(in.GetKeyUp(Key::RightArrow));
  EXPECT_FALSE(in.GetMouseButton(1));
}

SDL_Event PadAxis(SDL_GameControllerAxis axis, Sint16 v) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  // The same pad id is used by the button and removal events in these tests, since a removal must
  // drop the input of that very pad.
  e.caxis.which = 3;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = v;
  return e;
}

TEST_F(InputFrames, GamepadSticksAndSouthButton) {
  in.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
  // 3000 of 32767 is about 0.09 of full tilt, little enough to read as exactly 0.
  in.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 3000));  // inside the dead zone
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);
  EXPECT_EQ(in.GetAxis("Vertical"), 0.0f);
  in.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767));  // pushed away: forward
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.0f);

  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.which = 3;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  in.HandleEvent(b);
  EXPECT_TRUE(in.GetButtonDown("Jump"));

  in.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
  EXPECT_TRUE(in.GetMouseButton(1));  // look is active while the right stick is tilted
  // Tilting the stick holds the look button at once, but the motion appears only with a frame, as
  // it depends on the frame's length.
  NextFrame();
  EXPECT_NEAR(in.GetAxis("Mouse X"), testing::kTestLookSpeed.x / 60.0f, 1e-5f);
  in.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0));
  EXPECT_TRUE(in.GetMouseButtonUp(1));

  // No centring or button-up event comes before the removal: the left stick is still fully right
  // and A still down, so both must be let go because the pad is gone.
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  gone.cdevice.which = 3;
  in.HandleEvent(gone);
  EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
  EXPECT_FALSE(in.GetButton("Jump"));
}

TEST_F(InputFrames, GamepadSupportStartsWithoutAnyPad) {
  EXPECT_TRUE(in.EnableGamepads());
  EXPECT_TRUE(in.EnableGamepads());  // once is enough
  EXPECT_EQ(in.connectedGamepads(), 0);
  // SDL subsystems belong to the whole process, so the test stops the one it started instead of
  // leaving it running for the tests that follow.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Recording -----------------------------------------------------------------------------

TEST_F(InputFrames, RecordingMergesEachFrameAndReplaysToTheSameState) {
  std::string path = (std::filesystem::temp_directory_path() / "skyhop_input_record_test.txt").string();
  ScriptRecorder rec;
  ASSERT_TRUE(rec.Open(path));
  in.SetRecorder(&rec);

  in.BeginFrame(1.0f / 60, 0);
  in.HandleEvent(KeyEv(SDL_KEYDOWN, SDL_SCANCODE_W));
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  for (int i = 1; i <= 3; ++i) {
    // The three moves merge into one pointer line with the last position, 30, and one mouse line
    // with the summed motion, 10 + 10 + 10 = 30.
    m.motion.x = 10 * i, m.motion.y = 5, m.motion.xrel = 10, m.motion.yrel = 0;
    in.HandleEvent(m);
  }
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "Ж#");
  in.HandleEvent(t);
  NextFrame();  // the lines above go out stamped with this frame's start
  in.HandleEvent(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  in.HandleEvent(KeyEv(SDL_KEYUP, SDL_SCANCODE_W));
  NextFrame();
  // The system belongs to the fixture and outlives the local recorder, so it is detached before
  // the recorder closes and goes out of scope.
  in.SetRecorder(nullptr);
  rec.Close();

  ScriptParseResult r = InputScript::Load(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<std::string> lines;
  // Times are written with six decimals, so 1/60 comes back as 0.016667 and would not equal the
  // computed double. Formatting both sides rounds them alike.
  for (auto& e : r.events) lines.push_back(InputScript::Format(e));
  const double t1 = 1.0 / 60, t2 = 2.0 / 60;
  std::vector<std::string> expected = {
      InputScript::Format(ScriptEvent::KeyEvent(t1, Key::W, true)),
      InputScript::Format(ScriptEvent::Pointer(t1, {30, 5})),  // three moves, one line each
      InputScript::Format(ScriptEvent::Mouse(t1, {30, 0})),
      InputScript::Format(ScriptEvent::Text(t1, "Ж#")),
      InputScript::Format(ScriptEvent::TouchEvent(t2, 0, TouchPhase::Began, {400, 300})),
      InputScript::Format(ScriptEvent::KeyEvent(t2, Key::W, false)),
  };
  EXPECT_EQ(lines, expected);

  // Played back into a fresh system, the recording gives the same end state.
  InputSystem replay;
  replay.SetWindowSize(800, 600);
  // The events are applied with no frames between them, so only the end state can be compared:
  // pointer position, open touches and the key released again. Edges and phases would differ from
  // the live run.
  for (auto& e : r.events) replay.Apply(e);
  EXPECT_EQ(replay.mousePosition(), in.mousePosition());
  EXPECT_EQ(replay.touches().size(), in.touches().size());
  EXPECT_EQ(replay.touches()[0].position, in.touches()[0].position);
  EXPECT_EQ(replay.GetKey(Key::W), in.GetKey(Key::W));
}

TEST_F(InputFrames, GamepadsAreRecordedAsTheNamedInputsTheyDrive) {
  std::string path = (std::filesystem::temp_directory_path() / "skyhop_pad_record_test.txt").string();
  ScriptRecorder rec;
  ASSERT_TRUE(rec.Open(path));
  in.SetRecorder(&rec);
  in.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -32767));
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.which = 3;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  in.HandleEvent(b);
  NextFrame();
  NextFrame();  // nothing changed: nothing written
  in.HandleEvent(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0));
  NextFrame();
  in.SetRecorder(nullptr);
  rec.Close();
  ScriptParseResult r = InputScript::Load(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<std::string> lines;
  for (auto& e : r.events) lines.push_back(InputScript::Format(e));
  // A pad's input is written when it changes, so the middle frame adds nothing and the stick's
  // return to centre is stamped 3/60 = 0.05. A stays down throughout, yet there is one press line
  // and no more.
  EXPECT_EQ(lines, (std::vector<std::string>{"0.016667 axis Horizontal -1", "0.016667 press Jump",
                                             "0.05 axis Horizontal 0"}));
}

// In a world -------------------------------------------------------------------------------

struct JumpWatcher : Component {
  // Each Update adds one entry, so the index is the frame number; the bool results are stored as 0
  // or 1.
  std::vector<int> downs, helds;
  void Update() override {
    downs.push_back(Input::GetButtonDown("Jump"));
    helds.push_back(Input::GetButton("Jump"));
  }
};

using InputWorld = testing::GameTestContext;

TEST_F(InputWorld, TheWorldRunsTheFramesOfItsInputSystem) {
  auto& w = world().CreateObject("watcher").AddComponent<JumpWatcher>();
  StepFrames(1);
  // The press is made between frames and belongs to the next one: frame 0 has already run without
  // it, frame 1 sees it, and by frame 2 it has let go.
  world().System<InputSystem>().PressButton("Jump");
  StepFrames(3);
  EXPECT_EQ(w.downs, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(w.helds, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(InputSystem::Current(), &world().System<InputSystem>());
}

TEST_F(InputWorld, ScriptEventsApplyOnTheFrameWhoseStartReachesThem) {
  auto& w = world().CreateObject("watcher").AddComponent<JumpWatcher>();
  ScriptParseResult r = InputScript::Parse("0.05 press Jump\n0.05 dump a.json\n0.06 quit\n");
  ASSERT_TRUE(r.ok);
  ScriptPlayer player(r.events);
  InputSystem& in = world().System<InputSystem>();
  std::vector<std::string> forTheApp;
  for (int i = 0; i < 6; ++i) {
    // ApplyDue gives the input events to the system and returns the rest for the application to
    // carry out. It is called before the step with the start time of the coming frame, so the
    // press at 0.05 acts in frame 3, while the quit at 0.06 waits for frame 4, which starts at
    // about 0.067.
    for (auto& e : player.ApplyDue(in, world().time().time))
      forTheApp.push_back(std::to_string(i) + " " + std::string(ScriptVerbName(e.verb)));
    StepFrames(1);
  }
  // Frames start at 0, 1/60, 2/60, 3/60 = 0.05, ...: the fourth frame sees it.
  EXPECT_EQ(w.downs, (std::vector<int>{0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(forTheApp, (std::vector<std::string>{"3 dump", "4 quit"}));
}

// Two worlds side by side ------------------------------------------------------------------

TEST(InputTwoWorlds, EachWorldReadsOnlyItsOwnInputAndWithoutOneNothingIsHeld) {
  {
    World a, b;
    // Both watchers call the same static Input functions, so their differing results show that
    // each world's frame reads that world's own system.
    auto& inA = a.CreateObject("watcher").AddComponent<JumpWatcher>();
    auto& inB = b.CreateObject("watcher").AddComponent<JumpWatcher>();
    a.System<InputSystem>().PressButton("Jump");
    a.System<InputSystem>().SetPhone(true);
    a.Frame(1.0f / 60);
    b.Frame(1.0f / 60);
    EXPECT_EQ(inA.downs, (std::vector<int>{1}));
    EXPECT_EQ(inB.downs, (std::vector<int>{0}));
    EXPECT_TRUE(a.System<InputSystem>().isPhone());
    EXPECT_FALSE(b.System<InputSystem>().isPhone());
    b.MakeCurrent();
    EXPECT_EQ(InputSystem::Current(), &b.System<InputSystem>());
  }
  // No world left: nothing to read, and nothing kept for the next one.
  EXPECT_EQ(InputSystem::Current(), nullptr);
  // With no current system there is nowhere to keep this setting, so it is dropped; the world
  // created at the end confirms that it does not turn up later.
  Input::SetIsPhone(true);
  EXPECT_FALSE(Input::isPhone());
  EXPECT_FALSE(Input::GetButton("Jump"));
  {
    // A system outside a world becomes current only through MakeCurrent, and stops being current
    // when it is destroyed at the end of this block.
    InputSystem tool;  // a tool's own system, read while it is current
    tool.MakeCurrent();
    tool.PressButton("Jump");
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
  }
  EXPECT_EQ(InputSystem::Current(), nullptr);
  World next;
  EXPECT_FALSE(next.System<InputSystem>().isPhone());
}

}  // namespace
}  // namespace sky
