#pragma once
// Names and small helpers shared by the InputSystem's source files (not part of
// the engine's interface).
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/core/pointer.h"

namespace sky::input_detail {

constexpr std::string_view kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"};
enum AxisId { kHorizontal, kVertical, kMouseX, kMouseY, kScroll };
constexpr std::string_view kButtons[] = {"Jump"};

// The value with the largest magnitude (the first on a tie).
inline float Strongest(std::initializer_list<float> vs) {
  float best = 0;
  for (float v : vs)
    if (std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

}  // namespace sky::input_detail
