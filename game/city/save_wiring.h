#pragma once
// Wires the save file's managers into the city.
#include "game/city/city_scene.h"

namespace game {

// Adds the save, autosave and restart managers to every build of the city
// (call last: they point at what the other subsystems built). Until the
// character choice exists, a first launch takes the default character at
// once: autosave goes on and the first save file is written, so a new
// player's progress is kept from the start.
void AddSaveSystem(CityOptions& options);

}  // namespace game
