#include "engine/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_script.h"

namespace sky {
namespace {

constexpr std::string_view kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"};
enum AxisId { kHorizontal, kVertical, kMouseX, kMouseY, kScroll };
constexpr std::string_view kButtons[] = {"Jump"};

int MouseIndexFromSdl(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

PointerButton ToPointerButton(int b) {
  return b == 1 ? PointerButton::Right : b == 2 ? PointerButton::Middle : PointerButton::Left;
}

// The value with the largest magnitude (the first on a tie).
float Strongest(std::initializer_list<float> vs) {
  float best = 0;
  for (float v : vs)
    if (std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

InputSystem& Fallback() {
  static InputSystem s;
  return s;
}

}  // namespace

// Level ---------------------------------------------------------------------------

void InputSystem::Level::Set(std::uint32_t bit, bool on) {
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
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
}

InputSystem& InputSystem::Current() {
  if (World* w = World::Current()) return w->System<InputSystem>();
  return Fallback();
}

void InputSystem::SetWindowSize(int width, int height, float pixelScale) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  pixelScale_ = pixelScale > 0 ? pixelScale : 1.0f;
}

void InputSystem::SetPhone(bool phone) {
  if (phone_ == phone) return;
  if (!phone && mouseTouchId_ >= 0) TouchEnd(mouseTouchId_, pointer_);
  mouseTouchId_ = -1;
  phone_ = phone;
}

void InputSystem::SetRecorder(ScriptRecorder* recorder) {
  recorder_ = recorder;
  recordPending_.clear();
}

bool InputSystem::EnableGamepads() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Input: gamepads are unavailable: ") + SDL_GetError());
    return false;
  }
  return true;
}

Vec2 InputSystem::FromWindow(Vec2 p) const { return {p.x, static_cast<float>(height_ - 1) - p.y}; }
Vec2 InputSystem::ToWindow(Vec2 p) const { return {p.x, static_cast<float>(height_ - 1) - p.y}; }

void InputSystem::Record(const ScriptEvent& e) {
  if (!recorder_) return;
  // Between two frames, mouse motion, wheel notches and each axis add up or
  // settle to one line, and the pointer to its last position (unless something
  // that acts at the pointer, a button or a wheel notch, came in between).
  for (auto it = recordPending_.rbegin(); it != recordPending_.rend(); ++it) {
    ScriptEvent& last = *it;
    if (e.verb == ScriptVerb::Pointer &&
        (last.verb == ScriptVerb::Button || last.verb == ScriptVerb::Click || last.verb == ScriptVerb::Wheel ||
         last.verb == ScriptVerb::Touch))
      break;
    if (e.verb == ScriptVerb::Wheel && last.verb == ScriptVerb::Pointer) break;
    if (e.verb == ScriptVerb::Touch && last.verb == ScriptVerb::Touch && last.touchId == e.touchId &&
        last.phase != TouchPhase::Moved)
      break;
    if (last.verb != e.verb) continue;
    switch (e.verb) {
      case ScriptVerb::Mouse: last.position += e.position; return;
      case ScriptVerb::Pointer: last.position = e.position; return;
      case ScriptVerb::Wheel: last.value += e.value; return;
      case ScriptVerb::Axis:
        if (last.text == e.text) {
          last.value = e.value;
          return;
        }
        continue;
      case ScriptVerb::Touch:
        if (e.phase == TouchPhase::Moved && last.phase == TouchPhase::Moved && last.touchId == e.touchId) {
          last.position = e.position;
          return;
        }
        continue;
      default: break;
    }
    break;
  }
  recordPending_.push_back(e);
}

// SDL events -------------------------------------------------------------------------

bool InputSystem::HandleEvent(const SDL_Event& e) {
  auto win = [&](float x, float y) { return FromWindow(Vec2(x, y) * pixelScale_); };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k = KeyFromScancode(e.key.keysym.scancode);
      if (k == Key::None) return false;
      bool down = e.type == SDL_KEYDOWN;
      if (e.key.repeat) {
        if (down) PushUi({UiInputEvent::Kind::KeyDown, -1, pointer_, PointerButton::Left, 0, {}, k});
        return true;
      }
      InjectKey(k, down);
      return true;
    }
    case SDL_TEXTINPUT:
      InjectText(e.text.text);
      return true;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // the touch itself arrives as a finger
      InjectPointer(win(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      if (e.motion.xrel != 0 || e.motion.yrel != 0)
        InjectMouseMotion(Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)) * pixelScale_);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      int b = MouseIndexFromSdl(e.button.button);
      if (b < 0) return false;
      Vec2 p = win(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (p != pointer_) InjectPointer(p);
      InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      float n = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) n = -n;
      if (n != 0) InjectWheel(n);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;  // made up from the mouse
      Vec2 p = FromWindow({e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_)});
      p = glm::clamp(p, Vec2(0), Vec2(static_cast<float>(width_ - 1), static_cast<float>(height_ - 1)));
      std::int64_t finger = e.tfinger.fingerId;
      TouchSlot* s = FindSdlFinger(finger);
      if (e.type == SDL_FINGERDOWN) {
        if (s) {  // a finger we missed the end of
          int old = s->touch.fingerId;
          Vec2 at = s->touch.position;
          TouchEnd(old, at);
          Record(ScriptEvent::TouchEvent(0, old, TouchPhase::Ended, ToWindow(at)));
        }
        int id = FreeTouchId();
        TouchBegin(id, p, finger);
        Record(ScriptEvent::TouchEvent(0, id, TouchPhase::Began, ToWindow(p)));
      } else if (s) {
        int id = s->touch.fingerId;
        if (e.type == SDL_FINGERMOTION) {
          TouchMove(id, p);
          Record(ScriptEvent::TouchEvent(0, id, TouchPhase::Moved, ToWindow(p)));
        } else {
          TouchEnd(id, p);
          Record(ScriptEvent::TouchEvent(0, id, TouchPhase::Ended, ToWindow(p)));
        }
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
      if (!gc) {
        Log::Warning(std::string("Input: cannot open the gamepad: ") + SDL_GetError());
        return true;
      }
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
      Pad& pad = pads_[id];
      if (pad.controller && pad.controller != gc)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
      pad.controller = gc;
      const char* name = SDL_GameControllerName(gc);
      Log::Info(std::string("Input: gamepad connected: ") + (name ? name : "unnamed"));
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it != pads_.end()) {
        if (it->second.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.controller));
        pads_.erase(it);
        UpdatePadLevels();
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad& pad = pads_[e.caxis.which];
      float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: pad.lx = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: pad.ly = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: pad.rx = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: pad.ry = v; break;
        default: return false;
      }
      UpdatePadLevels();
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad& pad = pads_[e.cbutton.which];
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: pad.south = down; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: pad.up = down; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad.down = down; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad.left = down; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad.right = down; break;
        default: return false;
      }
      UpdatePadLevels();
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAll();
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SetWindowSize(static_cast<int>(std::lround(e.window.data1 * pixelScale_)),
                      static_cast<int>(std::lround(e.window.data2 * pixelScale_)), pixelScale_);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Script events ---------------------------------------------------------------------

