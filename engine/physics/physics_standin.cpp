// STAND-IN (gamecore branch only): axis-aligned boxes, brute force.
#include "engine/physics/physics.h"
#include "engine/core/world.h"
#include <limits>
namespace sky {
namespace Layers {
// Names match exactly, and an unknown one gives -1. LayerToName holds the reverse table, so the
// two must change together.
int NameToLayer(std::string_view n) {
  if (n == "Default") return 0; if (n == "Ignore Raycast") return 2; if (n == "UI") return 5;
  if (n == "Ground") return 8; if (n == "Player") return 9; if (n == "Bot") return 10;
  if (n == "Obstacle") return 11; if (n == "Trigger") return 12; return -1;
}
std::string_view LayerToName(int l) {
  switch (l) { case 0: return "Default"; case 2: return "Ignore Raycast"; case 5: return "UI"; case 8: return "Ground";
    case 9: return "Player"; case 10: return "Bot"; case 11: return "Obstacle"; case 12: return "Trigger"; }
  return "";
}
}  // namespace Layers
// Unknown names add no bits. A mask made only of them is 0, which the queries below match with
// nothing.
LayerMask GetMask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0; for (auto n : names) { int l = Layers::NameToLayer(n); if (l >= 0) m |= MaskOf(l); } return m;
}
bool Collider::WorldBounds(Bounds& out) const {
  if (auto* mc = dynamic_cast<const MeshCollider*>(this)) {
    // No vertices means no bounds, and out is left untouched.
    if (mc->vertices.empty()) return false;
    // Starts inside out, so the first vertex sets both corners.
    Vec3 lo(1e30f), hi(-1e30f);
    for (auto& v : mc->vertices) { Vec3 w = transform().TransformPoint(v); lo = glm::min(lo, w); hi = glm::max(hi, w); }
    out.center = (lo + hi) * 0.5f; out.extents = (hi - lo) * 0.5f; return true;
  }
  // The absolute value keeps the extents positive under a mirrored scale.
  Vec3 s = glm::abs(transform().lossyScale());
  out.center = transform().TransformPoint(center);
  out.extents = localSize() * s * 0.5f;
  return true;
}
namespace {
// Shared filter of the queries and Move; without a current world the list is empty.
std::vector<Collider*> All(LayerMask mask, QueryTriggers q, const Collider* skip) {
  std::vector<Collider*> out;
  World* w = World::Current(); if (!w) return out;
  for (Collider* c : w->FindObjectsOfType<Collider>()) {
    if (c == skip || !c->isActiveAndEnabled()) continue;
    // Passing skip marks a call from Move, where movers do not block one another. Queries pass
    // null and do see them.
    if (dynamic_cast<CharacterController*>(c) && skip) continue;
    if (!(mask & MaskOf(c->gameObject().layer()))) continue;
    if (c->isTrigger && q == QueryTriggers::Ignore) continue;
    out.push_back(c);
  }
  return out;
}
float PointBoxDist(const Vec3& p, const Bounds& b) {
  // Components inside the box's span clamp to 0, so a point within it has distance 0.
  Vec3 d = glm::max(glm::abs(p - b.center) - b.extents, Vec3(0)); return glm::length(d);
}
}  // namespace
// Adds the whole motion, then pushes the box around the capsule out of each solid collider in
// turn. Later colliders see the position already corrected by earlier ones. When disabled, it
// moves unhindered and reports no contact.
CollisionFlags CharacterController::Move(const Vec3& motion) {
  float dt = World::Current() ? World::Current()->time().deltaTime : 0;
  Vec3 start = transform().position();
  Vec3 pos = start + motion;
  unsigned flags = 0;
  if (isActiveAndEnabled()) {
    Vec3 half(radius, height * 0.5f, radius);
    for (Collider* c : All(kAllLayers, QueryTriggers::Ignore, this)) {
      Bounds b = c->bounds();
      Vec3 me = pos + center;
      Vec3 pen = (b.extents + half) - glm::abs(me - b.center);
      // Boxes overlap only when all three depths are positive; merely touching faces give 0 and no
      // flag.
      if (pen.x <= 0 || pen.y <= 0 || pen.z <= 0) continue;
      // Leaves by the shallowest axis. A mover of half height 1 centred at 1.4, over a wide floor
      // box centred at 0 with half height 0.5, sinks 1.5 - 1.4 = 0.1, so it rises by 0.1 and gets
      // CollisionBelow.
      int axis = pen.x < pen.y ? (pen.x < pen.z ? 0 : 2) : (pen.y < pen.z ? 1 : 2);
      float sign = me[axis] >= b.center[axis] ? 1.f : -1.f;
      pos[axis] += sign * pen[axis];
      if (axis == 1) flags |= sign > 0 ? CollisionBelow : CollisionAbove; else flags |= CollisionSides;
    }
  }
  transform().SetPosition(pos);
  // Measured from the corrected position, so a blocked mover does not report the speed it asked
  // for.
  velocity_ = dt > 0 ? (pos - start) / dt : Vec3(0);
  flags_ = static_cast<CollisionFlags>(flags);
  return flags_;
}
bool Physics::Raycast(const Vec3& o, const Vec3& dir, RaycastHit& hit, float maxD, LayerMask mask, QueryTriggers q) {
  bool any = false; float best = maxD;
  for (Collider* c : All(mask, q, nullptr)) {
    // The interval starts at 0 and ends at the best hit so far, so each box has to beat the
    // nearest one already found.
    Bounds b = c->bounds(); float t0 = 0, t1 = best; int hitAxis = -1; float nsign = 0; bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      if (std::fabs(dir[i]) < 1e-9f) { if (o[i] < b.min()[i] || o[i] > b.max()[i]) ok = false; continue; }
      float a = (b.min()[i] - o[i]) / dir[i], z = (b.max()[i] - o[i]) / dir[i];
      // After a swap the ray enters by the max face.
      float s = -1; if (a > z) { std::swap(a, z); s = 1; }
      if (a > t0) { t0 = a; hitAxis = i; nsign = s; }
      t1 = std::min(t1, z); if (t0 > t1) ok = false;
    }
    // No entry axis means that no face was crossed after the start, as when the ray begins inside
    // the box.
    if (!ok || hitAxis < 0 || t0 > best) continue;
    best = t0; any = true; hit.distance = t0; hit.point = o + dir * t0; hit.collider = c;
    hit.normal = Vec3(0); hit.normal[hitAxis] = nsign * (dir[hitAxis] > 0 ? 1.f : -1.f) * -nsign * nsign;
    hit.normal[hitAxis] = dir[hitAxis] > 0 ? -1.f : 1.f;
  }
  return any;
}
bool Physics::CheckCapsule(const Vec3& p0, const Vec3& p1, float r, LayerMask mask, QueryTriggers q) {
  for (Collider* c : All(mask, q, nullptr)) {
    Bounds b = c->bounds();
    // Samples nine evenly spaced points from p0 to p1 as sphere centres; equal ends simply repeat
    // one sphere.
    for (int i = 0; i <= 8; ++i) if (PointBoxDist(p0 + (p1 - p0) * (i / 8.f), b) <= r) return true;
  }
  return false;
}
std::vector<Collider*> Physics::OverlapSphere(const Vec3& p, float r, LayerMask mask, QueryTriggers q) {
  std::vector<Collider*> out;
  for (Collider* c : All(mask, q, nullptr)) if (PointBoxDist(p, c->bounds()) <= r) out.push_back(c);
  return out;
}
bool Physics::GetRendererBounds(const GameObject& go, Bounds& out) {
  // The first source that yields bounds wins; one that returns false is passed over.
  for (auto& c : go.components()) if (auto* b = dynamic_cast<BoundsSource*>(c.get()); b && b->WorldBounds(out)) return true;
  return false;
}
bool Physics::GetColliderBounds(const GameObject& go, Bounds& out) {
  // False can also mean a mesh collider without vertices.
  if (auto* c = go.GetComponent<Collider>()) return c->WorldBounds(out);
  return false;
}
}  // namespace sky
