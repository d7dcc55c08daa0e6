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
// BuildInBackground collects the geometry at once (on the calling thread) and
// voxelises it on a worker thread; the finished mesh is taken in at the start
// of a later frame (FramePhase::EarlyUpdate), with the build's log lines. Until
// then no mesh answers (available() is false, building() true). With
// `takeInAt` (seconds of game time) the mesh is taken in at the start of the
// first frame at or after that time, waiting for the worker there if it has
// not finished: the frame does not depend on the machine, so a run stays the
// same from one time to the next. A new build, a Clear or a scene unload
// cancels a running one (its result is dropped).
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
  int threads = 0;     // threads for the tiles; 0: one per core (at most 16)
};

struct NavMeshHit {
  Vec3 position{0};
  float distance = 0;
  bool hit = false;
};

class NavMesh {
 public:
  static bool Build(World& world, const NavMeshBuildSettings& s = {});
  // False when the scene has no geometry (logged); the mesh arrives later
  // (takeInAt < 0: as soon as it is done).
  static bool BuildInBackground(World& world, const NavMeshBuildSettings& s = {}, double takeInAt = -1);
  // The nearest walkable point within maxDistance of p (a sphere: the nearest
  // point on the mesh, then its distance checked). hit.hit tells the result.
  static bool SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance, int areaMask = -1);
  // A mesh exists for World::Current().
  static bool available();
  // A background build is running for World::Current().
  static bool building();
  // Wall time of the last finished build, from its start to the mesh being
  // usable (for a background build: until it was taken in); -1 before any.
  static double lastBuildMilliseconds();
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

// Placed in a scene, builds the mesh with its settings once the scene has loaded
// (on a worker thread when buildInBackground is set, taken in `readyAfter`
// seconds of game time after the load when that is 0 or more). A background
// build collects the scene's geometry at the start of the second frame, so the
// first frame pays nothing for it; NavMesh::building() is true from the load.
class NavMeshSurface : public Component {
 public:
  NavMeshBuildSettings settings;
  bool buildInBackground = false;
  float readyAfter = -1;
  void OnEnable() override;
};

// The per-world state behind NavMesh (Detour mesh and query).
class NavWorld : public WorldSystem {
 public:
  explicit NavWorld(World& world);
  ~NavWorld() override;
  void OnSceneUnloaded() override;
  void OnSceneLoaded() override;
  void OnPhase(FramePhase phase) override;

  bool Build(const NavMeshBuildSettings& s);
  bool BuildInBackground(const NavMeshBuildSettings& s, double takeInAt = -1);
  bool building() const;
  double lastBuildMilliseconds() const;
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