bool InputSystem::Apply(const ScriptEvent& e) {
  switch (e.verb) {
    case ScriptVerb::Axis: SetAxisOverride(e.text, e.value); return true;
    case ScriptVerb::Press: PressButton(e.text); return true;
    case ScriptVerb::Key: InjectKey(e.key, e.down); return true;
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
    case ScriptVerb::Quit: return false;
  }
  return false;
}

// Injection -------------------------------------------------------------------------

void InputSystem::InjectKey(Key k, bool down) {
  int i = static_cast<int>(k);
  if (i <= 0 || i >= kKeyCount) return;
  Level& l = keys_[static_cast<std::size_t>(i)];
  if (l.held() == down) return;  // nothing changes (a second down, an up of a key not held)
  l.Set(kFromDevice, down);
  if (k == Key::Space) jump_.Set(kFromDevice, down);
  if (down) PushUi({UiInputEvent::Kind::KeyDown, -1, pointer_, PointerButton::Left, 0, {}, k});
  Record(ScriptEvent::KeyEvent(0, k, down));
}

void InputSystem::InjectMouseMotion(Vec2 delta) {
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
  if (((mouse_[static_cast<std::size_t>(b)].sources & kFromDevice) != 0) == down) return;
  MouseButton(b, down, kFromDevice);
  if (b <= 2) Record(ScriptEvent::Button(0, b, down));
}

