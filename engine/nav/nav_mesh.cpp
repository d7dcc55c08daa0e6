#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"

namespace sky {

namespace {

// Largest grid side the single-tile build accepts; bigger scenes get coarser cells.
constexpr int kMaxGridSide = 4000;

struct Geometry {
  std::vector<float> verts;
  std::vector<int> tris;
  int colliders = 0;

  int AddVertex(const Vec3& v) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
    return static_cast<int>(verts.size() / 3 - 1);
  }
  Vec3 Vertex(int i) const { return {verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]}; }
  // Adds a triangle facing away from `inside` (Recast wants outward faces).
  void AddOutward(int a, int b, int c, const Vec3& inside) {
    Vec3 va = Vertex(a), vb = Vertex(b), vc = Vertex(c);
    Vec3 n = glm::cross(vb - va, vc - va);
    if (glm::dot(n, (va + vb + vc) / 3.0f - inside) < 0) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
  }
  void AddBox(const Vec3& c, const Quat& rot, const Vec3& half) {
    int base = static_cast<int>(verts.size() / 3);
    for (int i = 0; i < 8; ++i) {
      Vec3 l((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
      AddVertex(c + rot * l);
    }
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
      AddOutward(base + f[0], base + f[1], base + f[2], c);
      AddOutward(base + f[0], base + f[2], base + f[3], c);
    }
  }
};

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
        g.AddBox(t.position() + r * (b->center * s), r, glm::abs(b->size * s) * 0.5f);
      } else if (c->kind() == Collider::Kind::Mesh) {
        auto* m = static_cast<MeshCollider*>(c);
        Vec3 s = t.lossyScale();
        Quat r = t.rotation();
        Vec3 origin = t.position() + r * (m->center * s);
        int base = static_cast<int>(g.verts.size() / 3);
        for (const Vec3& v : m->vertices) g.AddVertex(origin + r * (v * s));
        const std::size_t nv = m->vertices.size();
        for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
          std::uint32_t a = m->indices[i], b = m->indices[i + 1], cc = m->indices[i + 2];
          if (a >= nv || b >= nv || cc >= nv) continue;
          int ia = base + static_cast<int>(a), ib = base + static_cast<int>(b), ic = base + static_cast<int>(cc);
          // Either winding: a face pointing down is turned up so floors work both ways.
          Vec3 n = glm::cross(g.Vertex(ib) - g.Vertex(ia), g.Vertex(ic) - g.Vertex(ia));
          if (n.y < 0) std::swap(ib, ic);
          g.tris.insert(g.tris.end(), {ia, ib, ic});
        }
      } else {
        Bounds b = c->ComputeBounds();
        g.AddBox(b.center, QuatIdentity(), b.extents);
      }
      ++g.colliders;
    }
  }
}

class LogContext : public rcContext {
 public:
  LogContext() : rcContext(true) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    std::string text = "NavMesh: " + std::string(msg, static_cast<std::size_t>(std::max(0, len)));
    if (category == RC_LOG_ERROR)
      Log::Error(text);
    else if (category == RC_LOG_WARNING)
      Log::Warning(text);
  }
};

}  // namespace

struct NavWorld::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  int polygons = 0;
  float lift = 0;  // Recast's surfaces sit one cell height above the geometry

  ~Impl() { Clear(); }
  void Clear() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    polygons = 0;
    lift = 0;
  }
};

NavWorld::NavWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

void NavWorld::OnSceneUnloaded() { Clear(); }

void NavWorld::OnSceneLoaded() {
  for (NavMeshSurface* s : world_.FindObjectsOfType<NavMeshSurface>()) {
    if (!s->isActiveAndEnabled()) continue;
    Build(s->settings);
    return;
  }
}

void NavWorld::Clear() { impl_->Clear(); }
bool NavWorld::available() const { return impl_->query != nullptr; }
int NavWorld::polygonCount() const { return impl_->polygons; }

