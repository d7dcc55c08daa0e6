#include "engine/physics/physics_world.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"

namespace sky {

namespace {
btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 Sky(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float MaxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Everything that decides a collider's shape; a change rebuilds the shape.
struct ShapeKey {
  int kind = -1;
  float v[10] = {};
  std::size_t n0 = 0, n1 = 0;
  bool trigger = false;
  bool operator==(const ShapeKey&) const = default;
};

ShapeKey MakeKey(const Collider& c, const Vec3& scale) {
  ShapeKey k;
  k.kind = static_cast<int>(c.kind());
  k.trigger = c.isTrigger;
  k.v[0] = c.center.x, k.v[1] = c.center.y, k.v[2] = c.center.z;
  k.v[3] = scale.x, k.v[4] = scale.y, k.v[5] = scale.z;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      k.v[6] = b.size.x, k.v[7] = b.size.y, k.v[8] = b.size.z;
      break;
    }
    case Collider::Kind::Sphere:
      k.v[6] = static_cast<const SphereCollider&>(c).radius;
      break;
    case Collider::Kind::Capsule: {
      auto& p = static_cast<const CapsuleCollider&>(c);
      k.v[6] = p.radius, k.v[7] = p.height, k.v[8] = static_cast<float>(p.direction);
      break;
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      k.n0 = m.vertices.size(), k.n1 = m.indices.size();
      k.v[6] = m.vertices.empty() ? 0 : m.vertices.front().x + m.vertices.back().y;
      break;
    }
    case Collider::Kind::Character: {
      auto& cc = static_cast<const CharacterController&>(c);
      k.v[3] = k.v[4] = k.v[5] = 1;
      k.v[6] = cc.radius, k.v[7] = cc.height;
      break;
    }
  }
  return k;
}
}  // namespace

namespace detail {
struct PhysicsBody {
  Collider* collider = nullptr;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<btVector3> meshVerts;
  std::vector<int> meshIdx;
  ShapeKey key;
  Vec3 scale{1};
  std::uint64_t change = 0;         // transform changeCount last pushed
  std::uint64_t checkedChange = 0;  // transform changeCount at the last trigger check
  std::uint64_t settledEpoch = 0;   // movers: world epoch when the last Move ended clear of everything
  bool needsCheck = true;
  bool inWorld = false;
  bool trigger = false;
  bool mover = false;
  std::size_t index = 0;
  // Pose and size used for point containment.
  Vec3 pos{0};
  Quat rot = QuatIdentity();
  Vec3 half{0};  // box half extents; for round shapes (radius, half segment, axis)
};
}  // namespace detail

