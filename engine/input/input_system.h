#pragma once
// The input state of one world, fed by the application.
//
// Each frame the application
//   1. feeds what happened since the last frame: HandleEvent(sdlEvent) for each
//      window event, Apply(scriptEvent) for each due input-script line, or the
//      Inject* calls directly;
//   2. forwards TakeUiEvents() to the UI (pointer, wheel, text, key presses);
//   3. runs world.Frame(dt).
// Inside the frame the world calls BeginFrame (early phase) and EndFrame (end
// of frame) itself, so Down/Up flags, mouse motion, wheel and typed text last
// exactly the one frame that follows their arrival. Without a world (tools,
// small tests) call BeginFrame/EndFrame around each frame yourself.
//
// Coordinates: everything stored is in window pixels with the origin at the
// bottom left. SDL events and input scripts use the window's own convention
// (origin top left); they are flipped with the window height given to
// SetWindowSize (Y_bottom = height - 1 - Y_top).
//
// Phone mode (SetPhone(true), the app's --phone): the left mouse button acts as
// a single touch: pressing starts a touch, moving while pressed moves it,
// releasing ends it; the UI then sees that touch instead of a mouse pointer.
// The mouse itself still reports its position and buttons.
//
// Named axes and buttons follow the game's table (engine/input/input_bindings.h):
// keys, stick axes and pad buttons feed them; the table's look stick adds to
// "Mouse X"/"Mouse Y" at its speed and, if the table says so, counts as
// holding the right mouse button while tilted.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/pointer.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_bindings.h"
#include "engine/input/key.h"

union SDL_Event;

namespace sky {

struct ScriptEvent;
class ScriptRecorder;

// What the UI needs to route, in arrival order. Pointer ids follow
// PointerEventData: the mouse is -1 (left), -2 (right), -3 (middle); a touch
// uses its fingerId. Moves of the mouse carry id -1.
struct UiInputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Scroll, Text, KeyDown };
  Kind kind = Kind::PointerMove;
  int pointerId = -1;
  Vec2 position{0};                 // bottom-left origin
  PointerButton button = PointerButton::Left;
  float notches = 0;                // Scroll
  std::string text;                 // Text (UTF-8)
  Key key = Key::None;              // KeyDown (also sent for key repeats)
};

class InputSystem : public WorldSystem {
 public:
  static constexpr float kMousePixelsToAxis = 0.1f;
  static constexpr float kWheelNotchToAxis = 0.1f;
  static constexpr float kStickDeadZone = 0.2f;

  explicit InputSystem(World& world);
  InputSystem();  // not bound to a world: call BeginFrame/EndFrame yourself
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // The system the Input facade reads: the current world's (created on first
  // use); with no world, the one a tool made current; else none, and the
  // facade reads as idle (nothing held, no touches, desktop controls).
  static InputSystem* Current();
  // Makes this system (one not in a world: tools, small tests) the one read
  // while no world exists, until another is made current or it is destroyed.
  void MakeCurrent();

  // Setup -------------------------------------------------------------------
  // Window size in pixels; `pixelScale` converts SDL's window coordinates to
  // pixels on high-density displays (drawable width / window width).
  void SetWindowSize(int width, int height, float pixelScale = 1.0f);
  int windowWidth() const { return width_; }
  int windowHeight() const { return height_; }
  void SetPhone(bool phone);
  bool isPhone() const { return phone_; }
  // Live input is also written to the recorder (nullptr stops), each frame's
  // lines stamped with its start, after its `step` line when the recorder
  // writes steps. Not owned.
  void SetRecorder(ScriptRecorder* recorder);
  // Starts SDL's game-controller support, once per process; pads already
  // plugged in then arrive as SDL_CONTROLLERDEVICEADDED events like new ones.
  // False (with a warning in the log) when SDL cannot provide it.
  bool EnableGamepads();

  // Feeding ------------------------------------------------------------------
  // Keyboard, text, mouse, wheel, touch, gamepad and window-focus events; others
  // are ignored. Returns whether the event was used.
  bool HandleEvent(const SDL_Event& e);
  // Applies an input-script line: axis, press, key, mouse, button, pointer,
  // wheel, click, touch and text. Returns false for the verbs the application
  // carries out itself (clickui, dump, screenshot, quit, step).
  bool Apply(const ScriptEvent& e);

  // Direct injection, bottom-left pixels. These are what HandleEvent and Apply use.
  void InjectKey(Key k, bool down);
  void InjectMouseMotion(Vec2 deltaPixels);          // y up; feeds "Mouse X"/"Mouse Y" only
  void InjectPointer(Vec2 position);                 // moves the pointer (no axis motion)
  void InjectMouseButton(int button, bool down);     // at the current pointer position
  void InjectWheel(float notches);
  void InjectClick(Vec2 position);                   // left down now, up at the next frame
  // A touch with an explicit id (input scripts). Began on an id already down
  // restarts it; Moved/Ended on an unknown id are ignored.
  void InjectTouch(int fingerId, TouchPhase phase, Vec2 position);
  void InjectText(std::string_view utf8);
  // Holds a named axis at a value until changed (0 releases it).
  void SetAxisOverride(std::string_view axis, float value);
  // A named button goes down now and up at the next frame.
  void PressButton(std::string_view button);
  // Releases every key, button, touch and axis hold (focus lost).
  void ReleaseAll();

