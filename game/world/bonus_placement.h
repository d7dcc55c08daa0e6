#pragma once
// The placement rules the two bonus spawners share.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

namespace game::detail {

// A uniform point over a uniformly chosen plane's collider bounds (x drawn
// first, then z), at the plane's own height + offset. A plane without a
// collider logs "<owner>: Плоскость <name> не содержит Collider." and gives
// its origin raised by the offset; an unset plane entry is logged and gives
// nothing.
std::optional<sky::Vec3> RandomPointOnPlanes(sky::RandomStream& rng, const std::vector<sky::Ref<sky::GameObject>>& planes,
                                             float offset, std::string_view owner);

// No active object tagged `tag` lies closer than `minDistance` (3D).
bool FarFromTagged(const sky::World& world, std::string_view tag, const sky::Vec3& p, float minDistance);

int CountActiveTagged(const sky::World& world, std::string_view tag);

}  // namespace game::detail
