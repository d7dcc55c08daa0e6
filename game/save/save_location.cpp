/*
 * Works out the save folder afresh on each call, so an override counts at once and clearing it
 * brings the environment lookup back.
 */
#include "game/save/save_location.h"

#include <cstdlib>

namespace game {
namespace {
std::string& Override() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string PersistentDataFolder() {
  if (!Override().empty()) return Override();
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return CombinePath(xdg, "skyhop");
  const char* home = std::getenv("HOME");
  return CombinePath(CombinePath(home && home[0] ? home : ".", ".local/share"), "skyhop");
}

void SetPersistentDataFolder(std::string folder) { Override() = std::move(folder); }

std::string CombinePath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // A folder already ending in '/' gets no second one: "/" and "a" give "/a".
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace game
