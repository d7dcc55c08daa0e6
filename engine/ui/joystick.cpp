/*
 * Turns a pointer position within the background rectangle into a vector no longer than 1, kept
 * for readers and shown by the handle until release zeroes both.
 */
#include "engine/ui/joystick.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

void Joystick::OnPointerDown(const PointerEventData& e) {
  held_ = true;
  OnDrag(e);
}

void Joystick::OnDrag(const PointerEventData& e) {
  if (!held_) return;
  RectTransform* bg = GetComponent<RectTransform>();
  Vec2 local;
  if (!bg || !ScreenPointToLocalPointInRectangle(*bg, e.position, local)) return;
  Rect r = bg->rect();
  Vec2 radius = r.size() * 0.5f;
  if (radius.x <= 0 || radius.y <= 0) return;
  Vec2 v = (local - r.center()) / radius;
  float m = glm::length(v);
  if (m > 1) v /= m, m = 1;
  // Values above the dead zone are not rescaled: at 0.2, a length of 0.19 reads 0 and 0.21 stays
  // 0.21.
  if (m < deadZone) v = Vec2(0);
  input_ = v;
  if (RectTransform* h = handle.get()) h->anchoredPosition = v * radius * handleRange;
}

void Joystick::OnPointerUp(const PointerEventData&) {
  held_ = false;
  input_ = Vec2(0);
  if (RectTransform* h = handle.get()) h->anchoredPosition = Vec2(0);
}

}  // namespace sky
