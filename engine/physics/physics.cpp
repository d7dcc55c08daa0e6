/*
 * Forwards the static queries to the PhysicsWorld of the current World and returns an empty result
 * when there is none. The simpler overloads funnel into the fuller ones, so a sphere check runs as
 * a capsule check. The two bounds getters work on a GameObject's components instead and need no
 * current world.
 */
#include "engine/physics/physics.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"

namespace sky {

namespace {
PhysicsWorld* Current() {
  World* w = World::Current();
  return w ? &w->System<PhysicsWorld>() : nullptr;
}
}  // namespace

// A default or missed hit has no collider, so both accessors return null for it.
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers q) {
  PhysicsWorld* pw = Current();
  return pw && pw->Raycast(origin, direction, hit, maxDistance, mask, q);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, QueryTriggers q) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, mask, q);
}

bool Physics::CheckCapsule(const Vec3& p0, const Vec3& p1, float radius, LayerMask mask, QueryTriggers q) {
  PhysicsWorld* pw = Current();
  return pw && pw->CheckCapsule(p0, p1, radius, mask, q);
}

bool Physics::CheckSphere(const Vec3& c, float r, LayerMask mask, QueryTriggers q) {
  // Equal cap centres make a capsule of zero length, which is a sphere.
  return CheckCapsule(c, c, r, mask, q);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& c, float r, LayerMask mask, QueryTriggers q) {
  PhysicsWorld* pw = Current();
  return pw ? pw->OverlapSphere(c, r, mask, q) : std::vector<Collider*>{};
}

bool Physics::GetRendererBounds(const GameObject& go, Bounds& out) {
  for (auto& c : go.components()) {
    // Collider is a BoundsSource as well, so it has to be skipped here.
    if (c->destroyRequested() || dynamic_cast<Collider*>(c.get())) continue;
    // The first match decides: if its WorldBounds returns false, later components are not tried.
    if (auto* src = dynamic_cast<BoundsSource*>(c.get())) return src->WorldBounds(out);
  }
  return false;
}

bool Physics::GetColliderBounds(const GameObject& go, Bounds& out) {
  // A disabled collider returns false from WorldBounds and so does not count as a match.
  return go.AnyComponent<Collider>([&out](const Collider& c) { return c.WorldBounds(out); });
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* pw = Current()) pw->SyncTransforms();
}

}  // namespace sky
