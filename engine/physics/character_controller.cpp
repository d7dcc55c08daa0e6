#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world_impl.h"

namespace sky {

namespace {
using detail::PhysicsBody;
using Impl = PhysicsWorld::Impl;
using Filter = Impl::Filter;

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

  Hit Sweep(const Vec3& from, const Vec3& dir, float length) {
    Hit h;
    if (length <= 1e-7f) return h;
    Filter f;
    f.self = &b.object;
    Vec3 to = from + dir * length;
    Impl::SweepCb cb(Bt(from), Bt(to), f);
    btTransform a(btQuaternion::getIdentity(), Bt(from)), z(btQuaternion::getIdentity(), Bt(to));
    w.world->convexSweepTest(static_cast<btConvexShape*>(b.shape.get()), a, z, cb, 0);
    if (!cb.hasHit()) return h;
    h.hit = true;
    h.distance = cb.m_closestHitFraction * length;
    h.point = Sky(cb.m_hitPointWorld);
    Vec3 n = Sky(cb.m_hitNormalWorld);
    float l = glm::length(n);
    n = l > 1e-6f ? n / l : -dir;
    if (glm::dot(n, dir) > 0) n = -n;
    h.normal = n;
    return h;
  }

  Vec3 Depenetrate(Vec3 pos) {
    for (int i = 0; i < 4; ++i) {
      b.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(pos)));
      Filter f;
      f.self = &b.object;
      Impl::ContactCb cb(f, &b.object);
      w.world->contactTest(&b.object, cb);
      if (cb.deepest > -1e-4f) break;
      pos += cb.normal * (-cb.deepest + CharacterController::kContactGap);
    }
    return pos;
  }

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
      float into = std::max(-glm::dot(dir, n), 1e-3f);
      float back = std::min(kGap / into, h.distance);
      float travel = std::clamp(h.distance - back, 0.0f, len);
      pos += dir * travel;
      rem = dir * (len - travel);
      if (len - travel < 1e-6f) break;
      if (vertical && rem.y < 0 && n.y >= cosSlope) break;  // standing on walkable ground
      Vec3 pn = n;
      if (!vertical && n.y < cosSlope) {
        pn = Vec3(n.x, 0, n.z);  // walls are vertical for walking: no climbing steep faces
        float l = glm::length(pn);
        if (l < 1e-4f) break;
        pn /= l;
      }
      float d = glm::dot(rem, pn);
      if (d < 0) rem -= pn * d;
      if (glm::dot(rem, motion) <= 1e-9f) break;
    }
    return pos;
  }

  // Moves the capsule and its object to `newFeet`; returns the collision flags.
  std::uint32_t Run(CharacterController& cc, const Vec3& motion, Vec3& newFeet) {
    constexpr float kGap = CharacterController::kContactGap;
    Transform& t = cc.transform();
    Vec3 pos = t.position() + cc.center;
    if (b.settledEpoch != w.epoch) pos = Depenetrate(pos);
    const float cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    const float tol = std::max(cc.skinWidth, 2 * kGap);
    std::uint32_t flags = 0;

    Vec3 h(motion.x, 0, motion.z), v(0, motion.y, 0);
    if (glm::length(h) > 1e-7f) {
      std::uint32_t fa = 0;
      float lowSide = std::numeric_limits<float>::max();
      Vec3 a = Slide(pos, h, false, cosSlope, tol, fa, &lowSide);
      if ((fa & CollisionSides) && cc.stepOffset > 0 && cc.isGrounded() && lowSide <= cc.stepOffset + tol) {
        // Step up: rise, walk, settle; keep it when it got further on solid ground.
        float want = cc.stepOffset + kGap;
        Hit up = Sweep(pos, kUp, want + tol);
        float risen = up.hit ? std::clamp(up.distance - kGap, 0.0f, want) : want;
        if (risen > 0.01f) {
          std::uint32_t fb = 0;
          Vec3 raised = Slide(pos + kUp * risen, h, false, cosSlope, tol, fb);
          Hit down = Sweep(raised, -kUp, risen + tol);
          // The landing may be the ledge's edge rather than its top; what counts
          // is that the touched point is no higher than the step offset.
          const float bottom = pos.y - std::max(cc.height * 0.5f, cc.radius);
          if (down.hit && down.normal.y > 0.05f && down.point.y - bottom <= cc.stepOffset + kGap + 1e-3f) {
            Vec3 landed = raised - kUp * std::max(0.0f, down.distance - kGap);
            Vec3 hd = glm::normalize(h);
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
    if (std::fabs(v.y) > 1e-7f) {
      std::uint32_t fv = 0;
      pos = Slide(pos, v, true, cosSlope, tol, fv);
      flags |= fv;
    }

    newFeet = pos - cc.center;
    t.SetPosition(newFeet);
    b.pos = pos;
    b.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(pos)));
    if (b.inWorld) w.world->updateSingleAabb(&b.object);
    b.change = t.changeCount();
    b.settledEpoch = w.epoch;
    return flags;
  }
};
}  // namespace

CollisionFlags CharacterController::Move(const Vec3& motion) {
  if (!isActiveAndEnabled() || !body_) return CollisionNone;
  auto* pw = world().FindSystem<PhysicsWorld>();
  if (!pw) return CollisionNone;
  return pw->MoveCharacter(*this, motion);
}

CollisionFlags PhysicsWorld::MoveCharacter(CharacterController& cc, const Vec3& motion) {
  // A broken motion (NaN, infinity) would poison the object's position for good.
  if (!cc.body_ || !Finite(motion) || !Finite(cc.transform().position())) return CollisionNone;
  impl_->Prepare();
  PhysicsBody& b = *cc.body_;
  impl_->Refresh(b, false);
  const Vec3 feet = cc.transform().position();
  Vec3 newFeet = feet;
  std::uint32_t flags = Mover{*impl_, b}.Run(cc, motion, newFeet);

  const float dt = world_.time().deltaTime;
  cc.velocity_ = dt > 0 ? (newFeet - feet) / dt : Vec3(0);
  cc.flags_ = static_cast<CollisionFlags>(flags);
  cc.grounded_ = (flags & CollisionBelow) != 0;

  std::vector<Impl::Event> events;
  impl_->CheckBody(b, events);
  Impl::Deliver(events);
  return cc.flags_;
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
