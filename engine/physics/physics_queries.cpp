/*
 * Answers ray, capsule and sphere queries against the Bullet collision world and supplies the
 * filters and callbacks those tests run through. Each public query rejects bad input, calls
 * Prepare so that newly added colliders are current, builds a Filter and takes its candidates from
 * the broadphase. Accept drops unwanted bodies before a shape is tested. Rays and upright capsules
 * solve the simpler shapes in closed form and leave the rest to Bullet's narrow phase, which also
 * handles tilted capsules and sphere overlaps. Scratch lists in Impl are shared, so their contents
 * last only until the next test that uses them.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/physics_world_impl.h"

namespace sky {

using detail::PhysicsBody;
using Impl = PhysicsWorld::Impl;

bool Impl::ContactCb::needsCollision(btBroadphaseProxy* proxy) const {
  return Accept(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Bullet may report several points for one pair, so a collider is looked up in hits before it is
// appended. The outcome is read from hits, deepest and normal, not from the return value.
btScalar Impl::ContactCb::addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                          const btCollisionObjectWrapper* w1, int, int) {
  float d = cp.getDistance();
  // Near points with a positive gap can arrive too: with threshold 0, one at 0.01 is dropped while
  // 0 and -0.02 count as touching.
  if (d > threshold) return 0;
  bool meFirst = w0->getCollisionObject() == me;
  const btCollisionObject* other = meFirst ? w1->getCollisionObject() : w0->getCollisionObject();
  if (PhysicsBody* b = BodyOf(other); hits && b && b->collider &&
                                      std::find(hits->begin(), hits->end(), b->collider) == hits->end())
    hits->push_back(b->collider);
  // The most negative distance is the deepest. The sign flip keeps the normal's sense relative to
  // me the same, whichever order the pair comes in.
  if (d < deepest) {
    deepest = d;
    normal = meFirst ? Sky(cp.m_normalWorldOnB) : -Sky(cp.m_normalWorldOnB);
  }
  return 0;
}

bool Impl::SweepCb::needsCollision(btBroadphaseProxy* proxy) const {
  return Accept(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

namespace {
// The broadphase walk behind UprightCapsuleContacts.
struct CapsuleWalk : btBroadphaseAabbCallback {
  CapsuleWalk(Impl& impl, btCollisionObject& probe, const Vec3& centre, float hs, float r, const Filter& f,
              std::vector<Collider*>* out)
      : impl(impl), probe(probe), centre(centre), hs(hs), r(r), filter(f), out(out) {}
  // 1 touching, 0 not, -1 for Bullet to decide.
  int ClosedForm(const PhysicsBody& b) const {
    switch (b.collider->kind()) {
      case Collider::Kind::Box:
        // A negative upAxis marks a box the upright formula cannot take.
        if (b.sweepBox.upAxis < 0) return -1;
        return detail::UprightSegmentBoxDistance(centre, hs, b.sweepBox) <= r;
      case Collider::Kind::Sphere:
        return detail::UprightSegmentPointDistance(centre, hs, b.pos) <= r + b.half.x;
      case Collider::Kind::Character:
        // Both segments are vertical, so the capsules touch when the segments are no further apart
        // than both radii together: 0.4 and 0.3 touch at 0.7.
        return detail::UprightSegmentsDistance(centre, hs, b.pos, b.half.y) <= r + b.half.x;
      default:
        return -1;
    }
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // The walk still visits the remaining proxies, but without a list they cost nothing more after
    // the first touch.
    if (any && !out) return true;  // the answer is known
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!Impl::Accept(filter, o)) return true;
    PhysicsBody& b = *Impl::BodyOf(o);
    int touch = ClosedForm(b);
    if (touch < 0) {
      // Building the callback clears the shared list, so a non-empty list afterwards means that
      // this pair touched. The caller's out must be a different list, or earlier hits would be
      // lost.
      Impl::ContactCb cb(filter, &probe, &bullet);
      impl.world->contactPairTest(&probe, const_cast<btCollisionObject*>(o), cb);
      touch = !bullet.empty();
    }
    if (!touch) return true;
    any = true;
    if (out && std::find(out->begin(), out->end(), b.collider) == out->end()) out->push_back(b.collider);
    return true;
  }
  Impl& impl;
  btCollisionObject& probe;
  Vec3 centre;
  float hs, r;
  Filter filter;
  std::vector<Collider*>* out;
  // Initialised from impl, so impl must stay declared above it.
  std::vector<Collider*>& bullet = impl.pairScratch;
  bool any = false;
};
}  // namespace

bool Impl::UprightCapsuleContacts(btCollisionObject& probe, const Vec3& centre, float halfSegment, float radius,
                                  const Filter& f, std::vector<Collider*>* out) {
  if (out) out->clear();
  btVector3 lo, hi;
  // The probe must be the same capsule as centre, halfSegment and radius: bodies outside its
  // bounds never reach the closed forms.
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), lo, hi);
  CapsuleWalk walk(*this, probe, centre, halfSegment, radius, f, out);
  broadphase->aabbTest(lo, hi, walk);
  return walk.any;
}

void Impl::Overlap(btCollisionWorld& w, btCollisionShape& shape, const btTransform& tr, const Filter& f,
                   std::vector<Collider*>& out) {
  // The probe is not added to the world and borrows the shape for this call only.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(tr);
  ContactCb cb(f, &probe, &out);
  w.contactTest(&probe, cb);
}

namespace {
using Filter = Impl::Filter;

bool ContainsPoint(const PhysicsBody& b, const Vec3& p) {
  Vec3 local = glm::inverse(b.rot) * (p - b.pos);
  switch (b.collider->kind()) {
    case Collider::Kind::Box:
      return std::fabs(local.x) <= b.half.x && std::fabs(local.y) <= b.half.y && std::fabs(local.z) <= b.half.z;
    case Collider::Kind::Sphere:
      return glm::length(local) <= b.half.x;
    case Collider::Kind::Capsule:
    case Collider::Kind::Character: {
      // half.z holds the index of the capsule's long axis. Clamping along it leaves the offset
      // from the nearest point of the segment: with half.y 0.5, a local height of 1.2 leaves 0.7
      // to compare with the radius.
      int axis = static_cast<int>(b.half.z);
      Vec3 q = local;
      q[axis] -= std::clamp(q[axis], -b.half.y, b.half.y);
      return glm::length(q) <= b.half.x;
    }
    case Collider::Kind::Mesh:
      // A mesh has no interior here, so a ray starting within one can still hit its triangles.
      return false;
  }
  return false;
}

// Exact ray test for boxes and spheres (most of the scenery): t along the
// unit direction and the world normal. False when missed or not analytic.
bool AnalyticRay(const PhysicsBody& b, const Vec3& origin, const Vec3& dir, float& tOut, Vec3& nOut) {
  // Rotation keeps lengths, so t found in the body's frame is also the world distance.
  Quat inv = glm::inverse(b.rot);
  Vec3 o = inv * (origin - b.pos), d = inv * dir;
  Vec3 nLocal(0);
  float t;
  if (b.collider->kind() == Collider::Kind::Box) {
    float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
    int axis = -1;
    float sign = 1;
    for (int i = 0; i < 3; ++i) {
      // Parallel to this pair of faces: the ray either misses outright or the pair puts no limit
      // on t.
      if (std::fabs(d[i]) < 1e-12f) {
        if (std::fabs(o[i]) > b.half[i]) return false;
        continue;
      }
      // Entry and exit for this pair of faces. From -5 along +1 with half extent 1 they are 4 and
      // 6, entering by the negative face; from 5 along -1 they come out as 6 and 4, so the swap
      // also turns the normal positive.
      float a = (-b.half[i] - o[i]) / d[i], c = (b.half[i] - o[i]) / d[i];
      float sg = -1;
      if (a > c) std::swap(a, c), sg = 1;
      if (a > t0) t0 = a, axis = i, sign = sg;
      t1 = std::min(t1, c);
    }
    // A negative entry means that the box is behind the origin or around it.
    if (axis < 0 || t0 > t1 || t0 < 0) return false;
    t = t0;
    nLocal[axis] = sign;
  } else {
    // The smaller root of the quadratic for a unit direction. From -5 along +1 with radius 2, bq
    // is -5, c is 21 and disc is 4, so t is 3.
    float r = b.half.x, bq = glm::dot(o, d), c = glm::dot(o, o) - r * r, disc = bq * bq - c;
    if (disc < 0) return false;
    t = -bq - std::sqrt(disc);
    if (t < 0) return false;
    nLocal = (o + d * t) / r;
  }
  tOut = t;
  nOut = glm::normalize(b.rot * nLocal);
  return true;
}

// Walks the broadphase along the ray: boxes and spheres are tested exactly
// here, other shapes by Bullet's narrow phase.
struct RayWalk : btBroadphaseRayCallback {
  RayWalk(const Vec3& origin, const Vec3& dir, float length, const Filter& f)
      : origin(origin), dir(dir), length(length), filter(f) {
    for (int i = 0; i < 3; ++i) {
      // Bullet's bounds test multiplies by this inverse, so a zero component gets a large finite
      // value instead of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // This limit is not shortened as hits are found, so further bodies still arrive and the
    // comparison with best rejects them.
    m_lambda_max = length;
    best = length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!Impl::Accept(filter, o)) return true;
    PhysicsBody& b = *Impl::BodyOf(o);
    const btVector3& lo = proxy->m_aabbMin;
    const btVector3& hi = proxy->m_aabbMax;
    // The cheap bounds test spares most bodies the rotation. Bounds can be larger than the shape,
    // so ContainsPoint has the last word.
    if (origin.x >= lo.x() && origin.x <= hi.x() && origin.y >= lo.y() && origin.y <= hi.y() && origin.z >= lo.z() &&
        origin.z <= hi.z() && ContainsPoint(b, origin))
      return true;  // rays leave the collider they start in
    Collider::Kind k = b.collider->kind();
    if (k == Collider::Kind::Box || k == Collider::Kind::Sphere) {
      float t;
      Vec3 n;
      if (AnalyticRay(b, origin, dir, t, n) && t <= best) best = t, normal = n, collider = b.collider;
      return true;
    }
    btVector3 from = Bt(origin), to = Bt(origin + dir * length);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                    o->getWorldTransform(), cb);
    // Bullet gives the hit as a fraction of the ray, so it is scaled to a distance before it
    // competes with the closed-form results.
    if (cb.hasHit() && cb.m_closestHitFraction * length <= best) {
      best = cb.m_closestHitFraction * length;
      Vec3 n = Sky(cb.m_hitNormalWorld);
      float l = glm::length(n);
      // A normal too short to normalise is replaced by one facing back along the ray.
      normal = l > 1e-6f ? n / l : -dir;
      collider = b.collider;
    }
    return true;
  }
  Vec3 origin, dir;
  float length;
  Filter filter;
  float best;
  Vec3 normal{0};
  Collider* collider = nullptr;
};
}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers q) {
  float len = glm::length(direction);
  // The negated comparisons also reject NaN.
  if (!(len > 1e-9f) || !(maxDistance > 0) || !Finite(origin) || !Finite(direction)) return false;
  impl_->Prepare();
  // An unlimited distance would put the ray's end at infinity, so it is capped.
  const float dist = std::min(maxDistance, 1e6f);
  const Vec3 dir = direction / len;
  Filter f;
  // Asking for all layers means the default raycast layers here, unlike in the other two queries.
  f.mask = mask == kAllLayers ? kDefaultRaycastLayers : mask;
  f.triggers = q == QueryTriggers::Collide;
  RayWalk walk(origin, dir, dist, f);
  impl_->broadphase->rayTest(Bt(origin), Bt(origin + dir * dist), walk);
  // On a miss, hit is left as the caller had it.
  if (!walk.collider) return false;
  hit.point = origin + dir * walk.best;
  hit.normal = walk.normal;
  hit.distance = walk.best;
  hit.collider = walk.collider;
  return true;
}

bool PhysicsWorld::CheckCapsule(const Vec3& p0, const Vec3& p1, float radius, LayerMask mask, QueryTriggers q) {
  if (!(radius > 0) || !Finite(p0) || !Finite(p1) || !std::isfinite(radius)) return false;
  impl_->Prepare();
  Vec3 axis = p1 - p0;
  float len = glm::length(axis);
  Filter f;
  f.mask = mask;
  f.triggers = q == QueryTriggers::Collide;
  // Upright (a ground check): the usual shapes are tested in closed form.
  if (!impl_->generalSweeps && std::fabs(axis.x) <= 1e-5f && std::fabs(axis.z) <= 1e-5f) {
    btCapsuleShape shape(radius, len);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    // p0 and p1 are the centres of the end spheres. Heights 0.5 and 1.5 with radius 0.5 give
    // centre 1 and half segment 0.5, a capsule spanning 0 to 2.
    const Vec3 centre = (p0 + p1) * 0.5f;
    probe.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), Bt(centre)));
    return impl_->UprightCapsuleContacts(probe, centre, len * 0.5f, radius, f, nullptr);
  }
  // Bullet's capsule stands along y, so it is turned onto the axis; coincident ends have no
  // direction to turn to.
  Quat rot = len > 1e-6f ? glm::rotation(kUp, axis / len) : QuatIdentity();
  btCapsuleShape shape(radius, len);
  std::vector<Collider*>& hits = impl_->overlapScratch;
  Impl::Overlap(*impl_->world, shape, btTransform(Bt(rot), Bt((p0 + p1) * 0.5f)), f, hits);
  return !hits.empty();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& c, float r, LayerMask mask, QueryTriggers q) {
  if (!(r > 0) || !std::isfinite(r) || !Finite(c)) return {};
  impl_->Prepare();
  btSphereShape shape(r);
  Filter f;
  f.mask = mask;
  f.triggers = q == QueryTriggers::Collide;
  // A list of its own, since it is handed to the caller; each collider appears once.
  std::vector<Collider*> hits;
  Impl::Overlap(*impl_->world, shape, btTransform(btMatrix3x3::getIdentity(), Bt(c)), f, hits);
  return hits;
}

}  // namespace sky
