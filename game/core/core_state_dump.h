#pragma once
// The core gameplay's part of the state dump: "player", "game" and "camera".
namespace sky {
class StateDump;
}
namespace game {
// Registers the three providers (harmless to call again).
void RegisterCoreStateDump(sky::StateDump& dump);
}  // namespace game
