#pragma once
// The on-screen stick.
#include "engine/core/event.h"
#include "engine/ui/interaction.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"

namespace sky {

// The on-screen stick: values in −1…1 from where the pointer is within the
// background's radius; back to the centre on release.
class Joystick : public UiBehaviour {
 public:
  Joystick() : UiBehaviour(Kind::Joystick) {}
  float handleRange = 1;  // how far the handle travels, in radii
  float deadZone = 0;     // magnitudes below this read 0
  Ref<RectTransform> handle;
  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vec2 Direction() const { return input_; }
  bool held() const { return held_; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  // Also callable by code to release: centres the handle and zeroes the values.
  // Hiding the stick does not release it: a stick held while an overlay hides
  // it keeps its value until code releases it (the game does on every way out).
  void OnPointerUp(const PointerEventData& e) override;
  void Release() { OnPointerUp(PointerEventData{}); }

 private:
  Vec2 input_{0};
  Transient<bool> held_;
};

}  // namespace sky
