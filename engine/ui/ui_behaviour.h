#pragma once
// The base of the UI module's components, and state a copy does not inherit.
#include <cstdint>

#include "engine/core/component.h"

namespace sky {

class UiSystem;

// Run-time state that a copy made from a template does not inherit (a copy
// of a pressed button is not pressed, a copy of a focused field not focused).
template <class T>
struct Transient {
  T value{};
  Transient() = default;
  Transient(const T& v) : value(v) {}
  Transient(const Transient&) {}
  Transient& operator=(const Transient&) { return *this; }
  Transient& operator=(const T& v) {
    value = v;
    return *this;
  }
  operator T() const { return value; }
};

// Base of every component of this module; lets the UI system tell its own
// components apart quickly while walking a canvas.
class UiBehaviour : public Component {
 public:
  enum class Kind : std::uint8_t {
    RectTransform, Canvas, CanvasGroup, RectMask, Image, Label, LayoutElement, LayoutGroup, SizeFitter,
    // Below: components that take pointer events.
    Button, Slider, InputField, ScrollRect, Joystick, EventRelay,
  };
  explicit UiBehaviour(Kind k) : kind_(k) {}
  Kind uiKind() const { return kind_; }
  // Visual and layout components never take pointer events themselves.
  bool passive() const { return kind_ < Kind::Button; }

 private:
  Kind kind_;
};

}  // namespace sky
