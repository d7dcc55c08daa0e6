#pragma once
// The whole metres the HUD shows for a world height (the altimeter and the
// label above the character): rounded up (12.2 shows 13), but a character
// standing on a surface at height h shows h. The capsule rests a hair above
// what it stands on (CharacterController::kContactGap), which rounding up
// would turn into one metre more; heights up to one and a half times that
// gap above a whole metre count as standing on it.
#include "engine/core/format.h"
#include "engine/physics/character_controller.h"

namespace game {

inline constexpr float kStandingTolerance = 1.5f * sky::CharacterController::kContactGap;

inline int ShownMetres(float worldHeight) { return sky::CeilToInt(worldHeight - kStandingTolerance); }

}  // namespace game