void InputSystem::MouseButton(int b, bool down, std::uint32_t source) {
  mouse_[static_cast<std::size_t>(b)].Set(source, down);
  if (source != kFromDevice || b > 2) return;
  if (phone_ && b == 0) {
    if (down) {
      if (mouseTouchId_ >= 0) TouchEnd(mouseTouchId_, pointer_);
      mouseTouchId_ = FreeTouchId();
      TouchBegin(mouseTouchId_, pointer_, -1);
    } else if (mouseTouchId_ >= 0) {
      TouchEnd(mouseTouchId_, pointer_);
      mouseTouchId_ = -1;
    }
    return;
  }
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
  if (mouse_[0].sources & kFromDevice) MouseButton(0, false, kFromDevice);
  MouseButton(0, true, kFromDevice);
  clickReleasePending_ = true;
  recorder_ = keep;
}

void InputSystem::InjectTouch(int id, TouchPhase phase, Vec2 p) {
  if (id < 0) return;
  switch (phase) {
    case TouchPhase::Began:
      if (TouchSlot* s = FindTouch(id)) TouchEnd(id, s->touch.position);
      TouchBegin(id, p, -1);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (!FindTouch(id)) return;
      TouchMove(id, p);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (!FindTouch(id)) return;
      TouchEnd(id, p, phase == TouchPhase::Canceled);
      break;
  }
  Record(ScriptEvent::TouchEvent(0, id, phase == TouchPhase::Canceled ? TouchPhase::Ended : phase, ToWindow(p)));
}

void InputSystem::InjectText(std::string_view utf8) {
  if (utf8.empty()) return;
  text_ += utf8;
  UiInputEvent e{UiInputEvent::Kind::Text, -1, pointer_};
  e.text = std::string(utf8);
  PushUi(std::move(e));
  Record(ScriptEvent::Text(0, std::string(utf8)));
}

void InputSystem::SetAxisOverride(std::string_view axis, float value) {
  int i = AxisIndex(axis);
  if (i < 0) {
    WarnUnknown("axis", axis);
    return;
  }
  axisHold_[static_cast<std::size_t>(i)] = value;
  Record(ScriptEvent::Axis(0, std::string(kAxes[i]), value));
}

void InputSystem::PressButton(std::string_view button) {
  if (button != kButtons[0]) {
    WarnUnknown("button", button);
    return;
  }
  jump_.Set(kFromScript, true);
  jumpReleasePending_ = true;
  Record(ScriptEvent::Press(0, std::string(button)));
}

void InputSystem::ReleaseAll() {
  for (int i = 1; i < kKeyCount; ++i)
    if (keys_[static_cast<std::size_t>(i)].sources & kFromDevice) InjectKey(static_cast<Key>(i), false);
  for (int b = 0; b < static_cast<int>(mouse_.size()); ++b)
    if (mouse_[static_cast<std::size_t>(b)].sources & kFromDevice) InjectMouseButton(b, false);
  std::vector<int> live;
  for (const TouchSlot& s : touches_store_)
    if (s.sdlFinger >= 0 && s.touch.phase != TouchPhase::Ended && !s.endPending) live.push_back(s.touch.fingerId);
  for (int id : live) {
    TouchSlot* s = FindTouch(id);
    Vec2 p = s->touch.position;
    TouchEnd(id, p, true);
    Record(ScriptEvent::TouchEvent(0, id, TouchPhase::Ended, ToWindow(p)));
  }
}

std::vector<UiInputEvent> InputSystem::TakeUiEvents() {
  std::vector<UiInputEvent> out;
  out.swap(uiEvents_);
  return out;
}

// Touches -----------------------------------------------------------------------------

