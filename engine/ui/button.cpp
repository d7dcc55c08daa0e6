/*
 * Turns pointer events into pressed and hovered flags and a left click into onClick. The flags
 * feed TargetTint, and Update moves the image's transitionTint towards the colour it picks, so the
 * events themselves need no fade logic.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

Label* Button::label() const { return gameObject().GetComponentInChildren<Label>(true); }

Image* Button::Target() const {
  if (Image* i = targetGraphic.get()) return i;
  return GetComponent<Image>();
}

void Button::Click() {
  if (!isActiveAndEnabled() || !IsInteractableInHierarchy(*this, interactable)) return;
  onClick.Invoke();
}

Color Button::TargetTint() const {
  // The order sets the precedence: disabled wins over pressed, and pressed over hovered.
  if (!IsInteractableInHierarchy(*this, interactable)) return colors.disabled;
  if (pressed_) return colors.pressed;
  if (hovered_) return colors.highlighted;
  return colors.normal;
}

void Button::ApplyTint(bool instant) {
  Image* img = Target();
  if (!img) return;
  Color target = TargetTint();
  float dt = world().time().unscaledDeltaTime;
  if (instant || fadeDuration <= 0) {
    img->transitionTint = target;
  } else {
    // The step is per colour channel: at 0.1 s and a frame of 0.02 s it is 0.2, so a channel going
    // from 1 to 0.5 arrives in three frames.
    float step = dt / fadeDuration;  // a whole change takes fadeDuration
    Color& c = img->transitionTint;
    c = {MoveTowards(c.r, target.r, step), MoveTowards(c.g, target.g, step), MoveTowards(c.b, target.b, step),
         MoveTowards(c.a, target.a, step)};
  }
}

void Button::Update() { ApplyTint(false); }

void Button::OnPointerDown(const PointerEventData& e) {
  if (e.button == PointerButton::Left) pressed_ = true;
  if (fadeDuration <= 0) ApplyTint(true);
}
void Button::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  if (fadeDuration <= 0) ApplyTint(true);
}
void Button::OnPointerEnter(const PointerEventData&) { hovered_ = true; }
void Button::OnPointerExit(const PointerEventData&) { hovered_ = false; }
void Button::OnPointerClick(const PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Click();
}
void Button::OnDisable() {
  // Cleared before the tint is set, or the image would keep the pressed or highlighted colour.
  pressed_ = hovered_ = false;
  ApplyTint(true);
}

}  // namespace sky
