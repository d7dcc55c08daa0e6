#pragma once

// Shared by the tween sources only: the time tolerance and the callback rule.

#include "engine/core/tween.h"

namespace sky::detail {

// Frame steps are floats: a position within this of a loop's end counts as
// there, so a 0.7 s timeline ends on frame 42 at 1/60 s whatever the rounding.
inline constexpr double kTimeEpsilon = 1e-5;

// Every callback runs through a copy: the callback may replace itself, or end
// its own tween and so release the original.
template <class F>
void Call(const F& f) {
  if (f) {
    F copy = f;
    copy();
  }
}

inline bool Gone(const TweenCore& c) { return c.killed || !c.Linked(); }

}  // namespace sky::detail