bool NavWorld::Build(const NavMeshBuildSettings& s) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  Clear();

  Geometry geo;
  Collect(world_, geo);
  const int nv = static_cast<int>(geo.verts.size() / 3), nt = static_cast<int>(geo.tris.size() / 3);
  Log::Info("NavMesh: building from " + std::to_string(geo.colliders) + " colliders (" + std::to_string(nt) +
            " triangles)");
  if (nt == 0) {
    Log::Warning("NavMesh: no static colliders, nothing to build");
    return false;
  }

  rcConfig cfg{};
  cfg.cs = std::max(0.01f, s.cellSize);
  cfg.ch = std::max(0.01f, s.cellHeight);
  rcCalcBounds(geo.verts.data(), nv, cfg.bmin, cfg.bmax);
  const float radius = std::max(0.0f, s.agentRadius);
  // Room around the geometry for the agent's erosion border.
  for (int i : {0, 2}) {
    cfg.bmin[i] -= radius + cfg.cs;
    cfg.bmax[i] += radius + cfg.cs;
  }
  cfg.bmax[1] += std::max(0.0f, s.agentHeight) + cfg.ch;
  float side = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
  if (side / cfg.cs > kMaxGridSide) {
    cfg.cs = side / kMaxGridSide;
    Log::Warning("NavMesh: scene too large for the cell size, using " + std::to_string(cfg.cs));
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  cfg.walkableSlopeAngle = std::clamp(s.maxSlope, 0.0f, 89.0f);
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentClimb / cfg.ch)));
  cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(radius / cfg.cs)));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;

  LogContext ctx;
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
  auto fail = [](const char* step) {
    Log::Error(std::string("NavMesh: build failed at ") + step);
    return false;
  };
  if (!w.solid || !w.chf || !w.cset || !w.pmesh || !w.dmesh) return fail("allocation");
  if (!rcCreateHeightfield(&ctx, *w.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nv, geo.tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nv, geo.tris.data(), areas.data(), nt, *w.solid,
                            cfg.walkableClimb))
    return fail("rasterisation");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *w.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *w.solid);
  Log::Info("NavMesh: voxelised " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells");

  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid, *w.chf))
    return fail("compaction");
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *w.chf)) return fail("erosion");
  if (!rcBuildDistanceField(&ctx, *w.chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *w.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  if (!rcBuildContours(&ctx, *w.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.cset)) return fail("contours");
  Log::Info("NavMesh: " + std::to_string(w.cset->nconts) + " regions outlined");
  if (!rcBuildPolyMesh(&ctx, *w.cset, cfg.maxVertsPerPoly, *w.pmesh)) return fail("polygons");
  if (!rcBuildPolyMeshDetail(&ctx, *w.pmesh, *w.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *w.dmesh))
    return fail("detail mesh");
  if (w.pmesh->npolys == 0) {
    Log::Warning("NavMesh: no walkable surface found");
    return false;
  }
  if (w.pmesh->nverts >= 0xffff) return fail("vertex limit");
  for (int i = 0; i < w.pmesh->npolys; ++i) {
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
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = radius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, w.pmesh->bmin);
  rcVcopy(params.bmax, w.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("Detour data");
  impl_->mesh = dtAllocNavMesh();
  if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    if (impl_->mesh)
      Clear();
    else
      dtFree(data);
    return fail("Detour mesh");
  }
  impl_->query = dtAllocNavMeshQuery();
  if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 2048))) {
    Clear();
    return fail("Detour query");
  }
  impl_->polygons = w.pmesh->npolys;
  impl_->lift = cfg.ch;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", ms);
  Log::Info("NavMesh: built " + std::to_string(impl_->polygons) + " polygons in " + buf + " ms");
  return true;
}

bool NavWorld::SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance, int areaMask) const {
  hit = {};
  if (!impl_->query || !(maxDistance >= 0) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  filter.setExcludeFlags(0);
  const float d = std::min(maxDistance, 1e5f);
  // Searched in the mesh's own frame (lifted), answered on the geometry.
  const float center[3] = {p.x, p.y + impl_->lift, p.z};
  const float ext[3] = {d, d, d};
  // Every polygon in the box, then the truly nearest point: Detour's own
  // "nearest" prefers polygons under the point, which is not a sphere test.
  struct Nearest : dtPolyQuery {
    const dtNavMeshQuery* q;
    const float* c;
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
  nearest.q = impl_->query;
  nearest.c = center;
  if (dtStatusFailed(impl_->query->queryPolygons(center, ext, &filter, &nearest))) return false;
  const float best = nearest.best;
  const Vec3 bestPt = nearest.point;
  if (best > d) return false;
  hit.position = bestPt - Vec3(0, impl_->lift, 0);
  hit.distance = best;
  hit.hit = true;
  return true;
}

// Static helpers -----------------------------------------------------------------------
namespace {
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
  return n && n->SamplePosition(transform().position(), hit, std::max(0.1f, height * 0.5f), -1);
}

bool NavMeshAgent::Warp(const Vec3& p) {
  if (!isActiveAndEnabled()) return false;
  auto* n = world().FindSystem<NavWorld>();
  NavMeshHit hit;
  if (!n || !n->SamplePosition(p, hit, std::max(0.1f, height), -1)) return false;
  transform().SetPosition(hit.position);
  return true;
}

}  // namespace sky
