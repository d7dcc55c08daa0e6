#pragma once
// The HUD's part of the state dump: "hud" (texts on screen, animation flags,
// panels shown, volumes, pause state and counts of effects played).
namespace sky {
class StateDump;
}
namespace game {
void RegisterHudStateDump(sky::StateDump& dump);  // harmless to call again
}  // namespace game
