/*
 * Registers three providers that write the core singletons into the state dump as JSON. The
 * lambdas capture nothing and ask for the instance at each dump, so registration may come before
 * the character, the manager or the camera exists. When one is absent its key is still written,
 * with null as the value.
 */
#include "game/core/core_state_dump.h"

#include "engine/core/state_dump.h"
#include "game/core/camera_controller.h"
#include "game/core/game_manager.h"
#include "game/core/player_controller.h"

namespace game {

void RegisterCoreStateDump(sky::StateDump& dump) {
  using Json = sky::StateDump::Json;
  dump.Register("player", [](sky::World&, Json& out) {
    PlayerController* p = PlayerController::Instance();
    if (!p) {
      out["player"] = nullptr;
      return;
    }
    out["player"] = Json{{"position", sky::StateDump::Vec(p->transform().position())},
                         {"velocityY", p->VelocityY()},
                         {"grounded", p->IsGrounded()},
                         {"jumpCount", p->JumpCount()}};
  });
  dump.Register("game", [](sky::World&, Json& out) {
    GameManager* g = GameManager::Instance();
    if (!g) {
      out["game"] = nullptr;
      return;
    }
    // CurrentHeight() reads the character at the call, so it can be newer than the height the last
    // Update stored; the other entries are plain fields.
    out["game"] = Json{{"Wins", g->Wins},
                       {"JumpsLeft", g->JumpsLeft},
                       {"MaxJumpCount", g->MaxJumpCount},
                       {"MaxJumpHeight", g->MaxJumpHeight},
                       {"CurrentHeight", g->CurrentHeight()},
                       {"playerName", g->playerName}};
  });
  dump.Register("camera", [](sky::World&, Json& out) {
    CameraController* c = CameraController::Instance();
    if (!c) {
      out["camera"] = nullptr;
      return;
    }
    out["camera"] = Json{{"position", sky::StateDump::Vec(c->transform().position())},
                         {"yaw", c->currentYaw},
                         {"pitch", c->currentPitch},
                         {"distance", c->currentDistance},
                         {"climbView", c->climbWeight()}};
  });
}

}  // namespace game
