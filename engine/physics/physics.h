#pragma once
// Static collision queries on World::Current()'s collision world. With no
// current world they find nothing.
//
// Ray casts ignore colliders that contain the ray's origin (a bot casting from
// inside its own capsule does not hit itself). kAllLayers as a ray mask means
// kDefaultRaycastLayers: the "Ignore Raycast" layer is left out unless named.
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/layers.h"

namespace sky {

class Collider;
class GameObject;
class Transform;

struct RaycastHit {
  Vec3 point{0}, normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject() const;
  Transform* transform() const;
};

enum class QueryTriggers { Ignore, Collide };

class Physics {
 public:
  // Nearest hit along the ray within maxDistance (direction need not be unit length).
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask = kAllLayers, QueryTriggers q = QueryTriggers::Ignore);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask = kAllLayers,
                      QueryTriggers q = QueryTriggers::Ignore);
  // Does a capsule from p0 to p1 (cap centres) with the radius overlap anything in the mask?
  static bool CheckCapsule(const Vec3& p0, const Vec3& p1, float radius, LayerMask mask,
                           QueryTriggers q = QueryTriggers::Ignore);
  static bool CheckSphere(const Vec3& c, float r, LayerMask mask = kAllLayers, QueryTriggers q = QueryTriggers::Ignore);
  // Every collider overlapping the sphere, each once.
  static std::vector<Collider*> OverlapSphere(const Vec3& c, float r, LayerMask mask = kAllLayers,
                                              QueryTriggers q = QueryTriggers::Ignore);
  // World bounds of the object's first renderer (any BoundsSource that is not a
  // collider) / of its first enabled collider. False when it has none.
  static bool GetRendererBounds(const GameObject& go, Bounds& out);
  static bool GetColliderBounds(const GameObject& go, Bounds& out);
  // Pushes every moved collider into the collision world now (normally done
  // once at the start of each frame).
  static void SyncTransforms();
};

}  // namespace sky
