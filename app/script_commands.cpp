/*
 * Carries out two script commands on the running game, reaching the player and the camera through
 * their global instances. Each returns false after logging an error when its target does not
 * exist, and true once the change is made.
 */
#include "app/script_commands.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "game/core/camera_controller.h"
#include "game/core/game_manager.h"
#include "game/core/player_controller.h"

namespace skyhop {

bool TeleportPlayer(sky::Vec3 at) {
  game::GameManager* gm = game::GameManager::Instance();
  game::PlayerController* pc = gm ? gm->playerController.get() : nullptr;
  if (!pc) {
    sky::Log::Error("Input script: teleport: there is no player character");
    return false;
  }
  sky::CharacterController* mover = pc->controller.get();
  // A player without a mover is still moved; only the switching off and on is skipped.
  if (mover) mover->SetEnabled(false);
  pc->transform().SetPosition(at);
  if (mover) mover->SetEnabled(true);
  pc->velocity = sky::Vec3(0);
  return true;
}

bool PointCamera(float yaw, float pitch, float distance) {
  game::CameraController* cam = game::CameraController::Instance();
  if (!cam) {
    sky::Log::Error("Input script: look: there is no orbit camera");
    return false;
  }
  cam->SetRotation(yaw, pitch);
  // Both distances get the same clamped value, so no gap is left between the current distance and
  // the desired one.
  cam->desiredDistance = cam->currentDistance = std::clamp(distance, cam->minDistance, cam->maxDistance);
  return true;
}

}  // namespace skyhop
