/*
 * Turns SDL game controller events into the state of the connected pads, and that state into
 * button levels, axis values and the look stick. When a stick, a button or a removal changes
 * pads_, HandlePadEvent calls UpdatePadLevels, which works out the held buttons again from all
 * pads. Sticks are stored raw; the dead zone and the choice between pads come in when a value is
 * read. SDL's controller subsystem has to be running first, which EnableGamepads sees to.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_detail.h"
#include "engine/input/input_system.h"

namespace sky {

using namespace input_detail;

namespace {

// A stick axis of one pad before the dead zone, y forward positive.
template <class P>
float RawStick(const P& p, PadStickAxis axis) {
  switch (axis) {
    case PadStickAxis::LeftX: return p.lx;
    // SDL counts a stick pulled back as positive y, so the sign is turned here: a stored ly of -1
    // reads as 1, fully forward.
    case PadStickAxis::LeftY: return -p.ly;
    case PadStickAxis::RightX: return p.rx;
    case PadStickAxis::RightY: return -p.ry;
    case PadStickAxis::None: break;
  }
  return 0;
}

}  // namespace

bool InputSystem::EnableGamepads() {
  // If the subsystem is already up, it is used as it is and not started a second time.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Input: gamepads are unavailable: ") + SDL_GetError());
    return false;
  }
  return true;
}

void InputSystem::ClosePads() {
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
}

// True means the event was a pad's and is dealt with, even if opening the pad failed. Axes and
// buttons without a case below return false, as do other events.
bool InputSystem::HandlePadEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
      if (!gc) {
        Log::Warning(std::string("Input: cannot open the gamepad: ") + SDL_GetError());
        return true;
      }
      // The added event carries a device index, but the later events carry the instance id, so
      // pads_ must be keyed by the id asked for here.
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
        // Must follow the erase: the levels are counted from the pads that remain, so whatever
        // this pad alone was holding is released.
        UpdatePadLevels();
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad& pad = pads_[e.caxis.which];
      // SDL's range is -32768 to 32767, so the lowest value divides to slightly below -1 and needs
      // the clamp.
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
      PadButton b;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: b = PadButton::South; break;
        case SDL_CONTROLLER_BUTTON_B: b = PadButton::East; break;
        case SDL_CONTROLLER_BUTTON_X: b = PadButton::West; break;
        case SDL_CONTROLLER_BUTTON_Y: b = PadButton::North; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: b = PadButton::DPadUp; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: b = PadButton::DPadDown; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: b = PadButton::DPadLeft; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: b = PadButton::DPadRight; break;
        default: return false;
      }
      pad.buttons[static_cast<std::size_t>(b)] = down;
      UpdatePadLevels();
      return true;
    }
    default:
      return false;
  }
}

float InputSystem::StickValue(float raw) const {
  float a = std::fabs(raw);
  if (a <= kStickDeadZone) return 0;
  // What is left beyond the dead zone is stretched to the full range, so the value doesn't jump at
  // the edge. With a zone of 0.2, a raw -0.6 would give -(0.4 / 0.8) = -0.5.
  return std::copysign(std::min(1.0f, (a - kStickDeadZone) / (1.0f - kStickDeadZone)), raw);
}

float InputSystem::PadStickValue(PadStickAxis axis) const {
  float best = 0;
  for (const auto& [id, p] : pads_) {
    // Pads are not added up: the one pushed furthest wins, with its sign.
    best = Strongest({best, StickValue(RawStick(p, axis))});
  }
  return best;
}

float InputSystem::PadValue(const AxisBinding& axis) const {
  auto held = [](const Pad& p, PadButton b) { return p.buttons[static_cast<std::size_t>(b)] ? 1.0f : 0.0f; };
  float best = 0;
  for (const auto& [id, p] : pads_) {
    float v = StickValue(RawStick(p, axis.stick));
    // Holding both buttons of a pair gives 1 - 1 = 0, which leaves the stick's value standing.
    for (const auto& [neg, pos] : axis.padButtons) v = Strongest({v, held(p, pos) - held(p, neg)});
    best = Strongest({best, v});
  }
  return best;
}

bool InputSystem::PadButtonHeld(PadButton b) const {
  for (const auto& [id, p] : pads_)
    if (p.buttons[static_cast<std::size_t>(b)]) return true;
  return false;
}

Vec2 InputSystem::LookStick() const {
  switch (InputBindings::Current().look.stick) {
    case PadStick::Left: return {PadStickValue(PadStickAxis::LeftX), PadStickValue(PadStickAxis::LeftY)};
    case PadStick::Right: return {PadStickValue(PadStickAxis::RightX), PadStickValue(PadStickAxis::RightY)};
    case PadStick::None: break;
  }
  return Vec2(0);
}

// Levels are worked out from all pads, not from the last event, so letting go on one pad doesn't
// release a button that another still holds.
void InputSystem::UpdatePadLevels() {
  const InputBindings& table = InputBindings::Current();
  for (int i = 0; i < static_cast<int>(table.buttons.size()); ++i) {
    bool held = false;
    for (PadButton b : table.buttons[static_cast<std::size_t>(i)].padButtons) held = held || PadButtonHeld(b);
    // A button that has no entry in buttons_ yet is left alone until a pad holds it.
    if (held || static_cast<std::size_t>(i) < buttons_.size()) ButtonLevel(i).Set(kFromPad, held);
  }
  bool look = table.look.holdsRightMouseButton && LookStick() != Vec2(0);
  mouse_[1].Set(kFromStick, look);
}

}  // namespace sky
