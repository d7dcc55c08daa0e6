#pragma once
// Inside the collision world (engine/physics only): the Bullet body behind each
// collider, the filters every query shares and the state the parts of
// PhysicsWorld work on. Bodies live in physics_bodies.cpp, queries in
// physics_queries.cpp, trigger pairs in trigger_pairs.cpp and the mover's
// sweeps in character_controller.cpp.
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/capsule_sweep.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"

namespace sky {

inline btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 Sky(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

namespace detail {

// Everything that decides a collider's shape; a change rebuilds the shape.
struct ShapeKey {
  int kind = -1;
  float v[10] = {};
  std::size_t n0 = 0, n1 = 0;
  std::uint64_t version = 0;  // Collider::shapeVersion()
  bool trigger = false;
  bool operator==(const ShapeKey&) const = default;
};

// A shape built for one key serves any collider with the same one (a mesh's
// key holds only its sizes, so meshes are always built again).
inline bool SameShape(ShapeKey a, const ShapeKey& b) {
  a.version = b.version;  // counts one collider's changes, not part of the shape
  return a.kind != static_cast<int>(Collider::Kind::Mesh) && a == b;
}

// What a body knows of its collider while it is in the world; a body taken
// back from the spare list starts again from these values.
struct BodyState {
  Collider* collider = nullptr;
  Vec3 scale{1};
  std::uint64_t change = 0;         // transform changeCount last pushed
  std::uint64_t checkedChange = 0;  // transform changeCount at the last trigger check
  std::uint64_t settledEpoch = 0;   // movers: world epoch when the last Move ended clear of everything
  float slopeLimit = std::numeric_limits<float>::quiet_NaN(), cosSlope = 0;  // movers: the cosine of this limit
  bool needsCheck = true;
  bool listed = false;       // in Impl::changed
  bool checkListed = false;  // in Impl::unchecked
  bool inWorld = false;
  bool trigger = false;
  bool mover = false;
  std::size_t index = 0;
  // Pose used for point containment.
  Vec3 pos{0};
  Quat rot = QuatIdentity();
  SweepBox sweepBox;  // boxes: the pose the mover's closed-form sweep uses
};

struct PhysicsBody : BodyState {
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<btVector3> meshVerts;
  std::vector<int> meshIdx;
  ShapeKey key;
  Vec3 half{0};  // box half extents; for round shapes (radius, half segment, axis)

  // Back to a new body's state; the shape and what it was built from stay.
  void Reset() { static_cast<BodyState&>(*this) = BodyState{}; }
};

}  // namespace detail

struct PhysicsWorld::Impl {
  using PhysicsBody = detail::PhysicsBody;

  explicit Impl(PhysicsWorld& o);
  ~Impl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btNullPairCache> pairCache;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  // Bodies of colliders that left the world, kept with their shapes: a
  // collider switched off and on again (a teleported mover, a pick-up placed
  // again) takes one back, its own shape when the size is the same, instead of
  // allocating a body, a shape and a watch.
  std::vector<std::unique_ptr<PhysicsBody>> spareBodies;
  static constexpr std::size_t kMaxSpareBodies = 64;
  std::unique_ptr<PhysicsBody> TakeSpareBody(const detail::ShapeKey& key);
  std::vector<Ref<Collider>> pending;  // added since the last query or frame: re-read before use
  // Solid colliders other than movers added since the broadphase tree was last
  // rebuilt (counted in Prepare): at least kRebuildAfter that are a quarter of
  // all bodies or more rebuild it, split top down into groups of kRebuildLeafGroup that are then
  // paired bottom up (about 2 ms for the city's 320 colliders, 6 ms for 500;
  // smaller groups build faster but make a worse tree around big slabs).
  std::size_t addedSinceRebuild = 0;
  static constexpr std::size_t kRebuildAfter = 16;
  static constexpr int kRebuildLeafGroup = 128;
  // Grows whenever a collider appears, vanishes, changes or is moved by anything
  // but its own sweep; a mover that ended its last Move clear, with nothing
  // changed since, needs no push-out at the start of the next.
  std::uint64_t epoch = 1;

  struct Pair {
    Ref<Collider> trigger, mover;
    Ref<GameObject> triggerObject, moverObject;
  };
  using PairMap = std::map<std::pair<const Collider*, const Collider*>, Pair>;
  PairMap pairs;  // (trigger, mover)
  // Nodes of ended pairs, reused by the next ones (a pair per touch would
  // otherwise allocate a node).
  std::vector<PairMap::node_type> sparePairs;
  // Made when the spare nodes run out: this many at first, then a batch as
  // large as half the pairs made so far (at most kPairBatch), so a new most
  // pairs at once seldom needs the heap during play.
  static constexpr std::size_t kSparePairsAtStart = 32, kPairBatch = 64;
  std::size_t pairNodesMade = 0;
  void MakeSparePairs(std::size_t count);
  void BeginPair(const PairMap::key_type& key, const Pair& p);
  PairMap::iterator EndPair(PairMap::iterator it);  // the next one

  // Colliders told moved by their transforms (or marked changed) since they were
  // last synchronised, and movers and trigger volumes waiting for a trigger
  // check: the frame's work follows these lists, never the whole world.
  std::vector<PhysicsBody*> changed, unchecked;
  struct Watch final : TransformListener {
    Impl* impl = nullptr;
    std::vector<PhysicsBody*> bodies;  // the colliders on this transform
    void OnTransformChanged(Transform&) override {
      for (PhysicsBody* b : bodies) impl->Enlist(*b);
    }
  };
  std::unordered_map<Transform*, Watch> watches;
  std::vector<decltype(watches)::node_type> spareWatches;  // ended watches' nodes, reused
  std::size_t synced = 0;  // colliders the last SyncAll looked at

  // The shapes near the Move in progress (character_controller.cpp), kept
  // between Moves so that a Move allocates nothing once they have grown.
  struct Nearby {
    enum class Sweep : std::uint8_t { Box, Mover, Bullet };  // how the mover's sweep meets it
    PhysicsBody* body;
    btVector3 lo, hi;  // broadphase bounds
    Sweep sweep = Sweep::Bullet;
  };
  struct MoverScratch {
    std::vector<Nearby> nearby, triggers;
    btVector3 lo, hi;  // the gathered region
  };
  MoverScratch scratch;
  // Every mover sweep through Bullet's convex cast and every capsule contact
  // test through Bullet's contact test (for comparisons).
  bool generalSweeps = false;
  struct Event {
    bool enter;
    Ref<GameObject> a, b;
  };

  // Filters and callbacks (physics_queries.cpp) ------------------------------------------------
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

  struct ContactCb : btCollisionWorld::ContactResultCallback {
    // hits: where the touched colliders go (cleared first); null when only the
    // deepest contact is wanted.
    ContactCb(const Filter& f, const btCollisionObject* me, std::vector<Collider*>* hits = nullptr)
        : filter(f), me(me), hits(hits) {
      if (hits) hits->clear();
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override;
    Filter filter;
    const btCollisionObject* me;
    float threshold = 0;
    std::vector<Collider*>* hits;
    float deepest = std::numeric_limits<float>::max();
    Vec3 normal{0, 1, 0};
  };

  struct SweepCb : btCollisionWorld::ClosestConvexResultCallback {
    SweepCb(const btVector3& from, const btVector3& to, const Filter& f) : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    Filter filter;
  };

  // The colliders an upright capsule touches (centre, half segment, radius),
  // in the broadphase's order, into `out` (cleared first) or, with `out` null,
  // only whether there is one. Upright boxes, spheres and movers are tested in
  // closed form, other shapes by Bullet's contact test against `probe` (the
  // same capsule as a collision object). False when it touches nothing.
  bool UprightCapsuleContacts(btCollisionObject& probe, const Vec3& centre, float halfSegment, float radius,
                              const Filter& f, std::vector<Collider*>* out);
  // The colliders overlapping `shape` at `tr`, into `out` (cleared first).
  static void Overlap(btCollisionWorld& w, btCollisionShape& shape, const btTransform& tr, const Filter& f,
                      std::vector<Collider*>& out);

  // Bodies (physics_bodies.cpp) --------------------------------------------------
  void BuildShape(PhysicsBody& b);
  void SetKindFlags(PhysicsBody& b);  // trigger, mover and Bullet's flags, from the collider
  void PlaceBody(PhysicsBody& b);
  void SetInWorld(PhysicsBody& b, bool want);
  // Pushes the body's bounds into the broadphase. A mover's are held a little
  // larger than the capsule (kMoverBoundsPad), so most Moves leave the tree as
  // it is; every query tests the shape itself after the broadphase.
  static constexpr float kMoverBoundsPad = 0.25f;
  void UpdateBounds(PhysicsBody& b);
  // Re-reads pose and shape fields; cheap when nothing changed.
  void Refresh(PhysicsBody& b, bool force);
  // Re-reads the colliders added since the last query or frame.
  void Prepare();
  void SyncAll();
  void Add(Collider& c);
  void Remove(Collider& c);
  void Enlist(PhysicsBody& b) {
    if (b.listed) return;
    b.listed = true;
    changed.push_back(&b);
  }
  void NeedCheck(PhysicsBody& b) {
    if (b.checkListed || !(b.mover || b.trigger)) return;
    b.checkListed = true;
    unchecked.push_back(&b);
  }
  // Synchronises one listed collider and reads its pose (so its transform tells again).
  void SyncOne(PhysicsBody& b);
  void StartWatching(PhysicsBody& b);
  void StopWatching(PhysicsBody& b);

  // Trigger pairs (trigger_pairs.cpp) -------------------------------------------
  // The colliders `b` touches now, into `out` (cleared first).
  void TouchingOf(PhysicsBody& b, std::vector<Collider*>& out);
  // Query buffers kept between frames, so steady queries allocate nothing.
  std::vector<Collider*> touchingScratch;
  std::vector<Collider*> overlapScratch;
  std::vector<Collider*> pairScratch;  // one Bullet contact test in UprightCapsuleContacts
  // mayTouch false: the caller knows no trigger volume is near (no contact test).
  void CheckBody(PhysicsBody& b, std::vector<Event>& events, bool mayTouch = true);
  // Pairs whose collider left the collision world (switched off, deactivated).
  void EndStalePairs(std::vector<Event>& events);
  void CheckMoved(std::vector<Event>& events);
  void Forget(Collider& c, bool notify, std::vector<Event>& events);
  static void Deliver(std::vector<Event>& events);
  // Event lists kept between calls, so steady contacts allocate nothing. A
  // delivery may move another body (a handler calls Move), so each call in
  // flight takes its own list: `EventList events(*impl_);`.
  std::vector<std::unique_ptr<std::vector<Event>>> eventLists;
  std::size_t eventListsInUse = 0;
  class EventList {
   public:
    explicit EventList(Impl& impl);
    ~EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;
    std::vector<Event>& operator*() { return list_; }

   private:
    Impl& impl_;
    std::vector<Event>& list_;
  };
};

}  // namespace sky
