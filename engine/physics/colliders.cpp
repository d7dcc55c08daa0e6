/*
 * Computes world bounds for box, sphere, capsule and mesh shapes and ties a collider's life cycle
 * to the physics world. Enabling a collider adds it there, while disabling or destroying it
 * removes it. A shape edit raises a version number and notifies the world if it holds the
 * collider. Bounds are worked out from the transform at each call, so they do not wait for the
 * next sync.
 */
#include "engine/physics/colliders.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace sky {

namespace {

// Bounds of a box with half extents `half` rotated by `rot` around `c`.
Bounds OrientedBox(const Vec3& c, const Quat& rot, const Vec3& half) {
  // Summing the absolute rotated axes gives the tightest axis-aligned fit: half extents (1, 1, 1)
  // turned 45 degrees about Y give about (1.41, 1, 1.41).
  glm::mat3 m = glm::mat3_cast(rot);
  Vec3 e(0);
  for (int col = 0; col < 3; ++col) e += glm::abs(m[col]) * half[col];
  return {c, e};
}
}  // namespace

// body_ and shapeVersion_ are left at their defaults, so a copy starts unregistered and gets a
// body of its own.
Collider::Collider(const Collider& o) : Component(o), BoundsSource(o), isTrigger(o.isTrigger), center(o.center) {}

Collider::~Collider() = default;

Bounds Collider::bounds() const {
  Bounds b;
  if (!WorldBounds(b)) return {};
  return b;
}

bool Collider::WorldBounds(Bounds& out) const {
  if (!isActiveAndEnabled()) return false;
  out = ComputeBounds();
  return true;
}

void Collider::MarkShapeChanged() {
  // The version counts up even without a body; it is part of the shape key, so a later comparison
  // sees the edit.
  ++shapeVersion_;
  if (!body_) return;
  if (auto* pw = world().FindSystem<PhysicsWorld>()) pw->ShapeChanged(*this);
}

void Collider::OnEnable() { world().System<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
  if (auto* pw = world().FindSystem<PhysicsWorld>()) pw->Remove(*this);
}

void Collider::OnDestroy(bool sceneUnloading) {
  if (auto* pw = world().FindSystem<PhysicsWorld>()) {
    pw->Remove(*this);
    pw->Forget(*this, !sceneUnloading);
  }
}

Bounds BoxCollider::ComputeBounds() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Quat r = t.rotation();
  return OrientedBox(t.position() + r * (center * s), r, glm::abs(size * s) * 0.5f);
}

Bounds SphereCollider::ComputeBounds() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  float r = std::fabs(radius) * MaxAbs(s);
  return {t.position() + t.rotation() * (center * s), Vec3(r)};
}

Bounds CapsuleCollider::ComputeBounds() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Quat rot = t.rotation();
  int axis = std::clamp(direction, 0, 2);
  float along = std::fabs(s[axis]);
  float cross = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
  float r = std::fabs(radius) * cross;
  // The height includes both caps, so a height of 2 and radius of 0.5 leave a half segment of 0.5.
  // The floor at zero turns a too short capsule into a sphere.
  float halfSeg = std::max(0.0f, std::fabs(height) * along * 0.5f - r);
  Vec3 a(0);
  a[axis] = 1;
  Vec3 w = rot * a;
  return {t.position() + rot * (center * s), glm::abs(w) * halfSeg + Vec3(r)};
}

Bounds MeshCollider::ComputeBounds() const {
  const Transform& t = transform();
  // Without vertices, lo and hi would keep their inverted start values and give negative extents.
  if (vertices.empty()) return {t.position(), Vec3(0)};
  Vec3 s = t.lossyScale();
  Quat rot = t.rotation();
  Vec3 origin = t.position() + rot * (center * s);
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Vec3& v : vertices) {
    Vec3 w = origin + rot * (v * s);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace sky
