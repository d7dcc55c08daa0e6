/*
 * Stores a fixed name for each layer constant, so repeating the call changes nothing; a new
 * constant needs its own line here.
 */
#include "game/core/game_layers.h"

#include "engine/physics/layers.h"

namespace game::Layers {

void RegisterNames() {
  sky::Layers::SetName(Ground, "Ground");
  sky::Layers::SetName(Player, "Player");
  sky::Layers::SetName(Bot, "Bot");
  sky::Layers::SetName(Obstacle, "Obstacle");
  sky::Layers::SetName(Trigger, "Trigger");
  sky::Layers::SetName(Prop, "Prop");
  sky::Layers::SetName(CameraBlock, "CameraBlock");
}

}  // namespace game::Layers
