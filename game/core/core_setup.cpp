/*
 * Plugs the core in with a dump hook alone; build and link stay empty.
 */
#include "game/core/core_setup.h"

#include "game/core/core_state_dump.h"

namespace game {

void AddCore(CityOptions& options) { options.extensions.push_back({.name = "core", .dump = RegisterCoreStateDump}); }

}  // namespace game
