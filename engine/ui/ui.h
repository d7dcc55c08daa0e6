#pragma once
// STAND-IN (gamecore branch only)
#include <string>
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
namespace sky {
struct Rect { float x = 0, y = 0, width = 0, height = 0; };
class RectTransform : public Component { public: Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0}, sizeDelta{100}; float localRotationZ = 0; };
class Canvas : public Component { public: int sortingOrder = 0; enum class Mode { ScreenSpace, WorldSpace } renderMode = Mode::ScreenSpace; Vec2 referenceResolution{1920, 1080}; float matchWidthOrHeight = 0.5f; };
class Image : public Component { public: Color color; float fillAmount = 1; bool raycastTarget = true; };
class Label : public Component { public: void SetText(std::string t) { text_ = std::move(t); } const std::string& text() const { return text_; } float fontSize = 36; Color color; private: std::string text_; };
class Button : public Component { public: Event<> onClick; bool interactable = true; };
class Slider : public Component {
 public:
  float minValue = 0, maxValue = 1; bool wholeNumbers = false; Event<float> onValueChanged;
  float value() const { return value_; }
  void SetValue(float v) { v = std::clamp(v, minValue, maxValue); if (v == value_) return; value_ = v; onValueChanged.Invoke(v); }
  void SetValueWithoutNotify(float v) { value_ = std::clamp(v, minValue, maxValue); }
 private: float value_ = 0;
};
class Joystick : public Component {
 public:
  float Horizontal() const { return input.x; } float Vertical() const { return input.y; } float handleRange = 1;
  void OnPointerUp(const PointerEventData&) override { input = Vec2(0); }
  Vec2 input{0};
};
}  // namespace sky
