#pragma once
// Where the game keeps its save: the persistent data folder.
#include <string>
#include <string_view>

namespace game {

// $XDG_DATA_HOME/skyhop when XDG_DATA_HOME is absolute, else
// $HOME/.local/share/skyhop, unless overridden (the --data-dir flag, tests).
std::string PersistentDataFolder();
// An empty folder goes back to the default.
void SetPersistentDataFolder(std::string folder);
// folder + '/' + name.
std::string CombinePath(std::string_view folder, std::string_view name);

}  // namespace game
