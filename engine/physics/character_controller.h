#pragma once
// The capsule mover: moves its object with collisions (sweep and slide) and
// never through solid colliders. It is itself a collider (a Y-up capsule that
// other movers bump into and trigger volumes detect) and never rotates.
//
//   height      total height, caps included (default 2)
//   radius      capsule radius (0.5)
//   center      capsule centre relative to the object's position ({0, 1, 0}: the
//               object's origin at the feet)
//   skinWidth   contact tolerance: surfaces within this distance of the end of a
//               move count as touched for the collision flags (0.08). The capsule
//               itself keeps a tiny fixed gap (kContactGap) to what it touches.
//   stepOffset  highest ledge it climbs while walking on the ground (0.3)
//   slopeLimit  steepest walkable slope in degrees (45); steeper surfaces are
//               walls: it slides along them but does not climb them
//
// Move(motion) works in up to four sweep-and-slide iterations per phase: the
// horizontal part first (with the step up), then the vertical part. A downward
// move stops on walkable ground instead of sliding down it. Several Move calls
// per frame are fine; triggers are checked after each one.
//
// isGrounded: the last Move touched ground below. velocity: the last Move's
// actual displacement divided by the frame's delta time (zero outside frames).
//
// SetEnabled(false): it neither collides nor moves (Move does nothing and
// returns CollisionNone), and a position written meanwhile sticks; the capsule
// is put back at the object's position when it is enabled again. Positions
// written while enabled are honoured too: each Move starts where the object is.
// Scale does not affect the capsule.
#include <cstdint>

#include "engine/physics/colliders.h"

namespace sky {

enum CollisionFlags : std::uint32_t { CollisionNone = 0, CollisionSides = 1, CollisionAbove = 2, CollisionBelow = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

class CharacterController : public Collider {
 public:
  static constexpr float kContactGap = 0.005f;

  CharacterController() { center = Vec3(0, 1, 0); }

  float height = 2, radius = 0.5f, skinWidth = 0.08f, stepOffset = 0.3f, slopeLimit = 45;

  CollisionFlags Move(const Vec3& motion);
  bool isGrounded() const { return grounded_; }
  Vec3 velocity() const { return velocity_; }
  CollisionFlags collisionFlags() const { return flags_; }

  Kind kind() const override { return Kind::Character; }
  Bounds ComputeBounds() const override;
  // World positions of the centres of the bottom and top cap spheres.
  Vec3 bottomSphere() const;
  Vec3 topSphere() const;

 private:
  friend class PhysicsWorld;
  bool grounded_ = false;
  Vec3 velocity_{0};
  CollisionFlags flags_ = CollisionNone;
};

}  // namespace sky
