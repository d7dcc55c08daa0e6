/*
 * Scrolls by changing the content's anchoredPosition. Dragging, the wheel, the normalized setters
 * and coasting all go through MoveTo, which clamps to the range from Bounds and raises
 * onValueChanged on a real change. During a drag LateUpdate turns the content's movement per frame
 * into a velocity, and after release it uses that velocity to coast.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

bool ScrollRect::Bounds(Vec2& minPos, Vec2& maxPos) const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return false;
  UiSystem& ui = UiSystem::Of(world());
  UiSystem::Geom vg = ui.GeometryOf(v->gameObject());
  UiSystem::Geom cg = ui.GeometryOf(c->gameObject());
  // Both rectangles in the viewport's space.
  Affine2 toView = vg.toScreen.Inverse() * cg.toScreen;
  // The corners are sorted again because the mapping between the two spaces may flip or rotate
  // them.
  Vec2 a = toView.Apply(cg.local.min()), b = toView.Apply(cg.local.max());
  Rect cr = Rect::MinMax(glm::min(a, b), glm::max(a, b));
  const Rect& vr = vg.local;
  // Scale of the content's parent space relative to the viewport's.
  float s = 1;
  if (Transform* p = c->transform().parent()) {
    UiSystem::Geom pg = ui.GeometryOf(p->gameObject());
    float ps = pg.toScreen.UniformScale(), vs = vg.toScreen.UniformScale();
    // Turns shifts in view space into the units of anchoredPosition. With view scale 2 and parent
    // scale 1, a shift of 10 is 20 pixels, hence 20 parent units.
    if (ps > 0 && vs > 0) s = vs / ps;
  }
  Vec2 pos = c->anchoredPosition;
  // Horizontal: content's left at most at the view's left, its right at least at the view's right.
  float lo = vr.xMax() - cr.xMax(), hi = vr.x - cr.x;  // allowed shifts (view space)
  if (cr.width <= vr.width) lo = hi = vr.x - cr.x;      // small content: left aligned
  minPos.x = pos.x + lo * s;
  maxPos.x = pos.x + hi * s;
  // Vertical: small content sticks to the top.
  float vlo = vr.yMax() - cr.yMax(), vhi = vr.y - cr.y;
  if (cr.height <= vr.height) vlo = vhi = vr.yMax() - cr.yMax();
  // With a view from -100 to 100 and content from -400 to 100, vlo is 0 and vhi is 300: the
  // content may rise by 300 until its bottom meets the view's.
  minPos.y = pos.y + vlo * s;
  maxPos.y = pos.y + vhi * s;
  return true;
}

void ScrollRect::MoveTo(Vec2 pos) {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  if (!c || !Bounds(lo, hi)) return;
  Vec2 next = c->anchoredPosition;
  // A disabled axis keeps its current value. The limits are ordered first because std::clamp
  // requires low <= high.
  if (horizontal) next.x = std::clamp(pos.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
  if (vertical) next.y = std::clamp(pos.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
  // Listeners hear nothing when clamping leaves the content in place, and otherwise run after the
  // new position is stored.
  if (next != c->anchoredPosition) {
    c->anchoredPosition = next;
    onValueChanged.Invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
  }
}

float ScrollRect::verticalNormalizedPosition() const {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  // With nothing to scroll the list counts as being at its top; the horizontal counterpart returns
  // 0, the left end.
  if (!c || !Bounds(lo, hi) || std::fabs(hi.y - lo.y) < 1e-4f) return 1;
  // lo.y: content top at the view top (top of the list); hi.y: bottom at the view bottom.
  return Clamp01(1 - (c->anchoredPosition.y - lo.y) / (hi.y - lo.y));
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  if (!c || !Bounds(lo, hi)) return;
  // MoveTo skips a disabled axis, so the flag is raised for this call to let code scroll where the
  // user cannot.
  bool saved = vertical;
  vertical = true;
  // For a range of 300, v = 0.25 lands 225 above lo.y.
  MoveTo({c->anchoredPosition.x, lo.y + (1 - Clamp01(v)) * (hi.y - lo.y)});
  vertical = saved;
}

float ScrollRect::horizontalNormalizedPosition() const {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  if (!c || !Bounds(lo, hi) || std::fabs(hi.x - lo.x) < 1e-4f) return 0;
  // Runs opposite to the vertical case in position: hi.x shows the left end (0) and lo.x the right
  // end (1).
  return Clamp01((hi.x - c->anchoredPosition.x) / (hi.x - lo.x));
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  if (!c || !Bounds(lo, hi)) return;
  bool saved = horizontal;
  horizontal = true;
  MoveTo({hi.x - Clamp01(v) * (hi.x - lo.x), c->anchoredPosition.y});
  horizontal = saved;
}

Vec2 ScrollRect::PointerLocal(Vec2 screen) const {
  RectTransform* c = content.get();
  Transform* parent = c ? c->transform().parent() : nullptr;
  if (!parent) return screen;
  UiSystem::Geom pg = UiSystem::Of(world()).GeometryOf(parent->gameObject());
  // Measured in the parent's space, which has the units of anchoredPosition and does not move
  // along with the content.
  return pg.toScreen.Inverse().Apply(screen);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  if (!content || e.button != PointerButton::Left) return;
  dragging_ = true;
  velocity_ = Vec2(0);
  // From where the finger went down, so the content stays under it.
  dragStartPointer_ = PointerLocal(e.pressPosition);
  dragStartContent_ = content->anchoredPosition;
  // Restarts the velocity measurement, so that movement before the drag is not counted.
  prevPos_ = dragStartContent_;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vec2 d = PointerLocal(e.position) - dragStartPointer_;
  // Computed from the drag's start rather than step by step, so overshooting an end does not build
  // up an offset.
  MoveTo(dragStartContent_ + d);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::KeepInBounds() {
  // Moving to the current position just applies the clamp, for when the content or view has
  // changed size.
  if (!dragging_ && content) MoveTo(content->anchoredPosition);
}

void ScrollRect::OnScroll(const PointerEventData& e) {
  RectTransform* c = content.get();
  if (!c) return;
  velocity_ = Vec2(0);
  Vec2 pos = c->anchoredPosition;
  // Wheel away from the user moves the list back towards its top.
  if (vertical) pos.y -= e.scrollDelta * scrollSensitivity;
  else if (horizontal) pos.x += e.scrollDelta * scrollSensitivity;
  MoveTo(pos);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  // Unscaled time keeps scrolling independent of the game's time scale.
  float dt = world().time().unscaledDeltaTime;
  if (dt <= 0) return;
  if (dragging_) {
    if (inertia) {
      Vec2 v = (c->anchoredPosition - prevPos_) / dt;
      // Blends in new samples to smooth jitter: a frame of 0.02 s has weight 0.2, and from 0.1 s
      // on the sample replaces the old velocity.
      velocity_ = glm::mix(velocity_, v, std::min(1.0f, dt * 10));
    }
  } else if (inertia && glm::length(velocity_) > 1) {
    // The power makes the slowdown independent of frame rate: two half steps multiply to the same
    // factor as one full step.
    velocity_ *= std::pow(decelerationRate, dt);
    Vec2 before = c->anchoredPosition;
    MoveTo(before + velocity_ * dt);
    if (c->anchoredPosition == before) velocity_ = Vec2(0);  // hit an end
  } else {
    velocity_ = Vec2(0);
  }
  prevPos_ = c->anchoredPosition;
}

}  // namespace sky
