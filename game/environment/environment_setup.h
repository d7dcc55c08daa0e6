#pragma once
// The environment in the city, from the city data's "environment" section:
// - sky zones over the city's zone markers (Zones/<name>), each with its sky
//   ("skies": top, horizon and bottom colours) and exposure range by height;
// - the backdrop (the camera's clear colour, which is also the fog's)
//   blending from the day colour at the plaza towards deep blue at the top of
//   the tallest tower;
// - the version label in the HUD's bottom left corner;
// - the roof signs turned to face the camera;
// - in development builds, the creative-mode keys (creative_mode.h).
// State-dump key "sky".
#include "game/core/city_extension.h"

namespace sky {
class StateDump;
}

namespace game {

void AddEnvironment(CityOptions& options);

// "sky": the zone in force, the sky's exposure, the backdrop colour.
void RegisterSkyStateDump(sky::StateDump& dump);

}  // namespace game
