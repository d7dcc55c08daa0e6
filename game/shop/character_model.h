#pragma once
// The one builder of a character's visual body, shared by the player, the
// bots, the outfit shop's preview model and the start shop's display models:
//
//   <parent>/Characters              the model root (the animator's `model`)
//            Characters/Parts        the parts parent (the outfit model's)
//            Characters/Parts/<Category>/<Item>/<Block>
//
// Every category and item of the wardrobe becomes an object, in the
// wardrobe's order; items marked worn start active, the others inactive.
// Each block is a lit mesh with a BodyPiece on its bone, placed in the
// neutral pose (a model without an animator stands upright). The objects in
// between keep identity transforms, so a piece's local pose is its pose in
// model space (what CharacterAnimator expects).
#include "engine/core/world.h"
#include "engine/physics/layers.h"
#include "game/core/game_layers.h"
#include "game/shop/wardrobe.h"

namespace game {

struct CharacterModel {
  sky::GameObject* model = nullptr;  // "Characters"
  sky::GameObject* parts = nullptr;  // "Characters/Parts"
};

// Builds the body under `parent`; every block gets `layer`.
CharacterModel BuildCharacterModel(sky::World& world, sky::GameObject& parent,
                                   const Wardrobe& wardrobe = ShippedWardrobe(),
                                   int layer = game::Layers::Player);

}  // namespace game
