#pragma once
// A scroll view.
#include "engine/core/event.h"
#include "engine/ui/interaction.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"

namespace sky {

// A vertical (and optionally horizontal) scroll view: content clipped to the
// viewport, moved by dragging and the wheel, kept inside the viewport.
class ScrollRect : public UiBehaviour {
 public:
  ScrollRect() : UiBehaviour(Kind::ScrollRect) {}
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // default: this object's RectTransform
  bool vertical = true;
  bool horizontal = false;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 60;     // canvas units per wheel notch
  Event<Vec2> onValueChanged;

  // 1: top (first rows), 0: bottom.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v);
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = Vec2(0); }
  RectTransform* viewRect() const;
  // Content that shrank or a view that grew: back in range (each layout pass).
  void KeepInBounds();

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;
  void LateUpdate() override;

 private:
  // Content offset range in canvas units (content's anchoredPosition).
  bool Bounds(Vec2& minPos, Vec2& maxPos) const;
  void MoveTo(Vec2 pos);
  Vec2 PointerLocal(Vec2 screen) const;
  Transient<bool> dragging_;
  Vec2 dragStartPointer_{0}, dragStartContent_{0};
  Vec2 velocity_{0};
  Vec2 prevPos_{0};
};

}  // namespace sky
