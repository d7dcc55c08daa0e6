#pragma once
// ContactShadow: a round dark disc on whatever lies straight under the
// character while it is in the air, so a jump's landing spot reads at a glance
// (the sun's shadow falls at a slant and is lost against a busy façade).
//
// Every LateUpdate (after the character and the camera moved):
// - airborne (`controller->isGrounded` false) and ground within `maxDistance`
//   below `target` (a ray from 0.3 above its feet against `groundMask`,
//   triggers ignored): the disc lies on the hit point, `lift` above it, facing
//   up; its diameter shrinks from `size` at the feet to `farSize` at
//   `fadeHeight` units up and stays there;
// - on the ground, or nothing below: the disc's renderer is off.
// The disc is this object's own MeshRenderer (a flat transparent cylinder).
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "game/core/engine_api.h"

namespace game {

class PlayerController;

class ContactShadow : public sky::Component {
 public:
  sky::Ref<sky::Transform> target;
  sky::Ref<PlayerController> controller;
  sky::LayerMask groundMask = sky::kAllLayers;
  float maxDistance = 600;  // world units
  float size = 1.1f;        // diameter at the feet
  float farSize = 0.6f;     // diameter from fadeHeight up
  float fadeHeight = 25;
  float lift = 0.04f;

  // The shown state after the last LateUpdate.
  bool shown() const { return shown_; }
  float heightAbove() const { return heightAbove_; }

  void LateUpdate() override;

 private:
  bool shown_ = false;
  float heightAbove_ = 0;
};

// The disc object ("PlayerContactShadow", at the scene root) for `player`.
ContactShadow& BuildContactShadow(sky::World& world, sky::GameObject& player, sky::LayerMask groundMask);

}  // namespace game