InputSystem::TouchSlot* InputSystem::FindTouch(int id) {
  for (TouchSlot& s : touches_store_)
    if (s.touch.fingerId == id && s.touch.phase != TouchPhase::Ended && s.touch.phase != TouchPhase::Canceled &&
        !s.endPending)
      return &s;
  return nullptr;
}

InputSystem::TouchSlot* InputSystem::FindSdlFinger(std::int64_t finger) {
  for (TouchSlot& s : touches_store_)
    if (s.sdlFinger == finger && s.touch.phase != TouchPhase::Ended && s.touch.phase != TouchPhase::Canceled &&
        !s.endPending)
      return &s;
  return nullptr;
}

int InputSystem::FreeTouchId() const {
  for (int id = 0;; ++id) {
    bool used = false;
    for (const TouchSlot& s : touches_store_) used = used || s.touch.fingerId == id;
    if (!used) return id;
  }
}

void InputSystem::TouchBegin(int id, Vec2 p, std::int64_t sdlFinger) {
  // An id reused within one frame replaces the entry that ended earlier in it.
  touches_store_.erase(std::remove_if(touches_store_.begin(), touches_store_.end(),
                                      [&](const TouchSlot& s) { return s.touch.fingerId == id; }),
                       touches_store_.end());
  TouchSlot s;
  s.touch = {id, p, Vec2(0), TouchPhase::Began};
  s.sdlFinger = sdlFinger;
  s.frameStart = p;
  auto at = std::find_if(touches_store_.begin(), touches_store_.end(),
                         [&](const TouchSlot& o) { return o.touch.fingerId > id; });
  touches_store_.insert(at, s);
  PushUi({UiInputEvent::Kind::PointerDown, id, p});
  touches_.clear();
  for (const TouchSlot& t : touches_store_) touches_.push_back(t.touch);
}

void InputSystem::TouchMove(int id, Vec2 p) {
  TouchSlot* s = FindTouch(id);
  if (!s) return;
  s->touch.position = p;
  s->touch.deltaPosition = p - s->frameStart;
  if (s->touch.phase != TouchPhase::Began) s->touch.phase = TouchPhase::Moved;
  PushUi({UiInputEvent::Kind::PointerMove, id, p});
  touches_.clear();
  for (const TouchSlot& t : touches_store_) touches_.push_back(t.touch);
}

void InputSystem::TouchEnd(int id, Vec2 p, bool canceled) {
  TouchSlot* s = FindTouch(id);
  if (!s) return;
  s->touch.position = p;
  s->touch.deltaPosition = p - s->frameStart;
  if (s->touch.phase == TouchPhase::Began) {
    s->endPending = true;  // seen as Began this frame, Ended the next
  } else {
    s->touch.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  }
  PushUi({UiInputEvent::Kind::PointerUp, id, p});
  touches_.clear();
  for (const TouchSlot& t : touches_store_) touches_.push_back(t.touch);
}

// Gamepads -------------------------------------------------------------------------------

float InputSystem::StickValue(float raw) const {
  float a = std::fabs(raw);
  if (a <= kStickDeadZone) return 0;
  return std::copysign(std::min(1.0f, (a - kStickDeadZone) / (1.0f - kStickDeadZone)), raw);
}

float InputSystem::PadAxis(int which) const {
  float best = 0;
  for (const auto& [id, p] : pads_) {
    float raw = which == 0 ? p.lx : which == 1 ? -p.ly : which == 2 ? p.rx : -p.ry;
    float v = StickValue(raw);
    if (which == 0) v = Strongest({v, (p.right ? 1.0f : 0.0f) - (p.left ? 1.0f : 0.0f)});
    if (which == 1) v = Strongest({v, (p.up ? 1.0f : 0.0f) - (p.down ? 1.0f : 0.0f)});
    best = Strongest({best, v});
  }
  return best;
}

void InputSystem::UpdatePadLevels() {
  bool south = false;
  for (const auto& [id, p] : pads_) south = south || p.south;
  jump_.Set(kFromPad, south);
  bool look = PadAxis(2) != 0 || PadAxis(3) != 0;
  mouse_[1].Set(kFromStick, look);
}

// Frames ------------------------------------------------------------------------------------

