#pragma once
// The advertisement service's part of the state dump, under the key "ads":
// initialised, pending kind, ready per kind, showing (and a few extras).
#include <nlohmann/json.hpp>

namespace sky {
class StateDump;
class World;
}

namespace game {

nlohmann::ordered_json AdsState(sky::World& world);
// Registers the provider (harmless to call again).
void RegisterAdsStateDump(sky::StateDump& dump);

}  // namespace game
