#pragma once
// Names and small helpers shared by the InputSystem's source files (not part of
// the engine's interface).
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "engine/core/pointer.h"

namespace sky::input_detail {

// The axes every table has; the game's own come from InputBindings.
constexpr std::string_view kMouseAxes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
enum MouseAxisId { kMouseX, kMouseY, kScroll };

inline int MouseAxisIndex(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kMouseAxes)); ++i)
    if (kMouseAxes[i] == name) return i;
  return -1;
}

// The value with the largest magnitude (the first on a tie).
inline float Strongest(std::initializer_list<float> vs) {
  float best = 0;
  for (float v : vs)
    if (std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

}  // namespace sky::input_detail