void InputSystem::BeginFrame(float dt, double frameStartTime) {
  stickLook_ = {PadAxis(2) * kRightStickSpeedX * dt, PadAxis(3) * kRightStickSpeedY * dt};
  if (!recorder_) return;
  // What the gamepads did is recorded as the named inputs it drove.
  if (!pads_.empty() || padRecorded_.active) {
    PadRecord now;
    now.active = !pads_.empty();
    now.h = PadAxis(0);
    now.v = PadAxis(1);
    now.look = {PadAxis(2), PadAxis(3)};
    for (const auto& [id, p] : pads_) now.south = now.south || p.south;
    now.lookHeld = now.look != Vec2(0);
    if (now.h != padRecorded_.h) Record(ScriptEvent::Axis(0, "Horizontal", now.h));
    if (now.v != padRecorded_.v) Record(ScriptEvent::Axis(0, "Vertical", now.v));
    if (now.south && !padRecorded_.south) Record(ScriptEvent::Press(0, "Jump"));
    if (now.lookHeld != padRecorded_.lookHeld) Record(ScriptEvent::Button(0, 1, now.lookHeld));
    Vec2 look = stickLook_;
    if (look != padRecorded_.lookAxes) {
      Record(ScriptEvent::Axis(0, "Mouse X", look.x));
      Record(ScriptEvent::Axis(0, "Mouse Y", look.y));
    }
    now.lookAxes = look;
    padRecorded_ = now;
  }
  for (ScriptEvent& e : recordPending_) {
    e.time = frameStartTime;
    recorder_->Write(e);
  }
  recordPending_.clear();
  recorder_->Flush();
}

void InputSystem::EndFrame() {
  for (Level& l : keys_) l.down = l.up = false;
  for (Level& l : mouse_) l.down = l.up = false;
  jump_.down = jump_.up = false;
  mouseDelta_ = Vec2(0);
  wheel_ = 0;
  stickLook_ = Vec2(0);
  text_.clear();

  touches_store_.erase(std::remove_if(touches_store_.begin(), touches_store_.end(),
                                      [](const TouchSlot& s) {
                                        return !s.endPending && (s.touch.phase == TouchPhase::Ended ||
                                                                 s.touch.phase == TouchPhase::Canceled);
                                      }),
                       touches_store_.end());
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
  if (jumpReleasePending_) {
    jumpReleasePending_ = false;
    jump_.Set(kFromScript, false);
  }
  if (clickReleasePending_) {
    clickReleasePending_ = false;
    if (mouse_[0].sources & kFromDevice) MouseButton(0, false, kFromDevice);
  }
}

void InputSystem::OnPhase(FramePhase phase) {
  if (!world_) return;
  if (phase == FramePhase::EarlyUpdate) {
    const TimeState& t = world_->time();
    BeginFrame(t.unscaledDeltaTime, t.unscaledTime - t.unscaledDeltaTime);  // scripts read the unpaused clock
  } else if (phase == FramePhase::EndOfFrame) {
    EndFrame();
  }
}

// Reading ----------------------------------------------------------------------------------

int InputSystem::AxisIndex(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kAxes)); ++i)
    if (kAxes[i] == name) return i;
  return -1;
}

void InputSystem::WarnUnknown(std::string_view what, std::string_view name) const {
  std::string key = std::string(what) + ":" + std::string(name);
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Error("Input: unknown " + std::string(what) + " \"" + std::string(name) + "\"");
}

float InputSystem::GetAxis(std::string_view name) const {
  auto held = [&](Key k) { return keys_[static_cast<std::size_t>(k)].held() ? 1.0f : 0.0f; };
  int i = AxisIndex(name);
  float hold = i >= 0 ? axisHold_[static_cast<std::size_t>(i)] : 0;
  switch (i) {
    case kHorizontal: {
      float kb = std::max(held(Key::D), held(Key::RightArrow)) - std::max(held(Key::A), held(Key::LeftArrow));
      return Strongest({kb, PadAxis(0), hold});
    }
    case kVertical: {
      float kb = std::max(held(Key::W), held(Key::UpArrow)) - std::max(held(Key::S), held(Key::DownArrow));
      return Strongest({kb, PadAxis(1), hold});
    }
    case kMouseX: return mouseDelta_.x * kMousePixelsToAxis + stickLook_.x + hold;
    case kMouseY: return mouseDelta_.y * kMousePixelsToAxis + stickLook_.y + hold;
    case kScroll: return wheel_ * kWheelNotchToAxis + hold;
    default: WarnUnknown("axis", name); return 0;
  }
}

