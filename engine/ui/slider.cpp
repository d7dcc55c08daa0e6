/*
 * Keeps a slider's value within its ends and converts between that value and a position on screen.
 * A press or drag becomes a 0..1 position along the sliding axis, which is then clamped, stored,
 * drawn and announced in that order. The fill and handle are moved through their anchors alone.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

float Slider::Clamped(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // Must come before the clamp: NaN fails both of its comparisons and would pass straight through.
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Reversed ends work because both differences change sign: from 10 to 0, a value of 2.5 gives
  // -7.5 / -10 = 0.75.
  return Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::Set(float v, bool notify) {
  float before = value();
  value_ = Clamped(v);
  UpdateVisuals();
  if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  int ax = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  if (RectTransform* f = fillRect.get()) {
    Vec2 mn(0), mx(1);
    if (reverse) mn[ax] = 1 - t;
    else mx[ax] = t;
    f->anchorMin = mn;
    f->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.get()) {
    Vec2 mn(0), mx(1);
    // Equal anchors pin the handle to a point on the sliding axis, while 0..1 on the other axis
    // stretches it across.
    mn[ax] = mx[ax] = reverse ? 1 - t : t;
    h->anchorMin = mn;
    h->anchorMax = mx;
  }
}

void Slider::FromPointer(Vec2 screen) {
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.get())
    if (Transform* p = h->transform().parent()) area = p->gameObject().GetComponent<RectTransform>();
  if (!area)
    if (RectTransform* f = fillRect.get())
      if (Transform* p = f->transform().parent()) area = p->gameObject().GetComponent<RectTransform>();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(*area, screen, local)) return;
  Rect r = area->rect();
  int ax = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  float len = r.size()[ax];
  if (len <= 0) return;
  // With a minimum of -100 and a length of 200, local 50 gives 0.75, or 0.25 after the flip for a
  // reversed direction.
  float t = Clamp01((local[ax] - r.min()[ax]) / len);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractableInHierarchy(*this, interactable)) return;
  dragging_ = true;
  FromPointer(e.position);
}
void Slider::OnDrag(const PointerEventData& e) {
  if (!dragging_ || !IsInteractableInHierarchy(*this, interactable)) return;
  FromPointer(e.position);
}
void Slider::OnPointerUp(const PointerEventData&) { dragging_ = false; }

}  // namespace sky
