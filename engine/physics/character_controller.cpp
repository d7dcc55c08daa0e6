#include "engine/physics/character_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace sky {

CollisionFlags CharacterController::Move(const Vec3& motion) {
  if (!isActiveAndEnabled() || !body_) return CollisionNone;
  auto* pw = world().FindSystem<PhysicsWorld>();
  if (!pw) return CollisionNone;
  return pw->MoveCharacter(*this, motion);
}

Bounds CharacterController::ComputeBounds() const {
  float r = std::max(0.0f, radius);
  return {transform().position() + center, Vec3(r, std::max(r, height * 0.5f), r)};
}

Vec3 CharacterController::bottomSphere() const {
  float r = std::max(0.0f, radius);
  return transform().position() + center - kUp * std::max(0.0f, height * 0.5f - r);
}

Vec3 CharacterController::topSphere() const {
  float r = std::max(0.0f, radius);
  return transform().position() + center + kUp * std::max(0.0f, height * 0.5f - r);
}

}  // namespace sky
