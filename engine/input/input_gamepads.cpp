#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_detail.h"
#include "engine/input/input_system.h"

namespace sky {

using namespace input_detail;

bool InputSystem::EnableGamepads() {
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

bool InputSystem::HandlePadEvent(const SDL_Event& e) {
  switch (e.type) {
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
    default:
      return false;
  }
}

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

}  // namespace sky
