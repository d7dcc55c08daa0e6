#pragma once
// The core gameplay's part of the state dump: "player", "game" and "camera".
namespace game {
// Registers the three providers (harmless to call again).
void RegisterCoreStateDump();
}  // namespace game
