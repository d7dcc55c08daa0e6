#pragma once
// STAND-IN (gamecore branch only)
#include <cstdint>
#include <vector>
#include "engine/core/bounds_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
namespace sky {
class Collider : public Component, public BoundsSource {
 public:
  bool isTrigger = false;
  Vec3 center{0};
  Bounds bounds() const { Bounds b; WorldBounds(b); return b; }
  bool WorldBounds(Bounds& out) const override;
 protected:
  virtual Vec3 localSize() const { return Vec3(0); }
};
class BoxCollider : public Collider { public: Vec3 size{1}; protected: Vec3 localSize() const override { return size; } };
class SphereCollider : public Collider { public: float radius = 0.5f; protected: Vec3 localSize() const override { return Vec3(radius * 2); } };
class CapsuleCollider : public Collider { public: float radius = 0.5f, height = 2; int direction = 1;
 protected: Vec3 localSize() const override { return Vec3(radius * 2, height, radius * 2); } };
class MeshCollider : public Collider { public: std::vector<Vec3> vertices; std::vector<std::uint32_t> indices; };
}  // namespace sky
