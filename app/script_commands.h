#pragma once
// The input script's lines that reach into the game rather than the input:
// `teleport X Y Z` puts the player's character there the way the game's own
// teleports do (the mover off, the position, the mover on; the fall speed
// cleared), and `look YAW PITCH DISTANCE` turns the orbit camera at once
// (yaw and pitch in degrees, the camera's place around the character as the
// camera controller keeps them; the distance within the controller's limits).
// For pictures and checks of places far from the spawn (docs/harness.md).
// Without a character or a camera they log an error and do nothing.
#include "engine/core/math.h"

namespace skyhop {

bool TeleportPlayer(sky::Vec3 at);
bool PointCamera(float yaw, float pitch, float distance);

}  // namespace skyhop
