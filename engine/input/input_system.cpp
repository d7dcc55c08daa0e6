/*
 * Keeps the state of keys, buttons, pointer, wheel, text and touches for one frame at a time and
 * answers queries about it. Input arrives through the Inject functions, either from window events
 * or from script lines through Apply; they update levels, queue UI events and record what
 * happened. BeginFrame then works out the stick's look motion and writes the recording. After the
 * frame's readers have run, EndFrame clears what lasts a single frame and only then carries out
 * delayed releases, so their Up flags belong to the next frame. Feeding therefore has to happen
 * between EndFrame and the next BeginFrame.
 */
#include "engine/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_detail.h"
#include "engine/input/input_script.h"

namespace sky {
namespace {

using namespace input_detail;

PointerButton ToPointerButton(int b) {
  return b == 1 ? PointerButton::Right : b == 2 ? PointerButton::Middle : PointerButton::Left;
}

// The system a tool made current (MakeCurrent); it clears this when destroyed.
InputSystem* g_madeCurrent = nullptr;

}  // namespace

// Level ---------------------------------------------------------------------------

void InputSystem::Level::Set(std::uint32_t bit, bool on) {
  // Edges come from the combined level, not from a single source. If a key (1) holds a button and
  // a script (4) joins in, sources goes 1, 5, then 4 when the key is let go, with no new Down or
  // Up; Up is set only when the last bit clears. Flags are never cleared here, so a quick tap
  // leaves both set until EndFrame.
  bool was = held();
  sources = on ? (sources | bit) : (sources & ~bit);
  bool is = held();
  if (!was && is) down = true;
  if (was && !is) up = true;
}

// Setup ----------------------------------------------------------------------------

InputSystem::InputSystem(World& world) : world_(&world) {}
InputSystem::InputSystem() = default;

InputSystem::~InputSystem() {
  // Another system may have been made current since, and its registration must survive.
  if (g_madeCurrent == this) g_madeCurrent = nullptr;
  ClosePads();
}

// A current world wins over a system registered by MakeCurrent. The result can be null when there
// is neither.
InputSystem* InputSystem::Current() {
  if (World* w = World::Current()) return &w->System<InputSystem>();
  return g_madeCurrent;
}

void InputSystem::MakeCurrent() { g_madeCurrent = this; }

void InputSystem::SetWindowSize(int width, int height, float pixelScale) {
  // A minimum of 1 keeps height_ - 1 from going negative in the flip, and keeps the touch clamp's
  // upper bound at or above its lower one.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  pixelScale_ = pixelScale > 0 ? pixelScale : 1.0f;
}

void InputSystem::SetPhone(bool phone) {
  if (phone_ == phone) return;
  // Outside phone mode the left button no longer drives a touch, so one still down is ended here;
  // otherwise its release would never reach it.
  if (!phone && mouseTouchId_ >= 0) TouchEnd(mouseTouchId_, pointer_);
  mouseTouchId_ = -1;
  phone_ = phone;
}

// The flip is its own inverse, which is why both directions share a formula: at height 720, 100
// becomes 619 and 619 becomes 100.
Vec2 InputSystem::FromWindow(Vec2 p) const { return {p.x, static_cast<float>(height_ - 1) - p.y}; }
Vec2 InputSystem::ToWindow(Vec2 p) const { return {p.x, static_cast<float>(height_ - 1) - p.y}; }

// Script events ---------------------------------------------------------------------

bool InputSystem::Apply(const ScriptEvent& e) {
  switch (e.verb) {
    case ScriptVerb::Axis: SetAxisOverride(e.text, e.value); return true;
    case ScriptVerb::Press: PressButton(e.text); return true;
    case ScriptVerb::Key: InjectKey(e.key, e.down); return true;
    // A motion has no origin, so only its sign changes; FromWindow would wrongly add the window
    // height.
    case ScriptVerb::Mouse: InjectMouseMotion({e.position.x, -e.position.y}); return true;
    case ScriptVerb::Button: InjectMouseButton(e.button, e.down); return true;
    case ScriptVerb::Pointer: InjectPointer(FromWindow(e.position)); return true;
    case ScriptVerb::Wheel: InjectWheel(e.value); return true;
    case ScriptVerb::Click: InjectClick(FromWindow(e.position)); return true;
    case ScriptVerb::Touch: InjectTouch(e.touchId, e.phase, FromWindow(e.position)); return true;
    case ScriptVerb::Text: InjectText(e.text); return true;
    case ScriptVerb::ClickUi:
    case ScriptVerb::Dump:
    case ScriptVerb::Screenshot:
    case ScriptVerb::Quit:
    case ScriptVerb::Step:
    case ScriptVerb::Teleport:
    case ScriptVerb::Look: return false;
  }
  return false;
}

// Injection -------------------------------------------------------------------------

void InputSystem::InjectKey(Key k, bool down) {
  int i = static_cast<int>(k);
  // Index 0 is never stored, so GetKey and its siblings can treat it as not held.
  if (i <= 0 || i >= kKeyCount) return;
  Level& l = keys_[static_cast<std::size_t>(i)];
  if (l.held() == down) return;  // nothing changes (a second down, an up of a key not held)
  l.Set(kFromDevice, down);
  // Must follow the level change, because it reads the keys back through GetKey.
  UpdateKeyButtons();
  if (down) PushUi({UiInputEvent::Kind::KeyDown, -1, pointer_, PointerButton::Left, 0, {}, k});
  Record(ScriptEvent::KeyEvent(0, k, down));
}

void InputSystem::InjectMouseMotion(Vec2 delta) {
  // Several motions in one frame add up. The pointer stays put; InjectPointer moves it.
  mouseDelta_ += delta;
  Record(ScriptEvent::Mouse(0, {delta.x, -delta.y}));
}

void InputSystem::InjectPointer(Vec2 p) {
  pointer_ = p;
  if (phone_) {
    if (mouseTouchId_ >= 0) TouchMove(mouseTouchId_, p);  // hovering is not a touch
  } else {
    PushUi({UiInputEvent::Kind::PointerMove, -1, p});
  }
  Record(ScriptEvent::Pointer(0, ToWindow(p)));
}

void InputSystem::InjectMouseButton(int b, bool down) {
  if (b < 0 || b >= static_cast<int>(mouse_.size())) return;
  // Compares the device bit alone. With held(), a real press would be lost while another source,
  // such as the look stick, already holds the same button.
  if (((mouse_[static_cast<std::size_t>(b)].sources & kFromDevice) != 0) == down) return;
  MouseButton(b, down, kFromDevice);
  // Scripts can name only left, right and middle, so the side buttons are not recorded.
  if (b <= 2) Record(ScriptEvent::Button(0, b, down));
}

void InputSystem::MouseButton(int b, bool down, std::uint32_t source) {
  mouse_[static_cast<std::size_t>(b)].Set(source, down);
  // Other sources and the side buttons change the level only; they send no pointer event and start
  // no touch.
  if (source != kFromDevice || b > 2) return;
  if (phone_ && b == 0) {
    if (down) {
      // A touch still open is ended first, as overwriting its id would leave it with nothing to
      // end it.
      if (mouseTouchId_ >= 0) TouchEnd(mouseTouchId_, pointer_);
      mouseTouchId_ = FreeTouchId();
      TouchBegin(mouseTouchId_, pointer_, -1);
    } else if (mouseTouchId_ >= 0) {
      TouchEnd(mouseTouchId_, pointer_);
      mouseTouchId_ = -1;
    }
    return;
  }
  // Ids count down from -1, so button 2 (middle) gets -3 and cannot clash with touch ids, which
  // start at 0.
  PushUi({down ? UiInputEvent::Kind::PointerDown : UiInputEvent::Kind::PointerUp, -1 - b, pointer_,
          ToPointerButton(b)});
}

void InputSystem::InjectWheel(float notches) {
  wheel_ += notches;
  PushUi({UiInputEvent::Kind::Scroll, -1, pointer_, PointerButton::Left, notches});
  Record(ScriptEvent::Wheel(0, notches));
}

void InputSystem::InjectClick(Vec2 p) {
  Record(ScriptEvent::Click(0, ToWindow(p)));
  ScriptRecorder* keep = recorder_;
  recorder_ = nullptr;  // the click line replays the parts below
  InjectPointer(p);
  // An already held button is let go first so that the click gives a fresh press, to the UI as
  // well.
  if (mouse_[0].sources & kFromDevice) MouseButton(0, false, kFromDevice);
  MouseButton(0, true, kFromDevice);
  clickReleasePending_ = true;
  recorder_ = keep;
}


void InputSystem::InjectText(std::string_view utf8) {
  if (utf8.empty()) return;
  // Text from several events in a frame is joined for inputString, while the UI gets each piece as
  // its own event.
  text_ += utf8;
  UiInputEvent e{UiInputEvent::Kind::Text, -1, pointer_};
  e.text = std::string(utf8);
  PushUi(std::move(e));
  Record(ScriptEvent::Text(0, std::string(utf8)));
}

void InputSystem::SetAxisOverride(std::string_view axis, float value) {
  if (!Input::IsAxisName(axis)) {
    WarnUnknown("axis", axis);
    return;
  }
  // The hold outlives the frame, since EndFrame leaves it alone. Setting 0 keeps the entry, but it
  // then adds nothing.
  axisHold_[std::string(axis)] = value;
  Record(ScriptEvent::Axis(0, std::string(axis), value));
}

void InputSystem::PressButton(std::string_view button) {
  int i = InputBindings::Current().ButtonIndex(button);
  if (i < 0) {
    WarnUnknown("button", button);
    return;
  }
  ButtonLevel(i).Set(kFromScript, true);
  // Pressing the same button twice in a frame queues it twice; the second release finds the bit
  // already clear and does nothing.
  pressReleasePending_.push_back(i);
  Record(ScriptEvent::Press(0, std::string(button)));
}

void InputSystem::ReleaseAll() {
  // Going through the Inject functions keeps named buttons, UI events and the recording in step
  // with the releases. In phone mode, releasing the left button also ends the touch it drives.
  for (int i = 1; i < kKeyCount; ++i)
    if (keys_[static_cast<std::size_t>(i)].sources & kFromDevice) InjectKey(static_cast<Key>(i), false);
  for (int b = 0; b < static_cast<int>(mouse_.size()); ++b)
    if (mouse_[static_cast<std::size_t>(b)].sources & kFromDevice) InjectMouseButton(b, false);
  // Ids are gathered first so that the store is not being walked while TouchEnd works on it.
  std::vector<int> live;
  for (const TouchSlot& s : touches_store_)
    if (s.sdlFinger >= 0 && s.touch.phase != TouchPhase::Ended && !s.endPending) live.push_back(s.touch.fingerId);
  for (int id : live) {
    TouchSlot* s = FindTouch(id);
    Vec2 p = s->touch.position;
    TouchEnd(id, p, true);
    // Recorded as an ordinary end because scripts have no verb for a cancelled touch.
    Record(ScriptEvent::TouchEvent(0, id, TouchPhase::Ended, ToWindow(p)));
  }
}

std::vector<UiInputEvent> InputSystem::TakeUiEvents() {
  std::vector<UiInputEvent> out;
  // The swap empties the queue, so an event is handed out once. EndFrame does not clear it, so
  // events wait until someone takes them.
  out.swap(uiEvents_);
  return out;
}

// Frames ------------------------------------------------------------------------------------

void InputSystem::BeginFrame(float dt, double frameStartTime) {
  const Vec2 speed = InputBindings::Current().look.speed;
  const Vec2 stick = LookStick();
  // The stick gives a rate, so it is multiplied by dt: tilt 0.5 at speed 4 over 0.1 s adds 0.2.
  // Mouse motion is already a distance and is not scaled.
  stickLook_ = {stick.x * speed.x * dt, stick.y * speed.y * dt};
  RecordFrame(dt, frameStartTime);
}

void InputSystem::EndFrame() {
  // Has to come before the delayed releases at the bottom, or the Up flags they set would be wiped
  // before anyone read them.
  for (Level& l : keys_) l.down = l.up = false;
  for (Level& l : mouse_) l.down = l.up = false;
  for (Level& l : buttons_) l.down = l.up = false;
  mouseDelta_ = Vec2(0);
  wheel_ = 0;
  stickLook_ = Vec2(0);
  text_.clear();

  // Ended touches have now been visible for a frame and can go. One with endPending stays, because
  // its end has yet to be shown.
  touches_store_.erase(std::remove_if(touches_store_.begin(), touches_store_.end(),
                                      [](const TouchSlot& s) {
                                        return !s.endPending && (s.touch.phase == TouchPhase::Ended ||
                                                                 s.touch.phase == TouchPhase::Canceled);
                                      }),
                       touches_store_.end());
  // The current position becomes the base for the next frame's movement. A pending end turns into
  // Ended here, is readable during the next frame and is removed by the EndFrame after that.
  for (TouchSlot& s : touches_store_) {
    s.frameStart = s.touch.position;
    s.touch.deltaPosition = Vec2(0);
    if (s.endPending) {
      s.endPending = false;
      s.touch.phase = TouchPhase::Ended;
    } else {
      s.touch.phase = TouchPhase::Stationary;
    }
  }
  touches_.clear();
  for (const TouchSlot& t : touches_store_) touches_.push_back(t.touch);

  // Releases scheduled for the next frame.
  for (int i : pressReleasePending_) ButtonLevel(i).Set(kFromScript, false);
  pressReleasePending_.clear();
  if (clickReleasePending_) {
    clickReleasePending_ = false;
    // The button may have been released in the meantime, for instance by ReleaseAll; the check
    // avoids a second PointerUp.
    if (mouse_[0].sources & kFromDevice) MouseButton(0, false, kFromDevice);
  }
}

void InputSystem::OnPhase(FramePhase phase) {
  if (!world_) return;
  if (phase == FramePhase::EarlyUpdate) {
    const TimeState& t = world_->time();
    // The clock already includes this frame, so its length is taken off to get the start: time 2.0
    // with a step of 0.5 gives 1.5.
    BeginFrame(t.unscaledDeltaTime, t.unscaledTime - t.unscaledDeltaTime);  // scripts read the unpaused clock
  } else if (phase == FramePhase::EndOfFrame) {
    EndFrame();
  }
}

// Reading ----------------------------------------------------------------------------------

float InputSystem::AxisHold(std::string_view name) const {
  auto it = axisHold_.find(name);
  return it == axisHold_.end() ? 0.0f : it->second;
}

InputSystem::Level& InputSystem::ButtonLevel(int i) {
  // Growing may move the levels, so a returned reference must not be kept across another call. The
  // index must not be negative; callers check for unknown names first.
  if (static_cast<std::size_t>(i) >= buttons_.size()) buttons_.resize(static_cast<std::size_t>(i) + 1);
  return buttons_[static_cast<std::size_t>(i)];
}

const InputSystem::Level* InputSystem::ButtonLevelOrNull(std::string_view name) const {
  int i = InputBindings::Current().ButtonIndex(name);
  if (i < 0) {
    WarnUnknown("button", name);
    return nullptr;
  }
  // A known button that nothing has driven yet has no entry and reads as idle. Null is left to
  // mean an unknown name.
  static const Level kIdle;
  return static_cast<std::size_t>(i) < buttons_.size() ? &buttons_[static_cast<std::size_t>(i)] : &kIdle;
}

// A button's keyboard source: any of its keys held.
void InputSystem::UpdateKeyButtons() {
  const auto& buttons = InputBindings::Current().buttons;
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
    bool held = false;
    for (Key k : buttons[static_cast<std::size_t>(i)].keys) held = held || GetKey(k);
    // An untouched button needs no entry just to store false, but an existing one must be written
    // so that its release is noticed.
    if (held || static_cast<std::size_t>(i) < buttons_.size()) ButtonLevel(i).Set(kFromDevice, held);
  }
}