  std::vector<UiInputEvent> TakeUiEvents();
  const std::vector<UiInputEvent>& pendingUiEvents() const { return uiEvents_; }

  // Frame ----------------------------------------------------------------------
  void BeginFrame(float deltaSeconds, double frameStartTime);
  void EndFrame();

  // Reading (the Input facade forwards here) ---------------------------------------
  float GetAxis(std::string_view name) const;
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  bool GetKey(Key k) const;
  bool GetKeyDown(Key k) const;
  bool GetKeyUp(Key k) const;
  bool anyKey() const;
  bool anyKeyDown() const;
  bool GetMouseButton(int b) const;
  bool GetMouseButtonDown(int b) const;
  bool GetMouseButtonUp(int b) const;
  Vec2 mousePosition() const { return pointer_; }
  Vec2 mouseDelta() const { return mouseDelta_; }
  Vec2 mouseScrollDelta() const { return {0.0f, wheel_}; }
  const std::vector<Touch>& touches() const { return touches_; }
  const std::string& inputString() const { return text_; }
  int connectedGamepads() const { return static_cast<int>(pads_.size()); }

  // Logs `Input: unknown WHAT "NAME"` once per name in this system.
  void WarnUnknown(std::string_view what, std::string_view name) const;

  // Window pixels (top-left origin, as SDL and input scripts give them) to the
  // stored bottom-left convention, and back.
  Vec2 FromWindow(Vec2 topLeft) const;
  Vec2 ToWindow(Vec2 bottomLeft) const;

  // WorldSystem
  void OnPhase(FramePhase phase) override;
  int order() const override { return -1000; }

 private:
  // A level made of several sources (keyboard, gamepad, script); Down/Up come
  // from the combined level, and both can be set within one frame.
  struct Level {
    std::uint32_t sources = 0;
    bool down = false, up = false;
    bool held() const { return sources != 0; }
    void Set(std::uint32_t bit, bool on);
  };
  enum Source : std::uint32_t { kFromDevice = 1, kFromPad = 2, kFromScript = 4, kFromStick = 8 };
  struct Pad {
    void* controller = nullptr;  // SDL_GameController*
    float lx = 0, ly = 0, rx = 0, ry = 0;
    std::array<bool, kPadButtonCount> buttons{};
  };
  struct TouchSlot {
    Touch touch;
    std::int64_t sdlFinger = -1;  // the SDL finger behind it, -1 for scripts and the mouse
    Vec2 frameStart{0};
    bool endPending = false;
  };
  // The gamepad-driven values last written to the recorder.
  struct PadRecord {
    bool active = false;
    std::map<std::string, float, std::less<>> axes;
    std::vector<bool> buttons;
    Vec2 lookAxes{0};
    bool lookHeld = false;
  };

  // Recording (input_recording.cpp): Record queues one line, RecordFrame
  // writes the frame's step (when the recorder takes steps) and lines (and
  // what the gamepads drove) stamped with its start.
  void Record(const ScriptEvent& e);
  void RecordFrame(float dt, double frameStartTime);
  // Gamepads (input_gamepads.cpp).
  bool HandlePadEvent(const SDL_Event& e);
  void ClosePads();
  void MouseButton(int b, bool down, std::uint32_t source);
  void TouchBegin(int id, Vec2 pos, std::int64_t sdlFinger);
  void TouchMove(int id, Vec2 pos);
  void TouchEnd(int id, Vec2 pos, bool canceled = false);
  TouchSlot* FindTouch(int id);
  TouchSlot* FindSdlFinger(std::int64_t finger);
  int FreeTouchId() const;
  void PushUi(UiInputEvent e) { uiEvents_.push_back(std::move(e)); }
  void UpdatePadLevels();
  void UpdateKeyButtons();
  float StickValue(float raw) const;
  float PadStickValue(PadStickAxis axis) const;   // combined over pads
  float PadValue(const AxisBinding& axis) const;  // the stick and pad buttons, combined over pads
  bool PadButtonHeld(PadButton b) const;          // on any pad
  Vec2 LookStick() const;                         // the table's look stick, -1 … 1
  float AxisHold(std::string_view name) const;
  Level& ButtonLevel(int i);
  const Level* ButtonLevelOrNull(std::string_view name) const;

  World* world_ = nullptr;
  int width_ = 1280, height_ = 720;
  float pixelScale_ = 1;
  bool phone_ = false;
  ScriptRecorder* recorder_ = nullptr;
  std::vector<ScriptEvent> recordPending_;
  PadRecord padRecorded_;

  std::array<Level, kKeyCount> keys_{};
  std::array<Level, 5> mouse_{};
  std::vector<Level> buttons_;            // by the table's button index, grown on use
  std::vector<int> pressReleasePending_;  // buttons a script pressed, released next frame
  bool clickReleasePending_ = false;
  Vec2 pointer_{0};
  Vec2 mouseDelta_{0};
  float wheel_ = 0;
  Vec2 stickLook_{0};  // right stick contribution this frame, axis units
  std::map<std::string, float, std::less<>> axisHold_;  // per named axis, set by scripts
  std::vector<TouchSlot> touches_store_;  // by fingerId
  std::vector<Touch> touches_;
  int mouseTouchId_ = -1;  // phone mode: the touch the left button drives
  std::string text_;
  std::map<std::int32_t, Pad> pads_;
  std::vector<UiInputEvent> uiEvents_;
  mutable std::vector<std::string> warned_;
};

}  // namespace sky
