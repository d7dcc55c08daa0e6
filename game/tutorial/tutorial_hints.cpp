/*
 * Shows the control hints for the scheme in use, retires each one once the player has done what it
 * shows, and animates the hint pictures. TutorialChooseInput picks the group in Start and watches
 * the input in Update, with one flag per hint so that it is retired once. The two animations are
 * independent of it: one builds an endless tween timeline in Start, the other computes its
 * position from a running phase each frame.
 */
#include "game/tutorial/tutorial_hints.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/ui/components.h"
#include "game/core/player_input_manager.h"

namespace game {

// --- TutorialChooseInput ---------------------------------------------------

bool TutorialChooseInput::IsTouchScheme() {
  PlayerInputManager* input = PlayerInputManager::Instance();
  // Without an input manager the desktop scheme is assumed.
  return input && input->isMobilePlatform;
}

void TutorialChooseInput::Start() {
  bool touch = IsTouchScheme();
  if (uiMobile) uiMobile->SetActive(touch);
  if (uiPC) uiPC->SetActive(!touch);
}

// `done` is the caller's own flag for this hint, so setting it here stops the checks in later
// frames. A touch in any phase counts, and one is enough.
void TutorialChooseInput::CheckTouch(sky::Ref<sky::GameObject>& hint, bool& done) {
  if (done || !hint || sky::Input::touchCount() == 0) return;
  auto* rect = hint->GetComponent<sky::RectTransform>();
  if (!rect) return;
  for (int i = 0; i < sky::Input::touchCount(); ++i) {
    if (!sky::RectangleContainsScreenPoint(*rect, sky::Input::GetTouch(i).position)) continue;
    done = true;
    world().Destroy(hint.get());
    return;
  }
}

bool TutorialChooseInput::LookFieldDragged() {
  PlayerInputManager* input = PlayerInputManager::Instance();
  const TouchField* field = input ? input->touchField.get() : nullptr;
  // The length must exceed the limit: a move of (1, 1) is about 1.41 and is ignored, (2, 1) is
  // about 2.24 and counts.
  return field && field->Pressed && glm::length(field->TouchDist) > kLookDragPixels;
}

void TutorialChooseInput::Update() {
  if (IsTouchScheme()) {
    CheckTouch(joystick, joystickTouched);
    CheckTouch(swipe, swipeTouched);
    // The look works anywhere on the screen, not only on the hint's picture:
    // a drag of the look field does what the hint shows, as the right-button
    // drag retires the desktop's mouse hint.
    if (!swipeTouched && swipe && LookFieldDragged()) {
      swipeTouched = true;
      world().Destroy(swipe.get());
    }
    return;
  }
  using sky::Key;
  if (!wasdTouched && wasd) {
    for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::UpArrow, Key::DownArrow, Key::LeftArrow, Key::RightArrow}) {
      if (!sky::Input::GetKeyDown(k)) continue;
      wasdTouched = true;
      world().Destroy(wasd.get());
      break;
    }
  }
  // Button 1 is the right one. Moving the mouse without holding it leaves the hint in place.
  if (!mouseMoved && mouse && sky::Input::GetMouseButton(1)) {
    sky::Vec2 look(sky::Input::GetAxis("Mouse X"), sky::Input::GetAxis("Mouse Y"));
    if (glm::length(look) > 0.1f) {
      mouseMoved = true;
      world().Destroy(mouse.get());
    }
  }
}

// --- TutorialArrowMove -----------------------------------------------------

float TutorialArrowMove::CycleSeconds() const {
  // Negative times count as 0. A move of 1 s and a pause of 0.25 s give 2 × (2 + 0.25) = 4.5 s.
  return 2 * (2 * std::max(0.0f, moveDuration) + std::max(0.0f, pauseDuration));
}

void TutorialArrowMove::Start() {
  sky::RectTransform* rects[3] = {
      arrowRight ? arrowRight->GetComponent<sky::RectTransform>() : nullptr,
      arrowLeft ? arrowLeft->GetComponent<sky::RectTransform>() : nullptr,
      hand ? hand->GetComponent<sky::RectTransform>() : nullptr,
  };
  sky::Vec2* starts[3] = {&startPosRight, &startPosLeft, &startPosHand};
  for (int i = 0; i < 3; ++i)
    if (rects[i]) *starts[i] = rects[i]->anchoredPosition;

  // One move of all three pictures to their start x + dx, together.
  auto moveAll = [&](sky::Sequence& seq, float dx) {
    bool first = true;
    for (int i = 0; i < 3; ++i) {
      sky::RectTransform* r = rects[i];
      if (!r) continue;
      // The accessors copy the pointer `r`, because they run long after Start has returned and its
      // local arrays are gone.
      sky::Tween t = sky::Tween::To(
                         *r, [r] { return r->anchoredPosition.x; }, [r](float x) { r->anchoredPosition.x = x; },
                         starts[i]->x + dx, moveDuration)
                         .SetEase(sky::Ease::InOutSine);
      if (first)
        seq.Append(t);
      else
        seq.Join(t);
      first = false;
    }
    // Without pictures the timeline keeps its rhythm.
    if (first) seq.AppendInterval(moveDuration);
  };
  sky::Sequence seq = sky::Sequence::Create();
  // Targets are measured from the start position, not from the last one, so 0 means home. From x =
  // 40 with a distance of 100 the stops are 140, 40, -60 and 40.
  moveAll(seq, moveDistance);
  moveAll(seq, 0);
  seq.AppendInterval(pauseDuration);
  moveAll(seq, -moveDistance);
  moveAll(seq, 0);
  seq.AppendInterval(pauseDuration);
  seq.SetLoops(-1, sky::LoopType::Restart).SetLink(*this);
}

// --- TutorialHand8Move -----------------------------------------------------

void TutorialHand8Move::Start() {
  rect_ = GetComponent<sky::RectTransform>();
  if (!rect_) {
    sky::Log::Error("TutorialHand8Move: компонент должен находиться на UI-изображении с RectTransform.");
    return;
  }
  rect_->anchoredPosition += initialOffset;
}

void TutorialHand8Move::Update() {
  if (!rect_) return;
  // The phase is accumulated, so changing `speed` carries on from the current point without a
  // jump.
  elapsedTime += sky::Time::deltaTime() * speed;
  // The vertical sine runs twice as fast, which makes the loops cross. With the default amplitudes
  // and no offset, t = π/4 gives about (70.7, 50), π/2 gives (100, 0) and 3π/4 gives about (70.7,
  // -50).
  rect_->anchoredPosition = {initialOffset.x + std::sin(elapsedTime) * amplitudeX,
                             initialOffset.y + std::sin(2 * elapsedTime) * amplitudeY};
}

}  // namespace game