void InputSystem::WarnUnknown(std::string_view what, std::string_view name) const {
  // The kind is part of the key, so an axis and a button with the same name each get their own
  // message.
  std::string key = std::string(what) + ":" + std::string(name);
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Error("Input: unknown " + std::string(what) + " \"" + std::string(name) + "\"");
}

float InputSystem::GetAxis(std::string_view name) const {
  const float hold = AxisHold(name);
  // The mouse axes are sums and return before the table is consulted: 30 pixels give 3.0, plus
  // stick and script hold.
  switch (MouseAxisIndex(name)) {
    case kMouseX: return mouseDelta_.x * kMousePixelsToAxis + stickLook_.x + hold;
    case kMouseY: return mouseDelta_.y * kMousePixelsToAxis + stickLook_.y + hold;
    case kScroll: return wheel_ * kWheelNotchToAxis + hold;
    default: break;
  }
  const AxisBinding* axis = InputBindings::Current().FindAxis(name);
  if (!axis) {
    WarnUnknown("axis", name);
    return 0;
  }
  // Each side of the keyboard counts once however many of its keys are held.
  float positive = 0, negative = 0;
  // Opposite keys cancel to 0, and two keys on the same side still give 1.
  for (const auto& [neg, pos] : axis->keys) {
    if (GetKey(neg)) negative = 1;
    if (GetKey(pos)) positive = 1;
  }
  return Strongest({positive - negative, PadValue(*axis), hold});
}