using detail::PhysicsBody;

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& o) : owner(o) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    pairCache = std::make_unique<btNullPairCache>();
    broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
    world = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), &config);
  }
  ~Impl() {
    for (auto& b : bodies) {
      if (b->inWorld) world->removeCollisionObject(&b->object);
      if (b->collider) b->collider->body_ = nullptr;
    }
    bodies.clear();
  }

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btNullPairCache> pairCache;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  std::vector<Ref<Collider>> pending;  // added since the last query or frame: re-read before use
  // Grows whenever a collider appears, vanishes, changes or is moved by anything
  // but its own sweep; a mover that ended its last Move clear, with nothing
  // changed since, needs no push-out at the start of the next.
  std::uint64_t epoch = 1;

  struct Pair {
    Ref<Collider> trigger, mover;
    Ref<GameObject> triggerObject, moverObject;
  };
  std::map<std::pair<const Collider*, const Collider*>, Pair> pairs;  // (trigger, mover)
  struct Event {
    bool enter;
    Ref<GameObject> a, b;
  };

  // Filters -----------------------------------------------------------------
  struct Filter {
    LayerMask mask = kAllLayers;
    bool triggers = false;  // accept trigger colliders
    bool solids = true;     // accept non-trigger colliders
    bool onlyMovers = false;
    const btCollisionObject* self = nullptr;
  };
  static PhysicsBody* BodyOf(const btCollisionObject* o) { return static_cast<PhysicsBody*>(o->getUserPointer()); }
  static bool Accept(const Filter& f, const btCollisionObject* o) {
    if (o == f.self) return false;
    PhysicsBody* b = BodyOf(o);
    if (!b || !b->collider) return false;
    if (b->trigger ? !f.triggers : !f.solids) return false;
    if (f.onlyMovers && !b->mover) return false;
    if (f.mask != kAllLayers && !(f.mask & MaskOf(b->collider->gameObject().layer()))) return false;
    return true;
  }

  static bool ContainsPoint(const PhysicsBody& b, const Vec3& p) {
    Vec3 local = glm::inverse(b.rot) * (p - b.pos);
    switch (b.collider->kind()) {
      case Collider::Kind::Box:
        return std::fabs(local.x) <= b.half.x && std::fabs(local.y) <= b.half.y && std::fabs(local.z) <= b.half.z;
      case Collider::Kind::Sphere:
        return glm::length(local) <= b.half.x;
      case Collider::Kind::Capsule:
      case Collider::Kind::Character: {
        int axis = static_cast<int>(b.half.z);
        Vec3 q = local;
        q[axis] -= std::clamp(q[axis], -b.half.y, b.half.y);
        return glm::length(q) <= b.half.x;
      }
      case Collider::Kind::Mesh:
        return false;
    }
    return false;
  }

  // Exact ray test for boxes and spheres (most of the scenery): t along the
  // unit direction and the world normal. False when missed or not analytic.
  static bool AnalyticRay(const PhysicsBody& b, const Vec3& origin, const Vec3& dir, float& tOut, Vec3& nOut) {
    Quat inv = glm::inverse(b.rot);
    Vec3 o = inv * (origin - b.pos), d = inv * dir;
    Vec3 nLocal(0);
    float t;
    if (b.collider->kind() == Collider::Kind::Box) {
      float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
      int axis = -1;
      float sign = 1;
      for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
          if (std::fabs(o[i]) > b.half[i]) return false;
          continue;
        }
        float a = (-b.half[i] - o[i]) / d[i], c = (b.half[i] - o[i]) / d[i];
        float sg = -1;
        if (a > c) std::swap(a, c), sg = 1;
        if (a > t0) t0 = a, axis = i, sign = sg;
        t1 = std::min(t1, c);
      }
      if (axis < 0 || t0 > t1 || t0 < 0) return false;
      t = t0;
      nLocal[axis] = sign;
    } else {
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
        m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = length;
      best = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!Accept(filter, o)) return true;
      PhysicsBody& b = *BodyOf(o);
      const btVector3& lo = proxy->m_aabbMin;
      const btVector3& hi = proxy->m_aabbMax;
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
      btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
      btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                      o->getWorldTransform(), cb);
      if (cb.hasHit() && cb.m_closestHitFraction * length <= best) {
        best = cb.m_closestHitFraction * length;
        Vec3 n = Sky(cb.m_hitNormalWorld);
        float l = glm::length(n);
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

  // Bodies --------------------------------------------------------------------
  void BuildShape(PhysicsBody& b) {
    Collider& c = *b.collider;
    const Vec3 s = b.scale;
    b.shape.reset();
    b.meshData.reset();
    b.meshVerts.clear();
    b.meshIdx.clear();
    b.half = Vec3(0);
    switch (c.kind()) {
      case Collider::Kind::Box: {
        Vec3 h = glm::max(glm::abs(static_cast<BoxCollider&>(c).size * s) * 0.5f, Vec3(1e-4f));
        b.half = h;
        b.shape = std::make_unique<btBoxShape>(Bt(h));
        break;
      }
      case Collider::Kind::Sphere: {
        float r = std::max(1e-4f, std::fabs(static_cast<SphereCollider&>(c).radius) * MaxAbs(s));
        b.half = Vec3(r, 0, 1);
        b.shape = std::make_unique<btSphereShape>(r);
        break;
      }
      case Collider::Kind::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        int axis = std::clamp(cap.direction, 0, 2);
        float along = std::fabs(s[axis]);
        float cross = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
        float r = std::max(1e-4f, std::fabs(cap.radius) * cross);
        float cyl = std::max(0.0f, std::fabs(cap.height) * along - 2 * r);
        b.half = Vec3(r, cyl * 0.5f, static_cast<float>(axis));
        if (axis == 0)
          b.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 2)
          b.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else
          b.shape = std::make_unique<btCapsuleShape>(r, cyl);
        break;
      }
      case Collider::Kind::Character: {
        auto& cc = static_cast<CharacterController&>(c);
        float r = std::max(1e-3f, cc.radius);
        float cyl = std::max(0.0f, cc.height - 2 * r);
        b.half = Vec3(r, cyl * 0.5f, 1);
        b.shape = std::make_unique<btCapsuleShape>(r, cyl);
        break;
      }
      case Collider::Kind::Mesh: {
        auto& m = static_cast<MeshCollider&>(c);
        for (const Vec3& v : m.vertices) b.meshVerts.push_back(Bt(v * s));
        const std::size_t nv = m.vertices.size();
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
          std::uint32_t a = m.indices[i], bb = m.indices[i + 1], cc = m.indices[i + 2];
          if (a >= nv || bb >= nv || cc >= nv) continue;  // a bad index drops its triangle
          b.meshIdx.push_back(static_cast<int>(a));
          b.meshIdx.push_back(static_cast<int>(bb));
          b.meshIdx.push_back(static_cast<int>(cc));
        }
        if (b.meshIdx.empty()) break;
        b.meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(b.meshIdx.size() / 3), b.meshIdx.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(b.meshVerts.size()), reinterpret_cast<btScalar*>(b.meshVerts.data()),
            static_cast<int>(sizeof(btVector3)));
        b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshData.get(), true);
        break;
      }
    }
    b.trigger = c.isTrigger && c.kind() != Collider::Kind::Character;
    b.mover = c.kind() == Collider::Kind::Character;
    int flags = b.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (!b.mover) flags |= btCollisionObject::CF_STATIC_OBJECT;
    b.object.setCollisionFlags(flags);
    if (b.shape) b.object.setCollisionShape(b.shape.get());
  }

  void PlaceBody(PhysicsBody& b) {
    Collider& c = *b.collider;
    Transform& t = c.transform();
    if (b.mover) {
      b.rot = QuatIdentity();
      b.pos = t.position() + c.center;
    } else {
      b.rot = t.rotation();
      b.pos = t.position() + b.rot * (c.center * b.scale);
    }
    b.object.setWorldTransform(btTransform(Bt(b.rot), Bt(b.pos)));
    if (b.inWorld) world->updateSingleAabb(&b.object);
  }

  void SetInWorld(PhysicsBody& b, bool want) {
    want = want && b.shape;
    if (want == b.inWorld) return;
    if (want) {
      world->addCollisionObject(&b.object);
    } else {
      world->removeCollisionObject(&b.object);
    }
    b.inWorld = want;
  }

  // Re-reads pose and shape fields; cheap when nothing changed.
  void Refresh(PhysicsBody& b, bool force) {
    Collider& c = *b.collider;
    std::uint64_t change = c.transform().changeCount();
    bool moved = force || change != b.change;
    if (moved && !b.mover) b.scale = c.transform().lossyScale();
    ShapeKey key = MakeKey(c, b.scale);
    bool reshape = !(key == b.key);
    if (!moved && !reshape) return;
    ++epoch;
    if (reshape) {
      SetInWorld(b, false);
      b.key = key;
      BuildShape(b);
      PlaceBody(b);
      SetInWorld(b, true);
      b.needsCheck = true;
    } else {
      PlaceBody(b);
    }
    b.change = change;
  }

  void Prepare() {
    if (pending.empty()) return;
    for (auto& r : pending)
      if (Collider* c = r.get(); c && c->body_) Refresh(*c->body_, true);
    pending.clear();
  }

  void SyncAll() {
    pending.clear();
    for (auto& b : bodies) Refresh(*b, false);
  }

  void Add(Collider& c) {
    if (c.body_) return;
    auto b = std::make_unique<PhysicsBody>();
    b->collider = &c;
    b->index = bodies.size();
    b->object.setUserPointer(b.get());
    b->scale = c.transform().lossyScale();
    b->key = MakeKey(c, b->scale);
    BuildShape(*b);
    PlaceBody(*b);
    SetInWorld(*b, true);
    b->change = c.transform().changeCount();
    b->needsCheck = true;
    c.body_ = b.get();
    bodies.push_back(std::move(b));
    pending.emplace_back(&c);
    ++epoch;
  }

  void Remove(Collider& c) {
    PhysicsBody* b = c.body_;
    if (!b) return;
    SetInWorld(*b, false);
    c.body_ = nullptr;
    ++epoch;
    std::size_t i = b->index;
    if (i + 1 != bodies.size()) {
      std::swap(bodies[i], bodies.back());
      bodies[i]->index = i;
    }
    bodies.pop_back();
  }

  // Queries ---------------------------------------------------------------------
  struct ContactCb : btCollisionWorld::ContactResultCallback {
    ContactCb(const Filter& f, const btCollisionObject* me) : filter(f), me(me) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return Accept(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      float d = cp.getDistance();
      if (d > threshold) return 0;
      bool meFirst = w0->getCollisionObject() == me;
      const btCollisionObject* other = meFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      if (PhysicsBody* b = BodyOf(other); b && b->collider &&
                                          std::find(hits.begin(), hits.end(), b->collider) == hits.end())
        hits.push_back(b->collider);
      if (d < deepest) {
        deepest = d;
        normal = meFirst ? Sky(cp.m_normalWorldOnB) : -Sky(cp.m_normalWorldOnB);
      }
      return 0;
    }
    Filter filter;
    const btCollisionObject* me;
    float threshold = 0;
    std::vector<Collider*> hits;
    float deepest = std::numeric_limits<float>::max();
    Vec3 normal{0, 1, 0};
  };

  struct SweepCb : btCollisionWorld::ClosestConvexResultCallback {
    SweepCb(const btVector3& from, const btVector3& to, const Filter& f) : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return Accept(filter, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    Filter filter;
  };

  static std::vector<Collider*> Overlap(btCollisionWorld& w, btCollisionShape& shape, const btTransform& tr,
                                        const Filter& f) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(tr);
    ContactCb cb(f, &probe);
    w.contactTest(&probe, cb);
    return std::move(cb.hits);
  }

  // Trigger pairs ------------------------------------------------------------------
  std::vector<Collider*> TouchingOf(PhysicsBody& b) {
    if (!b.inWorld) return {};
    Filter f;
    f.self = &b.object;
    if (b.mover) {
      f.triggers = true;
      f.solids = false;
    } else {
      f.triggers = false;
      f.solids = true;
      f.onlyMovers = true;
    }
    ContactCb cb(f, &b.object);
    world->contactTest(&b.object, cb);
    return std::move(cb.hits);
  }

  void CheckBody(PhysicsBody& b, std::vector<Event>& events) {
    Collider* self = b.collider;
    b.needsCheck = false;
    b.checkedChange = self->transform().changeCount();
    if (!b.mover && !b.trigger) return;
    std::vector<Collider*> now = TouchingOf(b);
    for (auto it = pairs.begin(); it != pairs.end();) {
      const Collider* mine = b.mover ? it->first.second : it->first.first;
      const Collider* theirs = b.mover ? it->first.first : it->first.second;
      if (mine == self && std::find(now.begin(), now.end(), theirs) == now.end()) {
        events.push_back({false, it->second.triggerObject, it->second.moverObject});
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
    for (Collider* other : now) {
      Collider* trig = b.mover ? other : self;
      Collider* mov = b.mover ? self : other;
      auto key = std::make_pair(static_cast<const Collider*>(trig), static_cast<const Collider*>(mov));
      if (pairs.count(key)) continue;
      Pair p{Ref<Collider>(trig), Ref<Collider>(mov), Ref<GameObject>(&trig->gameObject()),
             Ref<GameObject>(&mov->gameObject())};
      pairs.emplace(key, p);
      events.push_back({true, p.triggerObject, p.moverObject});
    }
  }

  // Pairs whose collider left the collision world (switched off, deactivated).
  void EndStalePairs(std::vector<Event>& events) {
    for (auto it = pairs.begin(); it != pairs.end();) {
      Collider* t = it->second.trigger.get();
      Collider* m = it->second.mover.get();
      if (!t || !m || !t->body_ || !m->body_ || !t->body_->inWorld || !m->body_->inWorld) {
        events.push_back({false, it->second.triggerObject, it->second.moverObject});
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
  }

  void CheckMoved(std::vector<Event>& events) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      PhysicsBody& b = *bodies[i];
      if (!b.mover && !b.trigger) continue;
      Refresh(b, false);
      if (b.needsCheck || b.checkedChange != b.collider->transform().changeCount()) CheckBody(b, events);
    }
    EndStalePairs(events);
  }

  void Forget(Collider& c, bool notify, std::vector<Event>& events) {
    for (auto it = pairs.begin(); it != pairs.end();) {
      if (it->first.first == &c || it->first.second == &c) {
        if (notify) events.push_back({false, it->second.triggerObject, it->second.moverObject});
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
  }

  static void Send(GameObject* to, GameObject* other, bool enter) {
    if (!to || !other || !to->activeInHierarchy() || to->destroyRequested()) return;
    std::vector<Ref<Component>> comps;
    comps.reserve(to->components().size());
    for (auto& c : to->components()) comps.emplace_back(c.get());
    Ref<GameObject> self(to), them(other);
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c || c->destroyRequested()) continue;
      if (!self || !them || !to->activeInHierarchy() || to->destroyRequested()) return;
      if (enter)
        c->OnTriggerEnter(*other);
      else
        c->OnTriggerExit(*other);
    }
  }

  static void Deliver(std::vector<Event>& events) {
    for (auto& e : events) {
      Send(e.a.get(), e.b.get(), e.enter);
      Send(e.b.get(), e.a.get(), e.enter);
    }
  }

  // The mover -------------------------------------------------------------------------
  struct Hit {
    bool hit = false;
    float distance = 0;
    Vec3 normal{0};
    Vec3 point{0};
  };

  Hit Sweep(PhysicsBody& b, const Vec3& from, const Vec3& dir, float length) {
    Hit h;
    if (length <= 1e-7f) return h;
    Filter f;
    f.self = &b.object;
    Vec3 to = from + dir * length;
    SweepCb cb(Bt(from), Bt(to), f);
    btTransform a(btQuaternion::getIdentity(), Bt(from)), z(btQuaternion::getIdentity(), Bt(to));
    world->convexSweepTest(static_cast<btConvexShape*>(b.shape.get()), a, z, cb, 0);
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

  Vec3 Depenetrate(PhysicsBody& b, Vec3 pos) {
    for (int i = 0; i < 4; ++i) {
      b.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(pos)));
      Filter f;
      f.self = &b.object;
      ContactCb cb(f, &b.object);
      world->contactTest(&b.object, cb);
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
  Vec3 Slide(PhysicsBody& b, Vec3 pos, const Vec3& motion, bool vertical, float cosSlope, float tol,
             std::uint32_t& flags, float* lowSide = nullptr) {
    constexpr float kGap = CharacterController::kContactGap;
    Vec3 rem = motion;
    for (int i = 0; i < 4; ++i) {
      float len = glm::length(rem);
      if (len < 1e-6f) break;
      Vec3 dir = rem / len;
      Hit h = Sweep(b, pos, dir, len + tol);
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

  CollisionFlags Move(CharacterController& cc, const Vec3& motion) {
    constexpr float kGap = CharacterController::kContactGap;
    Prepare();
    PhysicsBody& b = *cc.body_;
    Refresh(b, false);
    Transform& t = cc.transform();
    const Vec3 feet = t.position();
    Vec3 pos = feet + cc.center;
    if (b.settledEpoch != epoch) pos = Depenetrate(b, pos);
    const float cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad);
    const float tol = std::max(cc.skinWidth, 2 * kGap);
    std::uint32_t flags = 0;

    Vec3 h(motion.x, 0, motion.z), v(0, motion.y, 0);
    if (glm::length(h) > 1e-7f) {
      std::uint32_t fa = 0;
      float lowSide = std::numeric_limits<float>::max();
      Vec3 a = Slide(b, pos, h, false, cosSlope, tol, fa, &lowSide);
      if ((fa & CollisionSides) && cc.stepOffset > 0 && cc.isGrounded() && lowSide <= cc.stepOffset + tol) {
        // Step up: rise, walk, settle; keep it when it got further on solid ground.
        float want = cc.stepOffset + kGap;
        Hit up = Sweep(b, pos, kUp, want + tol);
        float risen = up.hit ? std::clamp(up.distance - kGap, 0.0f, want) : want;
        if (risen > 0.01f) {
          std::uint32_t fb = 0;
          Vec3 raised = Slide(b, pos + kUp * risen, h, false, cosSlope, tol, fb);
          Hit down = Sweep(b, raised, -kUp, risen + tol);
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
      pos = Slide(b, pos, v, true, cosSlope, tol, fv);
      flags |= fv;
    }

    const Vec3 newFeet = pos - cc.center;
    t.SetPosition(newFeet);
    b.pos = pos;
    b.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(pos)));
    if (b.inWorld) world->updateSingleAabb(&b.object);
    b.change = t.changeCount();
    b.settledEpoch = epoch;

    const float dt = owner.world().time().deltaTime;
    cc.velocity_ = dt > 0 ? (newFeet - feet) / dt : Vec3(0);
    cc.flags_ = static_cast<CollisionFlags>(flags);
    cc.grounded_ = (flags & CollisionBelow) != 0;

    std::vector<Event> events;
    CheckBody(b, events);
    Deliver(events);
    return cc.flags_;
  }
};

// PhysicsWorld ------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhase(FramePhase phase) {
  if (phase == FramePhase::EarlyUpdate) {
    impl_->SyncAll();
  } else if (phase == FramePhase::AfterLateUpdate) {
    CheckTriggers();
  }
}

void PhysicsWorld::OnSceneUnloaded() {
  for (auto it = impl_->pairs.begin(); it != impl_->pairs.end();) {
    if (!it->second.trigger || !it->second.mover)
      it = impl_->pairs.erase(it);
    else
      ++it;
  }
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

void PhysicsWorld::CheckTriggers() {
  std::vector<Impl::Event> events;
  impl_->Prepare();
  impl_->CheckMoved(events);
  Impl::Deliver(events);
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::triggerPairCount() const { return impl_->pairs.size(); }

void PhysicsWorld::Add(Collider& c) { impl_->Add(c); }
void PhysicsWorld::Remove(Collider& c) { impl_->Remove(c); }
void PhysicsWorld::Forget(Collider& c, bool notify) {
  std::vector<Impl::Event> events;
  impl_->Forget(c, notify, events);
  Impl::Deliver(events);
}

CollisionFlags PhysicsWorld::MoveCharacter(CharacterController& cc, const Vec3& motion) {
  // A broken motion (NaN, infinity) would poison the object's position for good.
  if (!cc.body_ || !Finite(motion) || !Finite(cc.transform().position())) return CollisionNone;
  return impl_->Move(cc, motion);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers q) {
  float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0) || !Finite(origin) || !Finite(direction)) return false;
  impl_->Prepare();
  const float dist = std::min(maxDistance, 1e6f);
  const Vec3 dir = direction / len;
  Impl::Filter f;
  f.mask = mask == kAllLayers ? kDefaultRaycastLayers : mask;
  f.triggers = q == QueryTriggers::Collide;
  Impl::RayWalk walk(origin, dir, dist, f);
  impl_->broadphase->rayTest(Bt(origin), Bt(origin + dir * dist), walk);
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
  Quat rot = len > 1e-6f ? glm::rotation(kUp, axis / len) : QuatIdentity();
  btCapsuleShape shape(radius, len);
  Impl::Filter f;
  f.mask = mask;
  f.triggers = q == QueryTriggers::Collide;
  auto hits = Impl::Overlap(*impl_->world, shape, btTransform(Bt(rot), Bt((p0 + p1) * 0.5f)), f);
  return !hits.empty();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& c, float r, LayerMask mask, QueryTriggers q) {
  if (!(r > 0) || !std::isfinite(r) || !Finite(c)) return {};
  impl_->Prepare();
  btSphereShape shape(r);
  Impl::Filter f;
  f.mask = mask;
  f.triggers = q == QueryTriggers::Collide;
  return Impl::Overlap(*impl_->world, shape, btTransform(btQuaternion::getIdentity(), Bt(c)), f);
}

}  // namespace sky
