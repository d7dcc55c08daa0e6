/*
 * Gives each registered collider a Bullet body and keeps that body's shape, pose and bounds in
 * step with the component. Add builds a body or reuses a spare one, and Remove takes it out of the
 * world and may keep it for reuse. In between, SyncAll works through the pending and changed
 * lists, and Refresh compares shape keys to choose between rebuilding a shape and just placing it
 * again. The body's address must stay fixed while registered, because the collider, the Bullet
 * object and the lists point to it.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world_impl.h"

namespace sky {

namespace {
using detail::PhysicsBody;
using detail::ShapeKey;

// Collects the values a shape is built from, plus centre and trigger flag, so that two keys can be
// compared instead of two shapes.
ShapeKey MakeKey(const Collider& c, const Vec3& scale) {
  ShapeKey k;
  k.kind = static_cast<int>(c.kind());
  k.trigger = c.isTrigger;
  k.v[0] = c.center.x, k.v[1] = c.center.y, k.v[2] = c.center.z;
  k.v[3] = scale.x, k.v[4] = scale.y, k.v[5] = scale.z;
  k.version = c.shapeVersion();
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
      // Mesh contents are sampled, not compared: the counts and this one sum are cheap, and other
      // edits show up through the version from MarkShapeChanged.
      k.v[6] = m.vertices.empty() ? 0 : m.vertices.front().x + m.vertices.back().y;
      break;
    }
    case Collider::Kind::Character: {
      auto& cc = static_cast<const CharacterController&>(c);
      // The character ignores scale, so a fixed 1 keeps a scaled object from forcing a rebuild.
      k.v[3] = k.v[4] = k.v[5] = 1;
      k.v[6] = cc.radius, k.v[7] = cc.height;
      break;
    }
  }
  return k;
}
}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  dispatcher = std::make_unique<btCollisionDispatcher>(&config);
  pairCache = std::make_unique<btNullPairCache>();
  broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
  // Bullet would look for new overlapping pairs at every bounds change; nothing
  // here keeps pairs (every query asks the tree itself), so that search is skipped.
  broadphase->m_deferedcollide = true;
  world = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), &config);
  MakeSparePairs(kSparePairsAtStart);
}

PhysicsWorld::Impl::~Impl() {
  // The listeners point into watches, which dies with this object, so the transforms must let go
  // of them first.
  for (auto& [t, watch] : watches) t->SetListener(nullptr);
  for (auto& b : bodies) {
    if (b->inWorld) world->removeCollisionObject(&b->object);
    // Colliders may outlive this object; a null body_ makes them count as unregistered.
    if (b->collider) b->collider->body_ = nullptr;
  }
  bodies.clear();
}

void PhysicsWorld::Impl::BuildShape(PhysicsBody& b) {
  Collider& c = *b.collider;
  const Vec3 s = b.scale;
  // The shape goes before its mesh data, since a Bullet mesh shape refers to those arrays and does
  // not copy them.
  b.shape.reset();
  b.meshData.reset();
  b.meshVerts.clear();
  b.meshIdx.clear();
  // The meaning of half depends on the kind: half extents for a box, (radius, 0, 1) for a sphere,
  // and (radius, half cylinder length, axis) for capsules and characters.
  b.half = Vec3(0);
  switch (c.kind()) {
    case Collider::Kind::Box: {
      // The minimum gives a flat box, such as one with size 0 on Y, a little thickness.
      Vec3 h = glm::max(glm::abs(static_cast<BoxCollider&>(c).size * s) * 0.5f, Vec3(1e-4f));
      b.half = h;
      b.shape = std::make_unique<btBoxShape>(Bt(h));
      // Bullet rounds a box's edges by its margin (4 cm); ours are sharp, as
      // the ray cast and the mover's closed-form sweep see them.
      b.shape->setMargin(0);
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
      // Bullet wants the length between the cap centres: height 2 and radius 0.5 at scale 1 give 2
      // - 1 = 1, stored as a half length of 0.5.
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
      // Scale is baked into the vertices because the body's transform carries just rotation and
      // position.
      for (const Vec3& v : m.vertices) b.meshVerts.push_back(Bt(v * s));
      const std::size_t nv = m.vertices.size();
      // An incomplete last triple is dropped: 7 indices give two triangles.
      for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        std::uint32_t a = m.indices[i], bb = m.indices[i + 1], cc = m.indices[i + 2];
        if (a >= nv || bb >= nv || cc >= nv) continue;  // a bad index drops its triangle
        b.meshIdx.push_back(static_cast<int>(a));
        b.meshIdx.push_back(static_cast<int>(bb));
        b.meshIdx.push_back(static_cast<int>(cc));
      }
      // With no valid triangle the shape stays null, and SetInWorld then keeps the body out of the
      // world.
      if (b.meshIdx.empty()) break;
      // Bullet keeps pointers into meshIdx and meshVerts, so neither may be changed or resized
      // while the shape exists.
      b.meshData = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(b.meshIdx.size() / 3), b.meshIdx.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(b.meshVerts.size()), reinterpret_cast<btScalar*>(b.meshVerts.data()),
          static_cast<int>(sizeof(btVector3)));
      b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshData.get(), true);
      break;
    }
  }
  SetKindFlags(b);
}

// Separate from BuildShape so that Add can reuse a spare body's shape and still set its flags. A
// character's isTrigger is ignored, and everything but a character is marked static.
void PhysicsWorld::Impl::SetKindFlags(PhysicsBody& b) {
  const Collider& c = *b.collider;
  b.trigger = c.isTrigger && c.kind() != Collider::Kind::Character;
  b.mover = c.kind() == Collider::Kind::Character;
  int flags = b.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (!b.mover) flags |= btCollisionObject::CF_STATIC_OBJECT;
  b.object.setCollisionFlags(flags);
  if (b.shape) b.object.setCollisionShape(b.shape.get());
}

void PhysicsWorld::Impl::PlaceBody(PhysicsBody& b) {
  Collider& c = *b.collider;
  Transform& t = c.transform();
  if (b.mover) {
    b.rot = QuatIdentity();
    // The capsule stays upright, so its centre offset is neither rotated nor scaled. For other
    // kinds, a centre of (0, 1, 0) at scale 2 lies 2 units along the object's own up axis.
    b.pos = t.position() + c.center;
  } else {
    b.rot = t.rotation();
    b.pos = t.position() + b.rot * (c.center * b.scale);
  }
  b.object.setWorldTransform(btTransform(Bt(b.rot), Bt(b.pos)));
  UpdateBounds(b);
  if (c.kind() == Collider::Kind::Box) {
    b.sweepBox.center = b.pos;
    b.sweepBox.axes = glm::mat3_cast(b.rot);
    b.sweepBox.half = b.half;
    b.sweepBox.upAxis = detail::UprightAxis(b.sweepBox.axes);
    // An exact comparison: even a tiny rotation makes the box count as not aligned.
    b.sweepBox.aligned = b.sweepBox.axes == glm::mat3(1);
  }
}

void PhysicsWorld::Impl::UpdateBounds(PhysicsBody& b) {
  // Outside the world there is no broadphase proxy to update; Bullet computes the bounds itself
  // when the object is added.
  if (!b.inWorld) return;
  if (!b.mover) {
    world->updateSingleAabb(&b.object);
    return;
  }
  // The upright capsule's own bounds (what its shape's getAabb gives).
  const btVector3 ext(b.half.x, b.half.x + b.half.y, b.half.x), centre = Bt(b.pos);
  const btVector3 lo = centre - ext, hi = centre + ext;
  btBroadphaseProxy* proxy = b.object.getBroadphaseHandle();
  const btVector3 &held0 = proxy->m_aabbMin, &held1 = proxy->m_aabbMax;
  // The stored bounds are padded, so small moves stay inside them and leave the tree untouched.
  // They may therefore be larger than the capsule, but they still contain it.
  if (held0.x() <= lo.x() && held0.y() <= lo.y() && held0.z() <= lo.z() && hi.x() <= held1.x() &&
      hi.y() <= held1.y() && hi.z() <= held1.z())
    return;
  const btVector3 pad(kMoverBoundsPad, kMoverBoundsPad, kMoverBoundsPad);
  broadphase->setAabb(proxy, lo - pad, hi + pad, dispatcher.get());
}

void PhysicsWorld::Impl::SetInWorld(PhysicsBody& b, bool want) {
  // A body without a shape cannot enter the world, whatever the caller asks for.
  want = want && b.shape;
  if (want == b.inWorld) return;
  if (want) {
    world->addCollisionObject(&b.object);
  } else {
    world->removeCollisionObject(&b.object);
  }
  b.inWorld = want;
}

void PhysicsWorld::Impl::Refresh(PhysicsBody& b, bool force) {
  Collider& c = *b.collider;
  std::uint64_t change = c.transform().changeCount();
  // A forced refresh places the body again even when the transform's change count is the same.
  bool moved = force || change != b.change;
  if (moved && !b.mover) b.scale = c.transform().lossyScale();
  ShapeKey key = MakeKey(c, b.scale);
  bool reshape = !(key == b.key);
  if (!moved && !reshape) return;
  ++epoch;
  if (reshape) {
    // The body leaves the world before its old shape is freed, and is placed before it returns, so
    // that Bullet adds it with bounds for the new shape and pose.
    SetInWorld(b, false);
    b.key = key;
    BuildShape(b);
    PlaceBody(b);
    SetInWorld(b, true);
    b.needsCheck = true;
    NeedCheck(b);
  } else {
    PlaceBody(b);
  }
  b.change = change;
}

void PhysicsWorld::Impl::Prepare() {
  if (pending.empty()) return;
  for (auto& r : pending) {
    Collider* c = r.get();
    // Entries outlive a removal, so the collider may be gone or have no body by now.
    if (!c || !c->body_) continue;
    // Forced, because fields may have been set after Add read them; this is how they reach the
    // next query.
    Refresh(*c->body_, true);
    if (!c->body_->mover && !c->body_->trigger) ++addedSinceRebuild;
  }
  pending.clear();
  // Bullet's tree grows by insertion, one collider at a time, and is never
  // rebalanced here; once as much standing scenery as a scene load has come in,
  // it is rebuilt, which makes every later query (and every Move) walk fewer
  // nodes. Movers and trigger volumes (bots, pick-ups) come and go during play
  // and never cause a rebuild, so play has no such pause.
  if (addedSinceRebuild >= kRebuildAfter && addedSinceRebuild * 4 >= bodies.size()) {
    broadphase->m_sets[0].optimizeTopDown(kRebuildLeafGroup);
    broadphase->m_sets[1].optimizeTopDown(kRebuildLeafGroup);
    addedSinceRebuild = 0;
  }
}

void PhysicsWorld::Impl::SyncOne(PhysicsBody& b) {
  b.listed = false;
  Refresh(b, false);
  const Transform& t = b.collider->transform();
  (void)t.localToWorldMatrix();
  // Queues the body for a check if its transform has changed since the count in checkedChange,
  // even when Refresh found nothing to do.
  if (b.checkedChange != t.changeCount()) NeedCheck(b);
}

void PhysicsWorld::Impl::SyncAll() {
  // Counted first, because Prepare empties the pending list. A body in both lists counts twice.
  synced = pending.size() + changed.size();
  Prepare();
  for (PhysicsBody* b : changed) SyncOne(*b);
  changed.clear();
}

// Colliders on one transform share a single watch, since the transform is given one listener for
// all of them. Spare map nodes are reused to save allocations.
void PhysicsWorld::Impl::StartWatching(PhysicsBody& b) {
  Transform& t = b.collider->transform();
  auto it = watches.find(&t);
  if (it == watches.end() && !spareWatches.empty()) {
    auto node = std::move(spareWatches.back());
    spareWatches.pop_back();
    node.key() = &t;
    it = watches.insert(std::move(node)).position;
  } else if (it == watches.end()) {
    it = watches.try_emplace(&t).first;
  }
  Watch& watch = it->second;
  watch.impl = this;
  watch.bodies.push_back(&b);
  t.SetListener(&watch);
}

void PhysicsWorld::Impl::StopWatching(PhysicsBody& b) {
  Transform& t = b.collider->transform();
  auto it = watches.find(&t);
  if (it == watches.end()) return;
  auto& list = it->second.bodies;
  list.erase(std::remove(list.begin(), list.end(), &b), list.end());
  // The listener stays until the last collider on this transform has gone.
  if (list.empty()) {
    t.SetListener(nullptr);
    spareWatches.push_back(watches.extract(it));  // the list keeps its storage
  }
}

std::unique_ptr<detail::PhysicsBody> PhysicsWorld::Impl::TakeSpareBody(const detail::ShapeKey& key) {
  if (spareBodies.empty()) return nullptr;
  // One whose shape fits as it is, else any (its shape is built again).
  std::size_t pick = spareBodies.size() - 1;
  for (std::size_t i = 0; i < spareBodies.size(); ++i)
    if (SameShape(spareBodies[i]->key, key)) {
      pick = i;
      break;
    }
  std::unique_ptr<PhysicsBody> b = std::move(spareBodies[pick]);
  // The last spare fills the gap, so nothing else has to shift; the order of spares does not
  // matter.
  spareBodies[pick] = std::move(spareBodies.back());
  spareBodies.pop_back();
  return b;
}

void PhysicsWorld::Impl::Add(Collider& c) {
  if (c.body_) return;
  const Vec3 scale = c.transform().lossyScale();
  const ShapeKey key = MakeKey(c, scale);
  std::unique_ptr<PhysicsBody> b = TakeSpareBody(key);
  // Must be worked out before the spare's key is overwritten below, or the comparison would match
  // every time.
  const bool shaped = b && b->shape && SameShape(b->key, key);
  if (b)
    b->Reset();
  else
    b = std::make_unique<PhysicsBody>();
  b->collider = &c;
  b->index = bodies.size();
  b->object.setUserPointer(b.get());
  b->scale = scale;
  b->key = key;
  // A matching spare keeps its shape, which saves most for a mesh with its triangle tree.
  if (shaped)
    SetKindFlags(*b);
  else
    BuildShape(*b);
  PlaceBody(*b);
  SetInWorld(*b, true);
  b->change = c.transform().changeCount();
  b->needsCheck = true;
  c.body_ = b.get();
  StartWatching(*b);
  NeedCheck(*b);
  // Moving the unique_ptr does not move the body, so the pointers taken above stay valid.
  bodies.push_back(std::move(b));
  // Queued so that Prepare reads the fields again before use.
  pending.emplace_back(&c);
  ++epoch;
}

void PhysicsWorld::Impl::Remove(Collider& c) {
  PhysicsBody* b = c.body_;
  if (!b) return;
  SetInWorld(*b, false);
  StopWatching(*b);
  // Both work lists hold raw pointers, so the body must leave them before it is recycled or freed.
  if (b->listed) changed.erase(std::find(changed.begin(), changed.end(), b));
  if (b->checkListed) unchecked.erase(std::find(unchecked.begin(), unchecked.end(), b));
  c.body_ = nullptr;
  ++epoch;
  std::size_t i = b->index;
  // The last body takes the freed slot: removing index 1 of 4 moves body 3 to index 1, and its
  // stored index must follow.
  if (i + 1 != bodies.size()) {
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
  }
  std::unique_ptr<PhysicsBody> gone = std::move(bodies.back());
  bodies.pop_back();
  gone->collider = nullptr;
  // The spare keeps its shape and key for TakeSpareBody to match; beyond the limit the body is
  // freed here.
  if (spareBodies.size() < kMaxSpareBodies) spareBodies.push_back(std::move(gone));
}

}  // namespace sky
