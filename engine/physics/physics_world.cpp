/*
 * Forwards frame phases, collider registration and counters to Impl. Moved colliders are
 * synchronised in EarlyUpdate, and trigger pairs are checked in AfterLateUpdate, once the frame's
 * updates have moved things.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/physics_world_impl.h"

namespace sky {

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}
// Defined here because destroying impl_ needs the complete Impl.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhase(FramePhase phase) {
  if (phase == FramePhase::EarlyUpdate) {
    impl_->SyncAll();
  } else if (phase == FramePhase::AfterLateUpdate) {
    CheckTriggers();
  }
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

std::size_t PhysicsWorld::colliderCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::syncedLastFrame() const { return impl_->synced; }
std::size_t PhysicsWorld::triggerPairCount() const { return impl_->pairs.size(); }

void PhysicsWorld::Add(Collider& c) { impl_->Add(c); }
void PhysicsWorld::Remove(Collider& c) { impl_->Remove(c); }
void PhysicsWorld::ShapeChanged(Collider& c) {
  // A collider without a body is skipped.
  if (c.body_) impl_->Enlist(*c.body_);
}

}  // namespace sky
