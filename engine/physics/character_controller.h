#pragma once
// STAND-IN (gamecore branch only)
#include "engine/physics/colliders.h"
namespace sky {
enum CollisionFlags : std::uint32_t { CollisionNone = 0, CollisionSides = 1, CollisionAbove = 2, CollisionBelow = 4 };
class CharacterController : public Collider {
 public:
  CharacterController() { center = Vec3(0, 1, 0); }
  float height = 2, radius = 0.5f, skinWidth = 0.08f, stepOffset = 0.3f, slopeLimit = 45;
  CollisionFlags Move(const Vec3& motion);
  bool isGrounded() const { return (flags_ & CollisionBelow) != 0; }
  Vec3 velocity() const { return velocity_; }
  CollisionFlags collisionFlags() const { return flags_; }
 protected:
  Vec3 localSize() const override { return Vec3(radius * 2, height, radius * 2); }
 private:
  CollisionFlags flags_ = CollisionNone;
  Vec3 velocity_{0};
};
}  // namespace sky
