#pragma once
// The navigation mesh of a world: built (Recast) from the static geometry of
// the scene, queried (Detour) for the nearest walkable point.
//
// Geometry: every enabled, non-trigger collider on an active scene object,
// except capsule movers. Boxes and meshes go in as their triangles; spheres and
// capsules as their world bounds. Built once per call to Build (or at scene load
// when the scene holds an enabled NavMeshSurface); a scene unload drops it.
// Building logs its progress ("NavMesh: ...") with Log::Info.
//
// One area kind (0, bit 0 of an area mask); areaMask -1 means every area.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace sky {

struct NavMeshBuildSettings {
  float agentRadius = 0.5f, agentHeight = 2, agentClimb = 0.4f, maxSlope = 45, cellSize = 0.3f, cellHeight = 0.2f;
  int tileSize = 128;  // cells per tile side; tiles are built in parallel
};

struct NavMeshHit {
  Vec3 position{0};
  float distance = 0;
  bool hit = false;
};

class NavMesh {
 public:
  static bool Build(World& world, const NavMeshBuildSettings& s = {});
  // The nearest walkable point within maxDistance of p (a sphere: the nearest
  // point on the mesh, then its distance checked). hit.hit tells the result.
  static bool SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance, int areaMask = -1);
  // A mesh exists for World::Current().
  static bool available();
  static int polygonCount();
  static void Clear(World& world);
};

// A navigation agent. Nothing steers it: it can be switched on and off, tell
// whether it stands on the mesh and jump (Warp) to the nearest mesh point.
class NavMeshAgent : public Component {
 public:
  float radius = 0.5f, height = 2, speed = 3.5f;
  // Enabled, and the mesh is within half the agent's height of its position.
  bool isOnNavMesh() const;
  // Moves the object to the mesh point nearest p (within the agent's height); false when none.
  bool Warp(const Vec3& p);
};

// Placed in a scene, builds the mesh with its settings once the scene has loaded.
class NavMeshSurface : public Component {
 public:
  NavMeshBuildSettings settings;
  void OnEnable() override;
};

// The per-world state behind NavMesh (Detour mesh and query).
class NavWorld : public WorldSystem {
 public:
  explicit NavWorld(World& world);
  ~NavWorld() override;
  void OnSceneUnloaded() override;
  void OnSceneLoaded() override;

  bool Build(const NavMeshBuildSettings& s);
  bool SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance, int areaMask) const;
  bool available() const;
  int polygonCount() const;
  void Clear();

  struct Impl;

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
