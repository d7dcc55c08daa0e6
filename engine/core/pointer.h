#pragma once
#include "engine/core/math.h"

namespace sky {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// What a pointer event tells its receiver. Positions are window pixels with
// the origin at the bottom left (y grows upwards), as the UI layout uses them.
struct PointerEventData {
  int pointerId = 0;          // mouse: -1 (left), -2 (right), -3 (middle); touches: their id
  Vec2 position{0};
  Vec2 delta{0};
  Vec2 pressPosition{0};
  PointerButton button = PointerButton::Left;
  float scrollDelta = 0;      // wheel notches, positive away from the user
  bool dragging = false;
};

}  // namespace sky