bool InputSystem::GetButton(std::string_view name) const {
  const Level* l = ButtonLevelOrNull(name);
  return l && l->held();
}
// Can be true while GetButton is false, when the press and release both arrived before the frame.
bool InputSystem::GetButtonDown(std::string_view name) const {
  const Level* l = ButtonLevelOrNull(name);
  return l && l->down;
}
bool InputSystem::GetButtonUp(std::string_view name) const {
  const Level* l = ButtonLevelOrNull(name);
  return l && l->up;
}

bool InputSystem::GetKey(Key k) const {
  int i = static_cast<int>(k);
  return i > 0 && i < kKeyCount && keys_[static_cast<std::size_t>(i)].held();
}
bool InputSystem::GetKeyDown(Key k) const {
  int i = static_cast<int>(k);
  return i > 0 && i < kKeyCount && keys_[static_cast<std::size_t>(i)].down;
}
bool InputSystem::GetKeyUp(Key k) const {
  int i = static_cast<int>(k);
  return i > 0 && i < kKeyCount && keys_[static_cast<std::size_t>(i)].up;
}
bool InputSystem::anyKey() const {
  for (const Level& l : keys_)
    if (l.held()) return true;
  // Only device presses count, so a tilted look stick holding the right button does not read as a
  // key.
  for (const Level& l : mouse_)
    if (l.sources & kFromDevice) return true;
  return false;
}
bool InputSystem::anyKeyDown() const {
  for (const Level& l : keys_)
    if (l.down) return true;
  for (const Level& l : mouse_)
    if (l.down) return true;
  return false;
}
// An index outside the five buttons reads as false, here and in the two functions below.
bool InputSystem::GetMouseButton(int b) const {
  return b >= 0 && b < static_cast<int>(mouse_.size()) && mouse_[static_cast<std::size_t>(b)].held();
}
bool InputSystem::GetMouseButtonDown(int b) const {
  return b >= 0 && b < static_cast<int>(mouse_.size()) && mouse_[static_cast<std::size_t>(b)].down;
}
bool InputSystem::GetMouseButtonUp(int b) const {
  return b >= 0 && b < static_cast<int>(mouse_.size()) && mouse_[static_cast<std::size_t>(b)].up;
}

}  // namespace sky
