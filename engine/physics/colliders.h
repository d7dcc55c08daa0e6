#pragma once
// Collider components. A collider follows its object's transform: moved
// objects are pushed into the collision world once per frame (at the start of
// the frame), new and re-enabled colliders at once. The collider's layer is its
// GameObject's layer; a trigger collider blocks nothing and reports movers
// (CharacterController) entering and leaving it through OnTriggerEnter/Exit.
//
// Box, sphere, capsule and mesh sizes scale with the transform's lossy scale
// (a sphere by the largest axis, a capsule's radius by the larger of its two
// cross axes). Shape fields (size, radius, center, isTrigger, vertices...) set
// right after the collider was added are picked up by the next query. Later
// changes are picked up at the start of the next frame once MarkShapeChanged()
// is called (or the object moves, or the collider is enabled again): the
// collision world only looks at colliders that changed, never at all of them.
// A mover (CharacterController) re-reads its own fields at every Move.
#include <cstdint>
#include <vector>

#include "engine/core/bounds_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace sky {

class PhysicsWorld;
namespace detail {
struct PhysicsBody;
}

class Collider : public Component, public BoundsSource {
 public:
  Collider() = default;
  Collider(const Collider& o);
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{0};  // local offset of the shape, in the object's space

  // World axis-aligned bounds; empty (zero centre and extents) while the
  // collider is disabled or its object inactive.
  Bounds bounds() const;
  bool WorldBounds(Bounds& out) const override;
  // True when the collision world currently holds this collider.
  bool registered() const { return body_ != nullptr; }
  // Shape fields were changed: the collision world rebuilds the shape at the
  // start of the next frame (or at Physics::SyncTransforms). shapeVersion()
  // grows by one each time.
  void MarkShapeChanged();
  std::uint64_t shapeVersion() const { return shapeVersion_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy(bool sceneUnloading) override;

  enum class Kind { Box, Sphere, Capsule, Mesh, Character };
  virtual Kind kind() const = 0;
  // World bounds of the shape at the transform's present pose (enabled or not).
  virtual Bounds ComputeBounds() const = 0;

 private:
  friend class PhysicsWorld;
  friend class CharacterController;
  detail::PhysicsBody* body_ = nullptr;
  std::uint64_t shapeVersion_ = 0;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1};
  Kind kind() const override { return Kind::Box; }
  Bounds ComputeBounds() const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Kind kind() const override { return Kind::Sphere; }
  Bounds ComputeBounds() const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f, height = 2;  // height includes both caps
  int direction = 1;                // axis: 0 x, 1 y, 2 z
  Kind kind() const override { return Kind::Capsule; }
  Bounds ComputeBounds() const override;
};

// A triangle mesh for static scenery (never moved after it is enabled; a moved
// mesh is rebuilt, which is slow). Triangles are index triples. After editing
// the vertices or indices of an enabled mesh collider, call MarkShapeChanged().
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;
  Kind kind() const override { return Kind::Mesh; }
  Bounds ComputeBounds() const override;
};

}  // namespace sky
