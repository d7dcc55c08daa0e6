#pragma once
// The game's controls: the named axes and buttons its scripts and components
// read, and the gamepad's look stick. The app installs them at startup
// (InstallInputBindings) before any world or input script reads a name.
//   "Horizontal"  A/D, Left/Right arrows, left stick x, d-pad   (-1 … 1, right positive)
//   "Vertical"    W/S, Up/Down arrows, left stick y, d-pad      (-1 … 1, forward positive)
//   "Jump"        Space, gamepad south button (A / Cross)
//   right stick   "Mouse X"/"Mouse Y" at 9 / 6 units a second at full tilt; while tilted it
//                 holds the right mouse button, as the desktop look turns only while it is held
#include <string_view>

#include "engine/input/input_bindings.h"

namespace game {

inline constexpr std::string_view kHorizontalAxis = "Horizontal";
inline constexpr std::string_view kVerticalAxis = "Vertical";
inline constexpr std::string_view kJumpButton = "Jump";

sky::InputBindings GameInputBindings();
// Makes GameInputBindings() the process's table.
void InstallInputBindings();

}  // namespace game
