#pragma once
// An offer that takes over the screen (a shop, a question, the wheel...)
// hides the HUD and switches the player's controls off; on every way out it
// shows the HUD again, switches the controls on and resets the joystick and
// the camera, so nothing the player held while the offer was up carries on.
//
//   kit::OfferScreen::Take(world(), hudCanvas);     // opening
//   kit::OfferScreen::Release(world(), hudCanvas);  // closing, whatever the answer
//
// `hud` is the HUD canvas to hide; null: the object tagged "GameCanvas". Both
// return false (and do what they can) when the HUD or the input manager is
// absent; the caller logs what its own rules say for that case.
#include "engine/core/world.h"

namespace game::kit {

class OfferScreen {
 public:
  static bool Take(sky::World& world, sky::GameObject* hud = nullptr);
  static bool Release(sky::World& world, sky::GameObject* hud = nullptr);
  // The controls alone, for screens that handle the HUD themselves: off (or
  // on) and the joystick and camera reset either way; skipped without an input manager.
  static void ControlsOff();
  static void ControlsOn();
};

}  // namespace game::kit
