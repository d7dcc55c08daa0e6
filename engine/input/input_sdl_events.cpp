/*
 * Turns SDL events into changes of input state. Mouse positions are scaled to pixels, flipped to a
 * bottom-left origin and passed to the Inject functions, which also do the recording. Finger
 * events call the touch functions directly and are recorded here, since SDL's finger id must first
 * be matched to a touch id. Mouse events made from touches, and touches made from the mouse, are
 * declined so that one action does not count twice.
 */
#include <SDL.h>

#include <cmath>

#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace sky {
namespace {

// SDL numbers the middle button 2 and the right button 3, so the order has to be mapped rather
// than shifted. A result of -1 makes HandleEvent report the event as unused.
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

}  // namespace

// SDL events -------------------------------------------------------------------------

bool InputSystem::HandleEvent(const SDL_Event& e) {
  // Scaling comes before the flip because height_ is in pixels. With scale 2 and height 1440,
  // SDL's (100, 50) becomes (200, 100) and then (200, 1339).
  auto win = [&](float x, float y) { return FromWindow(Vec2(x, y) * pixelScale_); };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k = KeyFromScancode(e.key.keysym.scancode);
      if (k == Key::None) return false;
      bool down = e.type == SDL_KEYDOWN;
      if (e.key.repeat) {
        // A repeat changes no level, so only the UI hears of it, for example to keep deleting
        // text. It is not recorded either.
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
      // SDL counts yrel downwards, while InjectMouseMotion takes y up, hence the minus sign.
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
      // InjectMouseButton acts at pointer_, so the pointer has to reach the click position first.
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
      // Finger coordinates run from 0 to 1 and width_ is already in pixels, so pixelScale_ plays
      // no part. At height 720, y = 1 gives 719 - 720 = -1, which the clamp brings back to 0.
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
      // Moves and ends of a finger with no slot change nothing but still count as used.
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return HandlePadEvent(e);
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAll();
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // The event carries window units. A width of 801 at scale 1.5 is 1201.5, stored as 1202.
        SetWindowSize(static_cast<int>(std::lround(e.window.data1 * pixelScale_)),
                      static_cast<int>(std::lround(e.window.data2 * pixelScale_)), pixelScale_);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace sky
