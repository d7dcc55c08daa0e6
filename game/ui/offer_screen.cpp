/*
 * Switches the HUD and the player's controls together for screens that take over. No state is kept
 * between calls: one Release shows the HUD again however many Take calls came before.
 */
#include "game/ui/offer_screen.h"

#include "game/core/player_input_manager.h"

namespace game::kit {
namespace {
sky::GameObject* HudOf(sky::World& world, sky::GameObject* hud) {
  return hud ? hud : world.FindWithTag("GameCanvas");
}
}  // namespace

bool OfferScreen::Take(sky::World& world, sky::GameObject* hud) {
  sky::GameObject* canvas = HudOf(world, hud);
  if (canvas) canvas->SetActive(false);
  auto* in = PlayerInputManager::Instance();
  if (in) in->DisablePlayerControls();
  // True only if both were found; with one missing, the other has still been switched.
  return canvas && in;
}

bool OfferScreen::Release(sky::World& world, sky::GameObject* hud) {
  sky::GameObject* canvas = HudOf(world, hud);
  if (canvas) canvas->SetActive(true);
  auto* in = PlayerInputManager::Instance();
  if (in) {
    // Controls come back on before the reset, the same order as in ControlsOn.
    in->EnablePlayerControls();
    in->ResetJoystickAndCamera();
  }
  return canvas && in;
}

void OfferScreen::ControlsOff() {
  if (auto* in = PlayerInputManager::Instance()) {
    in->DisablePlayerControls();
    in->ResetJoystickAndCamera();
  }
}

void OfferScreen::ControlsOn() {
  if (auto* in = PlayerInputManager::Instance()) {
    in->EnablePlayerControls();
    in->ResetJoystickAndCamera();
  }
}

}  // namespace game::kit
