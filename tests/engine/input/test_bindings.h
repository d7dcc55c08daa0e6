#pragma once
// The small binding table the engine's input tests read (the engine itself
// names no axis or button): two movement axes, one button and a right-stick look.
#include <utility>

#include "engine/input/input_bindings.h"

namespace sky::testing {

inline constexpr Vec2 kTestLookSpeed{9.0f, 6.0f};

inline InputBindings TestBindings() {
  InputBindings b;
  b.axes.push_back({"Horizontal",
                    {{Key::A, Key::D}, {Key::LeftArrow, Key::RightArrow}},
                    PadStickAxis::LeftX,
                    {{PadButton::DPadLeft, PadButton::DPadRight}}});
  b.axes.push_back({"Vertical",
                    {{Key::S, Key::W}, {Key::DownArrow, Key::UpArrow}},
                    PadStickAxis::LeftY,
                    {{PadButton::DPadDown, PadButton::DPadUp}}});
  b.buttons.push_back({"Jump", {Key::Space}, {PadButton::South}});
  b.look = {PadStick::Right, kTestLookSpeed, true};
  return b;
}

// Puts another table in force for one test and the previous one back after.
class ScopedBindings {
 public:
  explicit ScopedBindings(InputBindings b) : saved_(InputBindings::Current()) { InputBindings::Set(std::move(b)); }
  ~ScopedBindings() { InputBindings::Set(std::move(saved_)); }
  ScopedBindings(const ScopedBindings&) = delete;
  ScopedBindings& operator=(const ScopedBindings&) = delete;

 private:
  InputBindings saved_;
};

}  // namespace sky::testing