bool InputSystem::GetButton(std::string_view name) const {
  if (name == kButtons[0]) return jump_.held();
  WarnUnknown("button", name);
  return false;
}
bool InputSystem::GetButtonDown(std::string_view name) const {
  if (name == kButtons[0]) return jump_.down;
  WarnUnknown("button", name);
  return false;
}
bool InputSystem::GetButtonUp(std::string_view name) const {
  if (name == kButtons[0]) return jump_.up;
  WarnUnknown("button", name);
  return false;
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
bool InputSystem::GetMouseButton(int b) const {
  return b >= 0 && b < static_cast<int>(mouse_.size()) && mouse_[static_cast<std::size_t>(b)].held();
}
bool InputSystem::GetMouseButtonDown(int b) const {
  return b >= 0 && b < static_cast<int>(mouse_.size()) && mouse_[static_cast<std::size_t>(b)].down;
}
bool InputSystem::GetMouseButtonUp(int b) const {
  return b >= 0 && b < static_cast<int>(mouse_.size()) && mouse_[static_cast<std::size_t>(b)].up;
}

// The static facade -------------------------------------------------------------------------

float Input::GetAxis(std::string_view name) { return InputSystem::Current().GetAxis(name); }
float Input::GetAxisRaw(std::string_view name) { return InputSystem::Current().GetAxis(name); }
bool Input::GetButton(std::string_view name) { return InputSystem::Current().GetButton(name); }
bool Input::GetButtonDown(std::string_view name) { return InputSystem::Current().GetButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { return InputSystem::Current().GetButtonUp(name); }
bool Input::GetKey(Key k) { return InputSystem::Current().GetKey(k); }
bool Input::GetKeyDown(Key k) { return InputSystem::Current().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return InputSystem::Current().GetKeyUp(k); }

static Key NamedKey(std::string_view name) {
  if (auto k = KeyFromName(name)) return *k;
  static std::vector<std::string> warned;
  if (std::find(warned.begin(), warned.end(), name) == warned.end()) {
    warned.emplace_back(name);
    Log::Error("Input: unknown key \"" + std::string(name) + "\"");
  }
  return Key::None;
}
bool Input::GetKey(std::string_view name) { return GetKey(NamedKey(name)); }
bool Input::GetKeyDown(std::string_view name) { return GetKeyDown(NamedKey(name)); }
bool Input::GetKeyUp(std::string_view name) { return GetKeyUp(NamedKey(name)); }
bool Input::anyKey() { return InputSystem::Current().anyKey(); }
bool Input::anyKeyDown() { return InputSystem::Current().anyKeyDown(); }
bool Input::GetMouseButton(int b) { return InputSystem::Current().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return InputSystem::Current().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return InputSystem::Current().GetMouseButtonUp(b); }
Vec2 Input::mousePosition() { return InputSystem::Current().mousePosition(); }
Vec2 Input::mouseScrollDelta() { return InputSystem::Current().mouseScrollDelta(); }
int Input::touchCount() { return static_cast<int>(InputSystem::Current().touches().size()); }
Touch Input::GetTouch(int index) {
  const auto& t = InputSystem::Current().touches();
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<std::size_t>(index)];
}
std::string_view Input::inputString() { return InputSystem::Current().inputString(); }
bool Input::isPhone() { return InputSystem::Current().isPhone(); }
void Input::SetIsPhone(bool phone) { InputSystem::Current().SetPhone(phone); }
bool Input::IsAxisName(std::string_view name) {
  return std::find(std::begin(kAxes), std::end(kAxes), name) != std::end(kAxes);
}
bool Input::IsButtonName(std::string_view name) {
  return std::find(std::begin(kButtons), std::end(kButtons), name) != std::end(kButtons);
}

}  // namespace sky
