#pragma once
#include "engine/core/math.h"

namespace sky {

// Implemented by components that occupy space (renderers, colliders), so
// queries can read an object's world bounds without knowing the module.
class BoundsSource {
 public:
  virtual ~BoundsSource() = default;
  // World-space axis-aligned bounds; false when the component has none now.
  virtual bool WorldBounds(Bounds& out) const = 0;
};

}  // namespace sky
