#pragma once
// The control hints a new player sees, and their animations.
//
// TutorialChooseInput shows the hint group of the scheme in use (phone: the
// joystick and look-swipe hints; desktop: the keys and mouse hints) and
// removes each hint for good the first time the player does what it shows:
//   joystick  a touch inside the joystick hint's screen rectangle
//   swipe     a touch inside the swipe hint's screen rectangle, or a drag of
//             the look field (PlayerInputManager's touchField pressed and moved
//             more than kLookDragPixels in one frame) anywhere on the screen
//   wasd      W, A, S, D or an arrow key going down
//   mouse     the right mouse button held while the mouse moves more than 0.1
//             (the length of ("Mouse X", "Mouse Y") in one frame)
// The scheme is the phone's when PlayerInputManager exists and says
// isMobilePlatform, and is tested anew every frame. Nothing of it is saved.
//
// TutorialArrowMove swings two arrows and a hand sideways together, for ever:
// out by +moveDistance and back, a pause, out by −moveDistance and back, a
// pause; each move moveDuration seconds, in-out sine, only the anchored x
// changes. With the defaults a cycle lasts 3 s.
//
// TutorialHand8Move moves its own rectangle along a figure eight lying on its
// side, centred on initialOffset: (x + sin(t)·amplitudeX, y + sin(2t)·amplitudeY),
// t = elapsedTime advancing by the frame's time × speed (radians per second);
// one round takes 2π ÷ speed seconds.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace sky {
class Image;
class RectTransform;
}  // namespace sky

namespace game {

class TutorialChooseInput : public sky::Component {
 public:
  sky::Ref<sky::GameObject> uiMobile, uiPC;               // the two hint groups
  sky::Ref<sky::GameObject> joystick, swipe, wasd, mouse;  // the hints, each with a RectTransform
  bool joystickTouched = false, swipeTouched = false, wasdTouched = false, mouseMoved = false;

  static constexpr float kLookDragPixels = 2;

  // Whether the phone's scheme is in use now.
  static bool IsTouchScheme();
  // Whether the phone's look field is being dragged this frame.
  static bool LookFieldDragged();

  void Start() override;
  void Update() override;

 private:
  // Destroys `hint` when a current touch lies inside its screen rectangle.
  void CheckTouch(sky::Ref<sky::GameObject>& hint, bool& done);
};

class TutorialArrowMove : public sky::Component {
 public:
  sky::Ref<sky::Image> arrowRight, arrowLeft, hand;
  float moveDistance = 100;   // screen units to each side
  float moveDuration = 0.5f;  // seconds, one move out or back
  float pauseDuration = 0.5f; // seconds after each return
  sky::Vec2 startPosRight{0}, startPosLeft{0}, startPosHand{0};  // taken before the first frame

  // Seconds of one cycle: 2 × (2 × moveDuration + pauseDuration).
  float CycleSeconds() const;

  void Start() override;
};

class TutorialHand8Move : public sky::Component {
 public:
  float amplitudeX = 100;         // screen units, half-width of the figure
  float amplitudeY = 50;          // screen units, half-height
  float speed = 1;                // radians per second
  sky::Vec2 initialOffset{0};     // centre, in anchored coordinates
  float elapsedTime = 0;          // the phase

  void Start() override;
  void Update() override;

 private:
  sky::Ref<sky::RectTransform> rect_;
};

}  // namespace game
