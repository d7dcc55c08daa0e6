#pragma once
// The core gameplay in the city. Its objects — the character, the camera rig,
// GameManager, the input manager and the phone controls — are the city's own
// stage (game/city/city_scene.h), built before any extension; this adds the
// core's state-dump keys "player", "game" and "camera".
#include "game/core/city_extension.h"

namespace game {

void AddCore(CityOptions& options);

}  // namespace game
