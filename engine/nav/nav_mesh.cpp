/*
 * Builds a walkable navigation mesh from a world's colliders with Recast and Detour, and answers
 * nearest-point queries on it. Geometry is collected on the calling thread into plain arrays;
 * BuildMesh then voxelises it tile by tile on several threads and joins the tiles into one Detour
 * mesh. The result is a BuiltMesh, which Install puts in place of the old one, either at once or,
 * for a background build, from OnPhase when the job is taken in. A new build starts with Clear,
 * which cancels and joins a running job, so there is at most one job at a time. SamplePosition
 * reads only the installed mesh.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"

namespace sky {

namespace {

// Largest grid side the single-tile build accepts; bigger scenes get coarser cells.
constexpr int kMaxGridSide = 4000;

// Boxes are filled as solid columns (so their insides are never walkable);
// meshes go in as triangles.
struct SolidBox {
  Vec3 center;
  Quat rot;
  // Half extents along the box's own axes, after scaling.
  Vec3 half;
};

// A world-space copy of the colliders, detached from the scene so that worker threads can read it
// while the game goes on. `verts` holds x, y, z triples and `tris` holds triples of vertex
// indices.
struct Geometry {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<SolidBox> boxes;
  // Colliders that were taken in, for the log only.
  int colliders = 0;

  int AddVertex(const Vec3& v) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
    return static_cast<int>(verts.size() / 3 - 1);
  }
  Vec3 Vertex(int i) const { return {verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]}; }
};

// Gathers the enabled, solid colliders of active objects. Triggers and character colliders are
// left out, so characters don't cut holes in the mesh.
void Collect(World& world, Geometry& g) {
  for (auto& obj : world.objects()) {
    GameObject& go = *obj;
    if (!go.activeInHierarchy() || go.destroyRequested()) continue;
    for (Collider* c : go.GetComponents<Collider>()) {
      if (!c->enabled() || c->isTrigger || c->kind() == Collider::Kind::Character) continue;
      const Transform& t = c->transform();
      if (c->kind() == Collider::Kind::Box) {
        auto* b = static_cast<BoxCollider*>(c);
        Vec3 s = t.lossyScale();
        Quat r = t.rotation();
        // The local centre is scaled before it is rotated, as the transform does. abs keeps the
        // half extents positive under a mirrored scale: size 2 with scale -3 gives 3.
        g.boxes.push_back({t.position() + r * (b->center * s), r, glm::abs(b->size * s) * 0.5f});
      } else if (c->kind() == Collider::Kind::Mesh) {
        auto* m = static_cast<MeshCollider*>(c);
        Vec3 s = t.lossyScale();
        Quat r = t.rotation();
        Vec3 origin = t.position() + r * (m->center * s);
        // Indices of this mesh count from its own first vertex, so they are shifted by the number
        // of vertices already stored.
        int base = static_cast<int>(g.verts.size() / 3);
        for (const Vec3& v : m->vertices) g.AddVertex(origin + r * (v * s));
        const std::size_t nv = m->vertices.size();
        for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
          std::uint32_t a = m->indices[i], b = m->indices[i + 1], cc = m->indices[i + 2];
          // A triangle with an index past the vertex list is dropped, as are one or two leftover
          // indices at the end.
          if (a >= nv || b >= nv || cc >= nv) continue;
          int ia = base + static_cast<int>(a), ib = base + static_cast<int>(b), ic = base + static_cast<int>(cc);
          // Either winding: a face pointing down is turned up so floors work both ways.
          Vec3 n = glm::cross(g.Vertex(ib) - g.Vertex(ia), g.Vertex(ic) - g.Vertex(ia));
          if (n.y < 0) std::swap(ib, ic);
          g.tris.insert(g.tris.end(), {ia, ib, ic});
        }
      } else {
        // Other shapes are approximated by their axis-aligned bounds, so a rounded collider blocks
        // its corners as well.
        Bounds b = c->ComputeBounds();
        g.boxes.push_back({b.center, QuatIdentity(), b.extents});
      }
      ++g.colliders;
    }
  }
}

// World bounds of all geometry.
void GeometryBounds(const Geometry& g, float* bmin, float* bmax) {
  // With no geometry the limits stay inverted (min above max); CollectGeometry stops such a build
  // before it gets here.
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (std::size_t i = 0; i + 2 < g.verts.size(); i += 3) {
    Vec3 v(g.verts[i], g.verts[i + 1], g.verts[i + 2]);
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  for (const SolidBox& b : g.boxes) {
    glm::mat3 m = glm::mat3_cast(b.rot);
    Vec3 e(0);
    // World half extent of a rotated box: the absolute axis columns weighted by the half sizes.
    // Half sizes (2, 1, 1) turned 45 degrees about Y reach 0.707 * 2 + 0.707 * 1 = 2.12 along X.
    for (int col = 0; col < 3; ++col) e += glm::abs(m[col]) * b.half[col];
    lo = glm::min(lo, b.center - e);
    hi = glm::max(hi, b.center + e);
  }
  for (int i = 0; i < 3; ++i) bmin[i] = lo[i], bmax[i] = hi[i];
}

// Adds each box as solid spans: for every cell column whose centre line meets
// the box, the span from where the line enters to where it leaves. The span is
// walkable when the face it leaves through (its top) is no steeper than the slope limit.
bool FillBoxes(rcContext& ctx, const std::vector<SolidBox>& boxes, rcHeightfield& hf, float cosSlope, int mergeThr) {
  const float cs = hf.cs, ch = hf.ch;
  for (const SolidBox& b : boxes) {
    glm::mat3 m = glm::mat3_cast(b.rot);
    Vec3 e(0);
    for (int col = 0; col < 3; ++col) e += glm::abs(m[col]) * b.half[col];
    // The footprint is clipped to this heightfield. A box wholly outside it gives x0 > x1 or z0 >
    // z1, and the loops below add nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor((b.center.x - e.x - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((b.center.x + e.x - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((b.center.z - e.z - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((b.center.z + e.z - hf.bmin[2]) / cs)));
    // q and -q are the same rotation, hence the fabs. The threshold lets through tilts and turns
    // of up to about half a degree.
    if (std::fabs(b.rot.w) > 0.99999f) {
      // Unrotated (most of a city): one span for every column of the footprint.
      const float ylo = b.center.y - b.half.y - hf.bmin[1], yhi = b.center.y + b.half.y - hf.bmin[1];
      const int smin = std::clamp(static_cast<int>(std::floor(ylo / ch)), 0, RC_SPAN_MAX_HEIGHT - 1);
      // At least one cell thick, so a very flat box still makes a span. With ch = 0.25, a box from
      // 0 to 1.0 above the grid floor fills cells 0 to 5, and its surface lies at 1.25, one cell
      // too high; `lift` makes up for this in queries.
      const int smax = std::clamp(static_cast<int>(std::floor(yhi / ch)) + 1, smin + 1, RC_SPAN_MAX_HEIGHT);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
          if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                         RC_WALKABLE_AREA, mergeThr))
            return false;
      continue;
    }
    const Quat inv = glm::inverse(b.rot);
    const Vec3 d = inv * Vec3(0, 1, 0);  // the vertical in box space
    // Every cell the footprint touches is sampled at its point nearest the box
    // (conservative, like triangle rasterisation: thin boxes still block).
    const float ex = std::max(0.0f, e.x - 1e-4f), ez = std::max(0.0f, e.z - 1e-4f);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        Vec3 p(hf.bmin[0] + (x + 0.5f) * cs, b.center.y, hf.bmin[2] + (z + 0.5f) * cs);
        p.x = std::clamp(p.x, b.center.x - ex, b.center.x + ex);
        p.z = std::clamp(p.z, b.center.z - ez, b.center.z + ez);
        const Vec3 o = inv * (p - b.center);
        // Slab test of a vertical line against the box. The line's direction has unit length, so t
        // is a height in world units relative to the box centre: t0 is where the line has entered
        // all three slabs, t1 where it first leaves one.
        float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
        int exitAxis = 1;
        float exitSign = 1;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
          // The line runs parallel to this pair of faces: it is either between them for its whole
          // length or misses the box.
          if (std::fabs(d[i]) < 1e-6f) {
            miss = std::fabs(o[i]) > b.half[i];
            continue;
          }
          float a = (-b.half[i] - o[i]) / d[i], c = (b.half[i] - o[i]) / d[i];
          float sign = 1;
          // A negative direction component means the line leaves through the negative face, so the
          // exit normal flips.
          if (a > c) std::swap(a, c), sign = -1;
          t0 = std::max(t0, a);
          if (c < t1) t1 = c, exitAxis = i, exitSign = sign;
        }
        if (miss || t0 > t1) continue;
        Vec3 n(0);
        n[exitAxis] = exitSign;
        // World-space height of the exit face's normal, that is, the cosine of its slope. A top
        // tilted by 30 degrees gives 0.866, which passes a 45 degree limit (0.707).
        const float up = (b.rot * n).y;
        const float ylo = p.y + t0 - hf.bmin[1], yhi = p.y + t1 - hf.bmin[1];
        const int smin = std::clamp(static_cast<int>(std::floor(ylo / ch)), 0, RC_SPAN_MAX_HEIGHT - 1);
        // Rounded like Recast's triangle rasteriser: a top face lies in the cell above floor(y / ch).
        const int smax = std::clamp(static_cast<int>(std::floor(yhi / ch)) + 1, smin + 1, RC_SPAN_MAX_HEIGHT);
        // A face that is too steep still gets its span: it blocks the way without being walkable.
        const unsigned char area = up >= cosSlope ? RC_WALKABLE_AREA : RC_NULL_AREA;
        if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), area,
                       mergeThr))
          return false;
      }
    }
  }
  return true;
}


// What one build makes, wherever it ran: the Detour mesh and its query (or
// nothing), and the log lines for the main thread to write.
struct BuiltMesh {
  // Raw pointers without a destructor: copying a BuiltMesh copies the pointers, so just one copy
  // may go on to call Free, and the others must be reset or dropped.
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  int polygons = 0;
  float lift = 0;  // Recast's surfaces sit one cell height above the geometry
  std::vector<std::pair<LogLevel, std::string>> log;

  // The query goes first because it refers to the mesh. The log is kept on purpose, so that a
  // failed build can still report what happened.
  void Free() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    polygons = 0;
    lift = 0;
  }
};

// A build running on a worker thread. The worker owns `result` until `done`.
struct BackgroundBuild {
  // Set by the worker after `result` is written, and polled by the main thread.
  std::atomic<bool> done{false};
  // Set by the main thread; the worker looks at it before each tile.
  std::atomic<bool> cancel{false};
  BuiltMesh result;
  std::thread thread;
};

}  // namespace

// State behind NavWorld: the installed mesh, at most one running job, and a surface's build that
// has yet to start.
struct NavWorld::Impl {
  BuiltMesh built;
  std::unique_ptr<BackgroundBuild> job;
  double takeInAt = -1;  // game time; < 0: when done
  // A surface's background build waiting for the second frame after the load.
  bool deferred = false;
  // Whether the first EarlyUpdate after the load has gone by.
  bool deferredSkippedFirst = false;
  NavMeshBuildSettings deferredSettings;
  // Absolute game time, handed on as takeInAt when the deferred build starts.
  double deferredTakeInAt = -1;
  std::chrono::steady_clock::time_point started;
  // Time of the last successful build, -1 before the first. Neither Clear nor a failed build
  // resets it.
  double lastBuildMs = -1;

  ~Impl() {
    StopJob();
    built.Free();
  }
  // Blocks until the worker has finished the tiles it is on. The join must come before the reset:
  // the worker writes through a raw pointer to the job, and destroying a joinable std::thread ends
  // the program. A result that was finished but not yet taken in is freed here.
  void StopJob() {
    if (!job) return;
    job->cancel = true;
    if (job->thread.joinable()) job->thread.join();
    job->result.Free();
    job.reset();
  }
};

namespace {
// Takes a finished build in (on the main thread) and writes its log.
bool Install(NavWorld::Impl& impl, BuiltMesh& result) {
  // Written before the success test below, so the messages of failed builds come out too.
  for (auto& [level, text] : result.log) Log::Write(level, text);
  impl.built.Free();
  impl.built = result;
  // Ownership has passed to impl.built; emptying the source leaves a single owner.
  result = BuiltMesh{};
  if (!impl.built.query) return false;
  // Runs up to the moment of installing, so for a background build it includes the wait to be
  // taken in, unlike the time BuildMesh logs.
  impl.lastBuildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - impl.started).count();
  return true;
}

}  // namespace

NavWorld::NavWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

void NavWorld::OnSceneUnloaded() { Clear(); }

// Only the first active surface found decides how the scene is built; further ones are ignored
// because of the return inside the loop.
void NavWorld::OnSceneLoaded() {
  for (NavMeshSurface* s : world_.FindObjectsOfType<NavMeshSurface>()) {
    if (!s->isActiveAndEnabled()) continue;
    if (s->buildInBackground) {
      // Must precede the assignments below, since Clear also resets `deferred`.
      Clear();
      impl_->deferred = true;
      impl_->deferredSkippedFirst = false;
      impl_->deferredSettings = s->settings;
      // Turns a delay into a game time: loaded at 10 s with readyAfter 2, the mesh is taken in at
      // 12 s. A negative delay becomes -1, meaning as soon as the worker is done.
      impl_->deferredTakeInAt = s->readyAfter >= 0 ? world_.time().time + s->readyAfter : -1.0;
    } else
      Build(s->settings);
    return;
  }
}

// Moves background work along once per frame, in EarlyUpdate: the first call after a load only
// marks the frame, the second starts the deferred build, and later ones look whether the job can
// be taken in.
void NavWorld::OnPhase(FramePhase phase) {
  if (phase != FramePhase::EarlyUpdate) return;
  if (impl_->deferred) {
    if (!impl_->deferredSkippedFirst) {
      impl_->deferredSkippedFirst = true;  // the first frame after the load
      return;
    }
    impl_->deferred = false;
    BuildInBackground(impl_->deferredSettings, impl_->deferredTakeInAt);
    return;
  }
  if (!impl_->job) return;
  // With a set time the mesh appears at that game time even if the worker finished long before, so
  // the moment does not depend on the machine's speed.
  if (impl_->takeInAt >= 0 ? world_.time().time < impl_->takeInAt : !impl_->job->done) return;
  impl_->job->thread.join();  // at the set time: waits for the worker if it is still busy
  // A plain copy of the pointers. Destroying the job afterwards does not free them, as BuiltMesh
  // has no destructor.
  BuiltMesh result = impl_->job->result;
  impl_->job.reset();
  Install(*impl_, result);
}

// Drops a build in any stage (waiting, running or installed), after which available() and
// building() are both false.
void NavWorld::Clear() {
  impl_->deferred = false;
  impl_->StopJob();
  impl_->built.Free();
}
bool NavWorld::available() const { return impl_->built.query != nullptr; }
// Also true while the build is still waiting for its frame, before a thread exists.
bool NavWorld::building() const { return impl_->job != nullptr || impl_->deferred; }
int NavWorld::polygonCount() const { return impl_->built.polygons; }
double NavWorld::lastBuildMilliseconds() const { return impl_->lastBuildMs; }

namespace {

// Outcome of one tile. No data and no failedAt means an empty tile, which is not an error. `data`
// is owned by the holder until Detour's addTile accepts it.
struct TileResult {
  unsigned char* data = nullptr;
  int size = 0;
  int polys = 0;
  int regions = 0;
  const char* failedAt = nullptr;
};

// One tile: voxelise the geometry around it (with a border so neighbouring
// tiles agree at their seams), partition, outline, triangulate, pack for Detour.
TileResult BuildTile(const Geometry& geo, const rcConfig& base, const NavMeshBuildSettings& s, int tx, int tz,
                     float tileWorld) {
  TileResult r;
  rcConfig cfg = base;
  // The margin covers the erosion by the agent's radius plus a few spare cells. With 64-cell tiles
  // and a radius of 2 cells, the border is 5 and the grid is 74 cells wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + 2 * cfg.borderSize;
  cfg.height = cfg.width;
  // The border widens the grid on both sides of the tile. Only x and z change; the height range
  // stays that of the whole scene, so heights in all tiles count from the same floor.
  cfg.bmin[0] = base.bmin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
  cfg.bmin[2] = base.bmin[2] + tz * tileWorld - cfg.borderSize * cfg.cs;
  cfg.bmax[0] = base.bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
  cfg.bmax[2] = base.bmin[2] + (tz + 1) * tileWorld + cfg.borderSize * cfg.cs;

  // One context per tile, with logging and timers off, so the threads share none.
  rcContext ctx(false);
  // Holds Recast's intermediate data and frees it on every return path below.
  struct Work {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~Work() {
      rcFreeHeightField(solid);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } w;
  auto fail = [&](const char* step) {
    r.failedAt = step;
    return r;
  };
  if (!w.solid || !w.chf || !w.cset || !w.pmesh || !w.dmesh) return fail("allocation");
  if (!rcCreateHeightfield(&ctx, *w.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  if (!FillBoxes(ctx, geo.boxes, *w.solid, std::cos(cfg.walkableSlopeAngle * kDeg2Rad), cfg.walkableClimb))
    return fail("rasterisation");
  const int nv = static_cast<int>(geo.verts.size() / 3), nt = static_cast<int>(geo.tris.size() / 3);
  if (nt > 0) {
    // Starts as 0, Recast's null area. Triangles within the slope limit are then marked walkable;
    // the steeper ones are still rasterised, as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nv, geo.tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nv, geo.tris.data(), areas.data(), nt, *w.solid,
                              cfg.walkableClimb))
      return fail("rasterisation");
  }
  // Order matters: this pass may make low obstacles such as kerbs walkable again, and the two
  // after it then remove ledges and places without enough headroom from that final set.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *w.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *w.solid);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid, *w.chf))
    return fail("compaction");
  if (w.chf->spanCount == 0) return r;  // nothing here
  // Shrinks the area by the agent's radius, so an agent whose centre is on the mesh keeps clear of
  // walls.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *w.chf)) return fail("erosion");
  // Monotone partitioning: several times faster than watershed on a city, and
  // the polygons' shape does not matter to nearest-point queries.
  if (!rcBuildRegionsMonotone(&ctx, *w.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("regions");
  if (!rcBuildContours(&ctx, *w.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.cset)) return fail("contours");
  r.regions = w.cset->nconts;
  if (w.cset->nconts == 0) return r;
  if (!rcBuildPolyMesh(&ctx, *w.cset, cfg.maxVertsPerPoly, *w.pmesh)) return fail("polygons");
  if (w.pmesh->npolys == 0) return r;
  if (!rcBuildPolyMeshDetail(&ctx, *w.pmesh, *w.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *w.dmesh))
    return fail("detail mesh");
  // Recast's polygon meshes use 16-bit vertex indices, with 0xffff reserved for "no vertex".
  if (w.pmesh->nverts >= 0xffff) return fail("vertex limit");
  for (int i = 0; i < w.pmesh->npolys; ++i) {
    // Detour gets area 0 and flag 1 for walkable ground, so an areaMask with bit 0 set finds these
    // polygons and a mask of 2 finds nothing.
    if (w.pmesh->areas[i] == RC_WALKABLE_AREA) w.pmesh->areas[i] = 0;
    w.pmesh->flags[i] = 1;  // area 0 -> mask bit 0
  }
  dtNavMeshCreateParams params{};
  params.verts = w.pmesh->verts;
  params.vertCount = w.pmesh->nverts;
  params.polys = w.pmesh->polys;
  params.polyAreas = w.pmesh->areas;
  params.polyFlags = w.pmesh->flags;
  params.polyCount = w.pmesh->npolys;
  params.nvp = w.pmesh->nvp;
  params.detailMeshes = w.dmesh->meshes;
  params.detailVerts = w.dmesh->verts;
  params.detailVertsCount = w.dmesh->nverts;
  params.detailTris = w.dmesh->tris;
  params.detailTriCount = w.dmesh->ntris;
  // The agent's sizes are in world units here, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = std::max(0.0f, s.agentRadius);
  params.walkableClimb = s.agentClimb;
  params.tileX = tx;
  params.tileY = tz;
  params.tileLayer = 0;
  // The polygon mesh's bounds already exclude the border, so they are the tile's own.
  rcVcopy(params.bmin, w.pmesh->bmin);
  rcVcopy(params.bmax, w.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &r.data, &r.size)) return fail("Detour data");
  r.polys = w.pmesh->npolys;
  return r;
}

// Bits needed to number v items: 1 gives 0, 5 gives 3, 8 gives 3.
int Log2Ceil(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

// Everything after the geometry is collected: voxelising, the tiles, the
// Detour mesh and query. Touches nothing of the world, so it may run on any
// thread; `cancel` ends it between tiles (the result is then empty).
BuiltMesh BuildMesh(const Geometry& geo, const NavMeshBuildSettings& s, const std::atomic<bool>* cancel,
                    std::chrono::steady_clock::time_point started) {
  BuiltMesh out;
  auto info = [&](std::string text) { out.log.emplace_back(LogLevel::Info, std::move(text)); };
  // Frees whatever was made so far but keeps the earlier log lines and adds the reason, so the
  // caller gets an empty mesh with its messages.
  auto fail = [&](LogLevel level, std::string text) {
    out.Free();
    out.log.emplace_back(level, std::move(text));
    return std::move(out);
  };

  rcConfig cfg{};
  cfg.cs = std::max(0.01f, s.cellSize);
  cfg.ch = std::max(0.01f, s.cellHeight);
  GeometryBounds(geo, cfg.bmin, cfg.bmax);
  const float radius = std::max(0.0f, s.agentRadius);
  // Headroom above the highest surface, so that an agent standing there still fits in the grid.
  cfg.bmax[1] += std::max(0.0f, s.agentHeight) + cfg.ch;
  float side = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
  if (side / cfg.cs > kMaxGridSide) {
    // A scene 2000 units wide with 0.25 cells would need 8000 cells a side; the cells grow to 0.5
    // to get back to 4000.
    cfg.cs = side / kMaxGridSide;
    out.log.emplace_back(LogLevel::Warning, "NavMesh: scene too large for the cell size, using " + std::to_string(cfg.cs));
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  cfg.walkableSlopeAngle = std::clamp(s.maxSlope, 0.0f, 89.0f);
  // Each size is rounded to the cautious side: height and radius up, climb down. With ch = 0.25, a
  // height of 1.8 takes 8 cells and a climb of 0.4 only 1. Recast needs a height of at least 3
  // cells.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentClimb / cfg.ch)));
  cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(radius / cfg.cs)));
  // From 12 world units to cells. The region areas below are in cells too, while detailSampleDist
  // and detailSampleMaxError are in world units.
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  cfg.tileSize = std::clamp(s.tileSize, 16, 1024);
  const float tileWorld = cfg.tileSize * cfg.cs;
  // Rounded up so that a partial tile covers the rest: 1000 cells in tiles of 256 make 4.
  const int tilesX = (cfg.width + cfg.tileSize - 1) / cfg.tileSize;
  const int tilesZ = (cfg.height + cfg.tileSize - 1) / cfg.tileSize;
  const int tiles = tilesX * tilesZ;
  // Tile and polygon numbers share 22 bits of Detour's 32-bit reference, leaving the 10 it demands
  // for its salt. 100 tiles take 7 bits, which leaves 15, or 32768 polygons a tile. More than
  // 16384 tiles can't be numbered: tiles of 16 cells on a 4000 x 4000 grid would make 62500 and
  // fail.
  const int tileBits = std::min(Log2Ceil(static_cast<unsigned>(tiles)), 14);
  const int polyBits = 22 - tileBits;
  if (tiles > (1 << tileBits))
    return fail(LogLevel::Error, "NavMesh: build failed at tiling (" + std::to_string(tiles) + " tiles)");

  // Tiles are independent: build them on worker threads, join them in order.
  std::vector<TileResult> results(static_cast<std::size_t>(tiles));
  const int wanted = s.threads > 0 ? s.threads : static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0, which the clamp turns into 1. There are never more threads
  // than tiles.
  const int threads = std::clamp(wanted, 1, std::min(tiles, 16));
  info("NavMesh: voxelising " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells in " +
       std::to_string(tiles) + " tiles on " + std::to_string(threads) + " threads");
  std::atomic<int> next{0};
  auto worker = [&] {
    // The counter gives each tile index to one thread, and each thread writes only that tile's
    // slot, so the results need no lock. With 4 tiles in a row, index 7 is tile (3, 1).
    for (int i; (i = next.fetch_add(1)) < tiles;) {
      if (cancel && *cancel) return;
      results[static_cast<std::size_t>(i)] = BuildTile(geo, cfg, s, i % tilesX, i / tilesX, tileWorld);
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works as well.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
  if (cancel && *cancel) {
    // No tile belongs to a Detour mesh yet, so the finished ones are freed by hand.
    for (TileResult& r : results) dtFree(r.data);
    return fail(LogLevel::Info, "NavMesh: build cancelled");
  }

  dtNavMeshParams params{};
  rcVcopy(params.orig, cfg.bmin);
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  out.mesh = dtAllocNavMesh();
  bool ok = out.mesh && dtStatusSucceed(out.mesh->init(&params));
  int polys = 0, regions = 0;
  const char* failedAt = ok ? nullptr : "Detour mesh";
  // Goes through all results even after a failure, since every tile's data has to be either handed
  // over or freed. One failed tile fails the whole build, and the first failure is the one
  // reported.
  for (TileResult& r : results) {
    regions += r.regions;
    if (r.failedAt && !failedAt) failedAt = r.failedAt;
    if (!r.data) continue;
    if (ok && r.polys < (1 << polyBits) &&
        dtStatusSucceed(out.mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      polys += r.polys;
    } else {
      dtFree(r.data);
      if (!failedAt) failedAt = "Detour tile";
    }
  }
  if (failedAt) return fail(LogLevel::Error, std::string("NavMesh: build failed at ") + failedAt);
  info("NavMesh: " + std::to_string(regions) + " regions outlined");
  if (polys == 0) return fail(LogLevel::Warning, "NavMesh: no walkable surface found");
  out.query = dtAllocNavMeshQuery();
  if (!out.query || dtStatusFailed(out.query->init(out.mesh, 2048)))
    return fail(LogLevel::Error, "NavMesh: build failed at Detour query");
  out.polygons = polys;
  out.lift = cfg.ch;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", ms);
  info("NavMesh: built " + std::to_string(polys) + " polygons in " + buf + " ms");
  return out;
}

// Collects the scene's geometry on the calling thread; false when there is none.
bool CollectGeometry(World& world, Geometry& geo) {
  Collect(world, geo);
  const int nt = static_cast<int>(geo.tris.size() / 3);
  Log::Info("NavMesh: building from " + std::to_string(geo.colliders) + " colliders (" +
            std::to_string(geo.boxes.size()) + " boxes, " + std::to_string(nt) + " triangles)");
  // Tests triangles, not colliders: a mesh collider without a usable triangle is counted but gives
  // nothing to build from.
  if (nt == 0 && geo.boxes.empty()) {
    Log::Warning("NavMesh: no static colliders, nothing to build");
    return false;
  }
  return true;
}

}  // namespace

// Builds on the spot and returns with the mesh installed. The old mesh is dropped first, so after
// a failure there is none.
bool NavWorld::Build(const NavMeshBuildSettings& s) {
  Clear();
  impl_->started = std::chrono::steady_clock::now();
  Geometry geo;
  if (!CollectGeometry(world_, geo)) return false;
  BuiltMesh result = BuildMesh(geo, s, nullptr, impl_->started);
  return Install(*impl_, result);
}

// Returns true once the worker is started, which says nothing yet about whether a mesh will come
// of it; that shows in available() after OnPhase has taken the job in.
bool NavWorld::BuildInBackground(const NavMeshBuildSettings& s, double takeInAt) {
  Clear();
  impl_->takeInAt = takeInAt;
  impl_->started = std::chrono::steady_clock::now();
  auto geo = std::make_shared<Geometry>();
  if (!CollectGeometry(world_, *geo)) return false;
  impl_->job = std::make_unique<BackgroundBuild>();
  BackgroundBuild* job = impl_->job.get();
  const auto started = impl_->started;
  // Geometry and settings are captured by value (the geometry as a shared pointer), since the
  // caller's references may be gone before the thread ends. The raw job pointer holds because the
  // job is joined before it is destroyed.
  job->thread = std::thread([job, geo, s, started] {
    job->result = BuildMesh(*geo, s, &job->cancel, started);
    // Must come last: it tells the main thread that `result` is complete.
    job->done = true;
  });
  return true;
}

// Finds the mesh point closest to p within a sphere of maxDistance. `hit` is reset first, so on
// failure it holds no older answer.
bool NavWorld::SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance, int areaMask) const {
  hit = {};
  // Written as a negation so that a NaN distance is refused along with negative ones.
  if (!impl_->built.query || !(maxDistance >= 0) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  filter.setExcludeFlags(0);
  // Caps huge or infinite distances, keeping the search box finite.
  const float d = std::min(maxDistance, 1e5f);
  // Searched in the mesh's own frame (lifted), answered on the geometry.
  const float center[3] = {p.x, p.y + impl_->built.lift, p.z};
  const float ext[3] = {d, d, d};
  // Every polygon in the box, then the truly nearest point: Detour's own
  // "nearest" prefers polygons under the point, which is not a sphere test.
  struct Nearest : dtPolyQuery {
    const dtNavMeshQuery* q;
    const float* c;
    // Detour may deliver the polygons in several batches, so the best so far is kept across calls
    // to process.
    float best = std::numeric_limits<float>::max();
    Vec3 point{0};
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
      for (int i = 0; i < count; ++i) {
        float pt[3];
        if (dtStatusFailed(q->closestPointOnPoly(refs[i], c, pt, nullptr))) continue;
        float dx = pt[0] - c[0], dy = pt[1] - c[1], dz = pt[2] - c[2];
        float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (dist < best) best = dist, point = Vec3(pt[0], pt[1], pt[2]);
      }
    }
  } nearest;
  nearest.q = impl_->built.query;
  nearest.c = center;
  if (dtStatusFailed(impl_->built.query->queryPolygons(center, ext, &filter, &nearest))) return false;
  const float best = nearest.best;
  const Vec3 bestPt = nearest.point;
  // The search box reaches further than the sphere at its corners: with d = 1, a point at offset
  // (0.9, 0.9, 0) is in the box but 1.27 away. It also catches the case of no polygon at all,
  // where `best` is still the largest float.
  if (best > d) return false;
  hit.position = bestPt - Vec3(0, impl_->built.lift, 0);
  hit.distance = best;
  hit.hit = true;
  return true;
}

// Static helpers -----------------------------------------------------------------------
namespace {
// Null without a current world or without a NavWorld in it; the static queries below then answer
// as if there were no mesh.
NavWorld* CurrentNav() {
  World* w = World::Current();
  return w ? w->FindSystem<NavWorld>() : nullptr;
}
}  // namespace

bool NavMesh::Build(World& world, const NavMeshBuildSettings& s) { return world.System<NavWorld>().Build(s); }

bool NavMesh::SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance, int areaMask) {
  NavWorld* n = CurrentNav();
  if (!n) {
    hit = {};
    return false;
  }
  return n->SamplePosition(p, hit, maxDistance, areaMask);
}

bool NavMesh::BuildInBackground(World& world, const NavMeshBuildSettings& s, double takeInAt) {
  return world.System<NavWorld>().BuildInBackground(s, takeInAt);
}

bool NavMesh::building() {
  NavWorld* n = CurrentNav();
  return n && n->building();
}

double NavMesh::lastBuildMilliseconds() {
  NavWorld* n = CurrentNav();
  return n ? n->lastBuildMilliseconds() : -1;
}

bool NavMesh::available() {
  NavWorld* n = CurrentNav();
  return n && n->available();
}

int NavMesh::polygonCount() {
  NavWorld* n = CurrentNav();
  return n ? n->polygonCount() : 0;
}

void NavMesh::Clear(World& world) {
  if (auto* n = world.FindSystem<NavWorld>()) n->Clear();
}

void NavMeshSurface::OnEnable() { world().System<NavWorld>(); }

bool NavMeshAgent::isOnNavMesh() const {
  if (!isActiveAndEnabled()) return false;
  auto* n = world().FindSystem<NavWorld>();
  NavMeshHit hit;
  // Searches within half the agent's height, but no less than 0.1: a height of 2 looks 1 unit
  // around. The mask -1 sets every area bit.
  return n && n->SamplePosition(transform().position(), hit, std::max(0.1f, height * 0.5f), -1);
}

bool NavMeshAgent::Warp(const Vec3& p) {
  if (!isActiveAndEnabled()) return false;
  auto* n = world().FindSystem<NavWorld>();
  NavMeshHit hit;
  // Looks a full height around p, twice as far as isOnNavMesh for agents of ordinary size. If
  // nothing is found the agent stays where it was.
  if (!n || !n->SamplePosition(p, hit, std::max(0.1f, height), -1)) return false;
  transform().SetPosition(hit.position);
  return true;
}

}  // namespace sky
