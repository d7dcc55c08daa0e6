#pragma once
// The player's blocky character: capsule mover, movement, restore, animation,
// sounds, an outfit parts hierarchy (Characters/Parts/<Category>/<Item>, built
// from the wardrobe by game/shop/character_model.h), an empty "Pets" child, a
// camera target at head height and ground-check points.
#include "engine/core/world.h"

namespace game {

struct CharacterParts {
  sky::GameObject* root = nullptr;
  sky::GameObject* model = nullptr;  // "Characters"
  sky::GameObject* parts = nullptr;  // "Characters/Parts"
  sky::GameObject* pets = nullptr;
  sky::GameObject* cameraTarget = nullptr;
  sky::GameObject* groundCheck1 = nullptr;
  sky::GameObject* groundCheck2 = nullptr;
};

// The complete player character at a position, facing `yaw` degrees.
CharacterParts BuildPlayerCharacter(sky::World& world, const sky::Vec3& position, float yaw);

}  // namespace game
