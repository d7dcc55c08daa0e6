#pragma once
// The phone scheme's on-screen controls: joystick bottom left, jump button
// bottom right, a zoom slider on the right edge, and a touch-drag look area
// behind them covering the rest of the screen. The canvas follows the
// screen's shorter side, so the layout holds in portrait and landscape.
#include "engine/core/world.h"
#include "game/core/player_input_manager.h"

namespace game {

struct PhoneControls {
  sky::GameObject* canvas = nullptr;
  sky::Joystick* joystick = nullptr;
  sky::Button* jumpButton = nullptr;
  sky::Slider* zoomSlider = nullptr;
  TouchField* touchField = nullptr;
};

PhoneControls BuildPhoneControls(sky::World& world);

}  // namespace game
