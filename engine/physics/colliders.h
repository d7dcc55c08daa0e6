#pragma once
// Collider components. A collider follows its object's transform: moved
// objects are pushed into the collision world once per frame (at the start of
// the frame), new and re-enabled colliders at once. The collider's layer is its
// GameObject's layer; a trigger collider blocks nothing and reports movers
// (CharacterController) entering and leaving it through OnTriggerEnter/Exit.
//
// Box, sphere, capsule and mesh sizes scale with the transform's lossy scale
// (a sphere by the largest axis, a capsule's radius by the larger of its two
// cross axes). Shape fields may be changed at any time; the change is picked up
// by the next query when made right after the collider was added, otherwise at
// the start of the next frame.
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
// mesh is rebuilt, which is slow). Triangles are index triples.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;
  Kind kind() const override { return Kind::Mesh; }
  Bounds ComputeBounds() const override;
};

}  // namespace sky
