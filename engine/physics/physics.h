#pragma once
// STAND-IN (gamecore branch only)
#include <vector>
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
namespace sky {
struct RaycastHit {
  Vec3 point{0}, normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};
enum class QueryTriggers { Ignore, Collide };
class Physics {
 public:
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask = kAllLayers, QueryTriggers q = QueryTriggers::Ignore);
  static bool CheckCapsule(const Vec3& p0, const Vec3& p1, float radius, LayerMask mask,
                           QueryTriggers q = QueryTriggers::Ignore);
  static std::vector<Collider*> OverlapSphere(const Vec3& c, float r, LayerMask mask = kAllLayers,
                                              QueryTriggers q = QueryTriggers::Ignore);
  static bool GetRendererBounds(const GameObject& go, Bounds& out);
  static bool GetColliderBounds(const GameObject& go, Bounds& out);
};
}  // namespace sky
