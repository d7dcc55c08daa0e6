#pragma once
// The save file's managers in the city: GameSaveManager (it survives reloads),
// GameRestartManager and GameAutoSave.
#include "game/core/city_extension.h"

namespace game {

// Adds the save, autosave and restart managers to every build of the city.
// In the link phase, when no subsystem built a character choice (a
// StartShopBase, inactive ones included), a stand-in takes its place: on a
// first launch it keeps the default character, switches autosave on and
// writes the first save file, so a new player's progress is kept from the start.
void AddSaveSystem(CityOptions& options);

}  // namespace game
