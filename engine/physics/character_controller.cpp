/*
 * Moves a character's upright capsule through the Bullet world by sweeping, stopping short of what
 * it touches and sliding along it. MoveCharacter brings the body up to date, then a short-lived
 * Mover does the work: push out of overlaps, gather the shapes in reach, walk, perhaps step up,
 * then fall or rise. The gathered lists live in scratch storage shared through the physics world,
 * so a Mover may rely on them just until the next Gather. Run writes the result back to the
 * transform and the Bullet object, and trigger events go out after that.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/capsule_sweep.h"
#include "engine/physics/physics_world_impl.h"

namespace sky {

namespace {
using detail::PhysicsBody;
using Impl = PhysicsWorld::Impl;
using Filter = Impl::Filter;

// The object's world position. A root object's is its local position: read so,
// the mover never rebuilds the world matrix its own last move made stale.
Vec3 FeetOf(const Transform& t) { return t.parent() ? t.position() : t.localPosition(); }

// What a sweep found: distance is measured along the sweep, and the other fields mean nothing
// unless hit is set.
struct Hit {
  bool hit = false;
  float distance = 0;
  Vec3 normal{0};
  Vec3 point{0};
};

// One Move of one mover: sweeps of its capsule against the collision world.
struct Mover {
  Impl& w;
  PhysicsBody& b;
  // Until Gather has run, Sweep casts against the whole world and MayTouchTrigger answers true.
  bool gathered = false;

  // Bullet's general convex cast against the whole collision world.
  Hit WorldSweep(const Vec3& from, const Vec3& dir, float length) {
    Hit h;
    Filter f;
    f.self = &b.object;
    Vec3 to = from + dir * length;
    Impl::SweepCb cb(Bt(from), Bt(to), f);
    btTransform a(btMatrix3x3::getIdentity(), Bt(from)), z(btMatrix3x3::getIdentity(), Bt(to));
    w.world->convexSweepTest(static_cast<btConvexShape*>(b.shape.get()), a, z, cb, 0);
    if (!cb.hasHit()) return h;
    h.hit = true;
    h.distance = cb.m_closestHitFraction * length;
    h.point = Sky(cb.m_hitPointWorld);
    // The fraction is relative to the swept length: 0.25 on a sweep of 2 gives a distance of 0.5.
    h.normal = Sky(cb.m_hitNormalWorld);
    return h;
  }

  // Gathers the solid shapes near the whole of this Move (one broadphase query)
  // and notes whether any trigger volume is near.
  void Gather(const Vec3& pos, float reach) {
    struct Collect : btBroadphaseAabbCallback {
      Impl::MoverScratch* out;
      const btCollisionObject* self;
      bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self) return true;
        PhysicsBody* body = Impl::BodyOf(o);
        if (!body || !body->collider) return true;
        // Triggers go in a list of their own: Sweep doesn't read it, so they don't block the
        // mover, while MayTouchTrigger does.
        if (body->trigger) {
          out->triggers.push_back({body, proxy->m_aabbMin, proxy->m_aabbMax});
          return true;
        }
        using Way = Impl::Nearby::Sweep;
        // A tilted box has upAxis -1 and falls through to Bullet, because the closed form needs
        // one of the box's axes to be vertical.
        const Way way = body->mover ? Way::Mover
                        : body->collider->kind() == Collider::Kind::Box && body->sweepBox.upAxis >= 0 ? Way::Box
                                                                                                       : Way::Bullet;
        out->nearby.push_back({body, proxy->m_aabbMin, proxy->m_aabbMax, way});
        return true;
      }
    } collect;
    Impl::MoverScratch& s = w.scratch;
    s.nearby.clear();
    s.triggers.clear();
    collect.out = &s;
    collect.self = &b.object;
    // With radius 0.5, half segment 0.5 and reach 1 the region extends 1.5 sideways and 2 up and
    // down from pos.
    const Vec3 ext = Extent() + Vec3(reach);
    s.lo = Bt(pos - ext);
    s.hi = Bt(pos + ext);
    w.broadphase->aabbTest(s.lo, s.hi, collect);
    gathered = true;
  }

  // half.x is the capsule's radius and half.y half its segment without the caps, so half the full
  // height is their sum.
  Vec3 Extent() const { return Vec3(b.half.x, b.half.y + b.half.x, b.half.x); }

  static bool Overlaps(const btVector3& aLo, const btVector3& aHi, const btVector3& bLo, const btVector3& bHi) {
    return aLo.x() <= bHi.x() && aHi.x() >= bLo.x() && aLo.y() <= bHi.y() && aHi.y() >= bLo.y() &&
           aLo.z() <= bHi.z() && aHi.z() >= bLo.z();
  }
  // The lists know nothing beyond the gathered region, so a box that sticks out of it can't be
  // answered from them.
  bool InsideGathered(const btVector3& lo, const btVector3& hi) const {
    const Impl::MoverScratch& s = w.scratch;
    return lo.x() >= s.lo.x() && lo.y() >= s.lo.y() && lo.z() >= s.lo.z() && hi.x() <= s.hi.x() &&
           hi.y() <= s.hi.y() && hi.z() <= s.hi.z();
  }

  // The capsule moved from `from` along unit `dir` for `length`: the nearest
  // touch. Boxes and other movers are solved in closed form, other shapes by
  // Bullet's convex cast, all among the shapes gathered for this Move.
  Hit Sweep(const Vec3& from, const Vec3& dir, float length) {
    Hit h;
    // A sweep this short reports no hit, even when the capsule is already touching something.
    if (length <= 1e-7f) return h;
    const Vec3 to = from + dir * length;
    const Vec3 ext = Extent();
    const btVector3 lo = Bt(glm::min(from, to) - ext), hi = Bt(glm::max(from, to) + ext);
    if (!gathered || w.generalSweeps || !InsideGathered(lo, hi)) {
      h = WorldSweep(from, dir, length);
    } else {
      const float hs = b.half.y, r = b.half.x;
      // Shrinks with each nearer touch, and later shapes are swept just that far. The nearest
      // touch wins whatever the list order, and on a tie the earlier shape stays.
      float best = length;
      std::optional<Impl::SweepCb> cb;
      btTransform fromT(btMatrix3x3::getIdentity(), Bt(from)), toT(btMatrix3x3::getIdentity(), Bt(to));
      for (const Impl::Nearby& c : w.scratch.nearby) {
        if (!Overlaps(lo, hi, c.lo, c.hi)) continue;
        PhysicsBody& o = *c.body;
        detail::CapsuleHit ch;
        bool closedForm = true, touched = false;
        if (c.sweep == Impl::Nearby::Sweep::Box)
          touched = detail::SweepCapsuleBox(from, hs, r, dir, best, o.sweepBox, ch);
        else if (c.sweep == Impl::Nearby::Sweep::Mover)
          touched = detail::SweepCapsuleCapsule(from, hs, r, dir, best, o.pos, o.half.y, o.half.x, ch);
        else
          closedForm = false;
        if (closedForm) {
          if (touched && ch.distance < best) {
            best = ch.distance;
            h.hit = true;
            h.distance = ch.distance;
            h.normal = ch.normal;
            h.point = ch.point;
          }
          continue;
        }
        // Created at the first shape that needs Bullet, then reused, so its hit state has to be
        // reset for each further shape.
        if (!cb) cb.emplace(Bt(from), Bt(to), Filter{});
        cb->m_hitCollisionObject = nullptr;
        // Starting from the best so far makes Bullet pass over farther touches: best 0.5 on a
        // length of 2 starts at 0.25.
        cb->m_closestHitFraction = best / length;
        btCollisionWorld::objectQuerySingle(static_cast<btConvexShape*>(b.shape.get()), fromT, toT, &o.object,
                                            o.object.getCollisionShape(), o.object.getWorldTransform(), *cb, 0);
        if (cb->hasHit() && cb->m_closestHitFraction * length < best) {
          best = cb->m_closestHitFraction * length;
          h.hit = true;
          h.distance = best;
          h.normal = Sky(cb->m_hitNormalWorld);
          h.point = Sky(cb->m_hitPointWorld);
        }
      }
    }
    if (!h.hit) return h;
    // Slide needs a unit normal that faces against the motion. A degenerate one becomes the
    // reverse of the direction, and one pointing along the motion is flipped.
    Vec3 n = h.normal;
    float l = glm::length(n);
    n = l > 1e-6f ? n / l : -dir;
    if (glm::dot(n, dir) > 0) n = -n;
    h.normal = n;
    return h;
  }

  // Pushes the capsule out along its deepest contact, at most four times, since leaving one shape
  // can press it into another. A depth of 0.02 moves it 0.02 plus the contact gap. The body's
  // transform is set first because the contact test reads it; Run sets the final one.
  Vec3 Depenetrate(Vec3 pos) {
    for (int i = 0; i < 4; ++i) {
      b.object.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), Bt(pos)));
      Filter f;
      f.self = &b.object;
      Impl::ContactCb cb(f, &b.object);
      w.world->contactTest(&b.object, cb);
      if (cb.deepest > -1e-4f) break;
      pos += cb.normal * (-cb.deepest + CharacterController::kContactGap);
    }
    return pos;
  }

  // Sorts a contact by the height of its normal. At a 45 degree limit (cosine about 0.707) a
  // normal with y 0.8 is ground, 0.5 a side and -0.5 a ceiling; a wall leaning over very slightly,
  // down to y -0.05, still counts as a side.
  static CollisionFlags Classify(const Vec3& n, float cosSlope) {
    if (n.y >= cosSlope - 1e-4f) return CollisionBelow;
    if (n.y < -0.05f) return CollisionAbove;
    return CollisionSides;
  }

  // Up to four sweep-and-slide iterations along `motion`.
  // lowSide: the lowest side contact's height above the capsule's bottom.
  Vec3 Slide(Vec3 pos, const Vec3& motion, bool vertical, float cosSlope, float tol,
             std::uint32_t& flags, float* lowSide = nullptr) {
    constexpr float kGap = CharacterController::kContactGap;
    Vec3 rem = motion;
    for (int i = 0; i < 4; ++i) {
      float len = glm::length(rem);
      if (len < 1e-6f) break;
      Vec3 dir = rem / len;
      // Looks tol beyond the move, so a surface just out of reach still sets its flag and the gap
      // to it is kept.
      Hit h = Sweep(pos, dir, len + tol);
      if (!h.hit) {
        pos += rem;
        break;
      }
      Vec3 n = h.normal;
      CollisionFlags kind = Classify(n, cosSlope);
      flags |= kind;
      if (lowSide && kind == CollisionSides) {
        float bottom = pos.y - (b.half.y + b.half.x);
        *lowSide = std::min(*lowSide, h.point.y - bottom);
      }
      // The gap is meant along the normal, so the way back along dir grows as the angle gets
      // flatter: with into 0.5 it is twice kGap. The lower bound avoids dividing by zero, and the
      // cap at h.distance keeps the mover from being set back behind its start.
      float into = std::max(-glm::dot(dir, n), 1e-3f);
      float back = std::min(kGap / into, h.distance);
      float travel = std::clamp(h.distance - back, 0.0f, len);
      pos += dir * travel;
      rem = dir * (len - travel);
      if (len - travel < 1e-6f) break;
      // Dropping the rest of the fall keeps a standing mover from creeping down a walkable slope.
      if (vertical && rem.y < 0 && n.y >= cosSlope) break;  // standing on walkable ground
      Vec3 pn = n;
      if (!vertical && n.y < cosSlope) {
        pn = Vec3(n.x, 0, n.z);  // walls are vertical for walking: no climbing steep faces
        float l = glm::length(pn);
        // A normal with no level part, such as a flat ceiling's, gives no wall to slide along, so
        // the walk ends here.
        if (l < 1e-4f) break;
        pn /= l;
      }
      float d = glm::dot(rem, pn);
      // Takes out the part going into the surface. Walking (1, 0, 0) onto a walkable ramp with
      // normal (-0.6, 0.8, 0) leaves (0.64, 0.48, 0), which climbs it.
      if (d < 0) rem -= pn * d;
      // Stops once sliding would turn the mover across or against the wanted motion, as in a tight
      // corner.
      if (glm::dot(rem, motion) <= 1e-9f) break;
    }
    return pos;
  }

  // False when no trigger volume can touch the capsule at `pos` (the mover's
  // trigger check then needs no contact test).
  bool MayTouchTrigger(const Vec3& pos) const {
    // With no gathered region around the capsule a trigger can't be ruled out, so the answer must
    // be true.
    if (!gathered) return true;
    const Vec3 ext = Extent();
    const btVector3 lo = Bt(pos - ext), hi = Bt(pos + ext);
    if (!InsideGathered(lo, hi)) return true;
    for (const Impl::Nearby& t : w.scratch.triggers)
      if (Overlaps(lo, hi, t.lo, t.hi)) return true;
    return false;
  }

  // Moves the capsule and its object to `newFeet`; returns the collision flags.
  std::uint32_t Run(CharacterController& cc, const Vec3& motion, Vec3& newFeet) {
    constexpr float kGap = CharacterController::kContactGap;
    Transform& t = cc.transform();
    Vec3 pos = FeetOf(t) + cc.center;
    // Skipped while the epoch is still the one stored by this body's last Run. It comes before
    // Gather, so the region is centred on the corrected position.
    if (b.settledEpoch != w.epoch) pos = Depenetrate(pos);
    // The cosine is kept on the body and worked out again when the limit changes.
    if (cc.slopeLimit != b.slopeLimit) {
      b.slopeLimit = cc.slopeLimit;
      b.cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    }
    const float cosSlope = b.cosSlope;
    // At least twice the gap, so that ground or a wall left one gap away by the last Move is found
    // again.
    const float tol = std::max(cc.skinWidth, 2 * kGap);
    std::uint32_t flags = 0;

    Vec3 h(motion.x, 0, motion.z), v(0, motion.y, 0);
    // Everything this Move can reach: the walk, the step up and the fall, each with its tolerance.
    if (!w.generalSweeps)
      Gather(pos, glm::length(h) + std::fabs(v.y) + std::max(0.0f, cc.stepOffset) + kGap + 3 * tol + 0.05f);
    if (glm::length(h) > 1e-7f) {
      std::uint32_t fa = 0;
      float lowSide = std::numeric_limits<float>::max();
      Vec3 a = Slide(pos, h, false, cosSlope, tol, fa, &lowSide);
      // Stepping is tried when the plain walk met a side low enough to step on. The plain result
      // in `a` stays as the fallback.
      if ((fa & CollisionSides) && cc.stepOffset > 0 && cc.isGrounded() && lowSide <= cc.stepOffset + tol) {
        // Step up: rise, walk, settle; keep it when it got further on solid ground.
        float want = cc.stepOffset + kGap;
        // Checks the headroom: a ceiling touched after 0.2 limits the rise to 0.2 less the gap,
        // even with a step offset of 0.3.
        Hit up = Sweep(pos, kUp, want + tol);
        float risen = up.hit ? std::clamp(up.distance - kGap, 0.0f, want) : want;
        if (risen > 0.01f) {
          std::uint32_t fb = 0;
          Vec3 raised = Slide(pos + kUp * risen, h, false, cosSlope, tol, fb);
          // Reaches just tol below the starting height, so the step is given up where there is no
          // ground to land on.
          Hit down = Sweep(raised, -kUp, risen + tol);
          // The landing may be the ledge's edge rather than its top; what counts
          // is that the touched point is no higher than the step offset.
          const float bottom = pos.y - std::max(cc.height * 0.5f, cc.radius);
          if (down.hit && down.normal.y > 0.05f && down.point.y - bottom <= cc.stepOffset + kGap + 1e-3f) {
            Vec3 landed = raised - kUp * std::max(0.0f, down.distance - kGap);
            Vec3 hd = glm::normalize(h);
            // Progress is compared along the walk's direction; without a real gain the plain slide
            // stands and the mover doesn't hop against a wall.
            if (glm::dot(landed - pos, hd) > glm::dot(a - pos, hd) + 1e-4f) {
              a = landed;
              fa = fb | CollisionBelow;
            }
          }
        }
      }
      pos = a;
      flags |= fa;
    }
    // Without vertical motion nothing probes for the floor here, so CollisionBelow can then come
    // just from the walk or the step up.
    if (std::fabs(v.y) > 1e-7f) {
      std::uint32_t fv = 0;
      pos = Slide(pos, v, true, cosSlope, tol, fv);
      flags |= fv;
    }

    newFeet = pos - cc.center;
    t.SetPosition(newFeet);
    b.pos = pos;
    b.object.setWorldTransform(btTransform(btMatrix3x3::getIdentity(), Bt(pos)));
    w.UpdateBounds(b);
    // Read after SetPosition, so the stored count includes this Move's own write.
    b.change = t.changeCount();
    b.settledEpoch = w.epoch;
    return flags;
  }
};
}  // namespace

CollisionFlags CharacterController::Move(const Vec3& motion) {
  // A refused call leaves the velocity and flags of the previous Move in place.
  if (!isActiveAndEnabled() || !body_) return CollisionNone;
  auto* pw = world().FindSystem<PhysicsWorld>();
  if (!pw) return CollisionNone;
  return pw->MoveCharacter(*this, motion);
}

CollisionFlags PhysicsWorld::MoveCharacter(CharacterController& cc, const Vec3& motion) {
  // A broken motion (NaN, infinity) would poison the object's position for good.
  if (!cc.body_ || !Finite(motion) || !Finite(FeetOf(cc.transform()))) return CollisionNone;
  impl_->Prepare();
  PhysicsBody& b = *cc.body_;
  impl_->Refresh(b, false);
  const Vec3 feet = FeetOf(cc.transform());
  Vec3 newFeet = feet;
  Mover mover{*impl_, b};
  std::uint32_t flags = mover.Run(cc, motion, newFeet);

  const float dt = world_.time().deltaTime;
  // Taken from the distance really covered, including any push out of an overlap: 0.1 in 0.02
  // seconds gives 5, and a fully blocked mover gets 0.
  cc.velocity_ = dt > 0 ? (newFeet - feet) / dt : Vec3(0);
  cc.flags_ = static_cast<CollisionFlags>(flags);
  cc.grounded_ = (flags & CollisionBelow) != 0;

  Impl::EventList events(*impl_);
  // MayTouchTrigger reads the lists gathered by this Move, so it has to be asked before another
  // Gather replaces them.
  impl_->CheckBody(b, *events, mover.MayTouchTrigger(b.pos));
  // Delivered last, when the position, velocity and flags already hold this Move's result.
  Impl::Deliver(*events);
  return cc.flags_;
}

// While on, Run gathers nothing, sweeps go through Bullet's whole-world cast and the trigger check
// can't be skipped.
void PhysicsWorld::UseGeneralSweeps(bool on) { impl_->generalSweeps = on; }

PhysicsWorld::SweepResult PhysicsWorld::SweepMover(CharacterController& cc, const Vec3& from, const Vec3& dir,
                                                   float length, bool general) {
  SweepResult out;
  // Written as !(length > 0) so that NaN is refused along with zero and negative lengths.
  if (!cc.body_ || !Finite(from) || !Finite(dir) || !(length > 0)) return out;
  impl_->Prepare();
  PhysicsBody& b = *cc.body_;
  impl_->Refresh(b, false);
  // The caller's setting is put back after the sweep; `general` applies to this one query, which
  // doesn't move the object.
  const bool saved = impl_->generalSweeps;
  impl_->generalSweeps = general;
  Mover mover{*impl_, b};
  // The margin keeps the sweep's box inside the gathered region, as Sweep would otherwise fall
  // back to the general cast.
  if (!general) mover.Gather(from, length + 0.1f);
  Hit h = mover.Sweep(from, dir, length);
  impl_->generalSweeps = saved;
  out.hit = h.hit;
  out.distance = h.distance;
  out.normal = h.normal;
  out.point = h.point;
  return out;
}

Bounds CharacterController::ComputeBounds() const {
  float r = std::max(0.0f, radius);
  // A height below twice the radius counts as a sphere, so the half height is never less than the
  // radius.
  return {transform().position() + center, Vec3(r, std::max(r, height * 0.5f), r)};
}

Vec3 CharacterController::bottomSphere() const {
  // With height 2 and radius 0.5 the cap centres lie 0.5 below and above the middle; for a height
  // up to twice the radius both fall on it.
  float r = std::max(0.0f, radius);
  return transform().position() + center - kUp * std::max(0.0f, height * 0.5f - r);
}

Vec3 CharacterController::topSphere() const {
  float r = std::max(0.0f, radius);
  return transform().position() + center + kUp * std::max(0.0f, height * 0.5f - r);
}

}  // namespace sky
