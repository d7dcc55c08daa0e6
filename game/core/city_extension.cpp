/*
 * Finds a subsystem's section by name; a missing or non-object section yields one shared, static
 * empty object.
 */
#include "game/core/city_extension.h"

namespace game {

const CityBuild::Json& CityBuild::Section(const std::string& name) const {
  static const Json kEmpty = Json::object();
  if (!sections_.is_object()) return kEmpty;
  auto it = sections_.find(name);
  return it == sections_.end() || !it->is_object() ? kEmpty : *it;
}

}  // namespace game
