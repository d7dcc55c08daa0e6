#pragma once
// The per-world collision world (Bullet, collision detection only): holds
// every enabled collider, syncs moved ones once per frame
// (FramePhase::EarlyUpdate), checks moved trigger volumes and movers once per
// frame (FramePhase::AfterLateUpdate) and answers the queries behind Physics::.
//
// Trigger rules. A trigger pair is a trigger collider and a mover
// (CharacterController) that overlap. Each pair gets one OnTriggerEnter when it
// starts and one OnTriggerExit when it ends, delivered to every component on
// both objects (the other object as the argument). Pairs are checked after
// every Move of the mover and once per frame for trigger volumes and movers that
// were moved, enabled or disabled by other means, so:
//   - a teleport out of a volume (mover off, position set, mover on) gives the
//     exit at the next check; a teleport within the same volume gives nothing;
//   - a collider switched off, or an object deactivated, inside a volume ends
//     its pairs at the next check: the exit goes to whichever objects are still
//     active (an inactive object gets no callbacks);
//   - a collider destroyed inside a volume ends its pairs at once: the exit goes
//     to the surviving object; nothing is delivered to an object being
//     destroyed, and a scene unload ends pairs silently.
// Callbacks go to components of active objects even when the component itself
// is disabled, like the engine's other physics messages.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"

namespace sky {

class Collider;
class CharacterController;

class PhysicsWorld : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  void OnPhase(FramePhase phase) override;
  void OnSceneUnloaded() override;
  int order() const override { return -100; }

  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
               QueryTriggers q);
  bool CheckCapsule(const Vec3& p0, const Vec3& p1, float radius, LayerMask mask, QueryTriggers q);
  std::vector<Collider*> OverlapSphere(const Vec3& c, float r, LayerMask mask, QueryTriggers q);
  // Pushes every moved or changed collider into the collision world.
  void SyncTransforms();
  // Runs the trigger check of every moved volume and mover now.
  void CheckTriggers();

  // The mover's sweep: `cc`'s capsule with its centre moved from `from` along
  // unit `dir` for `length`, the nearest touch of anything solid but itself.
  // Boxes and other movers are solved in closed form; `general` sends every
  // shape through Bullet's convex cast instead (tests compare the two).
  struct SweepResult {
    bool hit = false;
    float distance = 0;
    Vec3 normal{0}, point{0};
  };
  SweepResult SweepMover(CharacterController& cc, const Vec3& from, const Vec3& dir, float length, bool general);
  // Every Move through Bullet's convex cast, and every capsule contact test
  // (CheckCapsule, a mover's trigger check) through Bullet's contact test,
  // instead of the closed forms for upright boxes, spheres and movers (for
  // comparisons).
  void UseGeneralSweeps(bool on);

  std::size_t colliderCount() const;
  // Colliders the last frame's sync looked at: those moved or changed, not all.
  std::size_t syncedLastFrame() const;
  std::size_t triggerPairCount() const;
  World& world() const { return world_; }

  struct Impl;

 private:
  friend class Collider;
  friend class CharacterController;
  void Add(Collider& c);
  void Remove(Collider& c);
  void Forget(Collider& c, bool notify);
  void ShapeChanged(Collider& c);
  CollisionFlags MoveCharacter(CharacterController& cc, const Vec3& motion);

  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
