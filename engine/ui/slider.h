#pragma once
// A slider: a value between two ends, set by dragging or from code.
#include "engine/core/event.h"
#include "engine/ui/interaction.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/image.h"

namespace sky {

class Slider : public UiBehaviour {
 public:
  Slider() : UiBehaviour(Kind::Slider) {}
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  Event<float> onValueChanged;
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // anchored at the value; its parent is the slide area
  ColorTints colors;
  Ref<Image> targetGraphic;

  float value() const { return Clamped(value_); }
  // Clamps (and rounds with wholeNumbers); listeners hear about a change.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Clamp01(t)); }
  // Moves the fill and the handle to the value (done every layout pass too).
  void UpdateVisuals();

  void OnEnable() override { UpdateVisuals(); }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void FromPointer(Vec2 screen);
  float value_ = 0;
  Transient<bool> dragging_;
};

}  // namespace sky
