/*
 * Builds triangle meshes on the CPU. Boxes and quads are added face by face, while round shapes
 * are a profile of rings that AddRevolution sweeps around Y, with AddDisc closing flat ends. The
 * shape methods append to the builder's lists, so several shapes can share one mesh, and Build
 * copies those lists into a Mesh through SetData, which filters the indices, recomputes the bounds
 * and raises the version.
 */
#include "engine/render/mesh.h"

#include <array>
#include <atomic>
#include <mutex>

namespace sky {
namespace {

std::atomic<std::uint64_t> gNextMeshId{1};

Bounds ComputeBounds(const std::vector<MeshVertex>& v) {
  if (v.empty()) return {};
  Vec3 lo = v[0].position, hi = v[0].position;
  for (auto& p : v) {
    lo = glm::min(lo, p.position);
    hi = glm::max(hi, p.position);
  }
  // Stored as centre and half size: x from -1 to 3 gives centre 1 and extent 2.
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// Rings of a surface of revolution around Y: profile points (radius, y, normal in the r-y plane).
struct ProfilePoint {
  float r, y;
  float nr, ny;
  float v;
};

void AddRevolution(MeshBuilder& b, const Vec3& c, const std::vector<ProfilePoint>& profile, int segments) {
  std::uint32_t base = static_cast<std::uint32_t>(b.vertexCount());
  for (auto& p : profile) {
    // Runs one past the last segment: the seam column is stored twice, with u = 0 and u = 1, so
    // the texture doesn't run backwards across the last strip.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      float ca = std::cos(a), sa = std::sin(a);
      Vec3 n = glm::normalize(Vec3(p.nr * ca, p.ny, p.nr * sa) + Vec3(1e-9f));
      // At a pole the radial part is only rounding noise, so the normal is set straight up or
      // down.
      if (std::fabs(p.nr) < 1e-6f && std::fabs(p.ny) > 0) n = Vec3(0, p.ny > 0 ? 1 : -1, 0);
      b.AddVertex(c + Vec3(p.r * ca, p.y, p.r * sa), n, Vec2(float(s) / segments, p.v));
    }
  }
  const std::uint32_t row = segments + 1;
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    for (int s = 0; s < segments; ++s) {
      // Corners of one cell: a and bb on one ring, cc and d on the next. With 24 segments a row is
      // 25, so base 0, i = 1, s = 2 gives 27, 28, 52 and 53.
      std::uint32_t a = base + std::uint32_t(i) * row + s, bb = a + 1, cc = a + row, d = cc + 1;
      // profile runs bottom to top; outward winding
      b.AddTriangle(a, cc, bb);
      b.AddTriangle(bb, cc, d);
    }
  }
}

// A fan around a centre vertex. The rim angle runs from +X towards +Z, clockwise seen from above,
// so the upward disc takes its rim vertices in reverse to face +Y.
void AddDisc(MeshBuilder& b, const Vec3& c, float radius, bool up, int segments) {
  Vec3 n(0, up ? 1 : -1, 0);
  std::uint32_t center = b.AddVertex(c, n, Vec2(0.5f));
  std::uint32_t first = static_cast<std::uint32_t>(b.vertexCount());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * s / segments;
    b.AddVertex(c + Vec3(radius * std::cos(a), 0, radius * std::sin(a)), n,
                Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
  }
  for (int s = 0; s < segments; ++s) {
    if (up)
      b.AddTriangle(center, first + s + 1, first + s);
    else
      b.AddTriangle(center, first + s, first + s + 1);
  }
}

}  // namespace

Mesh::Mesh() : id_(gNextMeshId++) {}

void Mesh::SetData(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // A triangle with an index past the end would read outside the vertex
  // buffer on the GPU: drop it (and a trailing partial triangle).
  std::size_t kept = 0;
  const std::size_t n = vertices_.size();
  for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
    if (indices_[i] >= n || indices_[i + 1] >= n || indices_[i + 2] >= n) continue;
    // Compacts in place: kept never passes i, so no triangle is overwritten before it is read.
    indices_[kept++] = indices_[i];
    indices_[kept++] = indices_[i + 1];
    indices_[kept++] = indices_[i + 2];
  }
  indices_.resize(kept);
  bounds_ = ComputeBounds(vertices_);
  ++version_;
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
  static std::array<std::shared_ptr<Mesh>, 7> cache;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // The enumerator's value is the slot, so the array must be as long as the enum. The lock is held
  // through the build, so concurrent first callers get the same instance.
  auto& slot = cache[static_cast<int>(type)];
  if (slot) return slot;
  MeshBuilder b;
  switch (type) {
    case PrimitiveType::Box: b.AddBox(Vec3(0), Vec3(1)); break;
    case PrimitiveType::Sphere: b.AddSphere(Vec3(0), 0.5f); break;
    case PrimitiveType::Capsule: b.AddCapsule(Vec3(0), 0.5f, 2.0f); break;
    case PrimitiveType::Cylinder: b.AddCylinder(Vec3(0), 0.5f, 2.0f); break;
    case PrimitiveType::Cone: b.AddCone(Vec3(0), 0.5f, 1.0f); break;
    case PrimitiveType::Plane: {
      const int n = 10;
      for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
          float x0 = -5.0f + x, z0 = -5.0f + z;
          b.AddQuad({x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0});
        }
      break;
    }
    case PrimitiveType::Quad: b.AddQuad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}); break;
  }
  slot = b.Build();
  return slot;
}

std::uint32_t MeshBuilder::AddVertex(const Vec3& position, const Vec3& normal, const Vec2& uv) {
  vertices_.push_back({position, normal, uv});
  return static_cast<std::uint32_t>(vertices_.size() - 1);
}

void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  // Uses a, b and c alone, so d should lie in their plane. The four vertices are the quad's own,
  // which keeps edges between faces sharp.
  Vec3 n = SafeNormalize(glm::cross(b - a, c - a));
  std::uint32_t i0 = AddVertex(a, n, {0, 0});
  std::uint32_t i1 = AddVertex(b, n, {0, 1});
  std::uint32_t i2 = AddVertex(c, n, {1, 1});
  std::uint32_t i3 = AddVertex(d, n, {1, 0});
  AddTriangle(i0, i1, i2);
  AddTriangle(i0, i2, i3);
}

void MeshBuilder::AddBox(const Vec3& c, const Vec3& size) {
  Vec3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return c + Vec3(x * h.x, y * h.y, z * h.z); };
  // Each face: a b c d with cross(b - a, c - a) pointing outwards.
  AddQuad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1));      // +X
  AddQuad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1));  // -X
  AddQuad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1));      // +Y
  AddQuad(P(-1, -1, 1), P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1));  // -Y
  AddQuad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1));      // +Z
  AddQuad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1));  // -Z
}

void MeshBuilder::AddSphere(const Vec3& c, float radius, int segments, int rings) {
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    // Latitude from -90° to 90°: with 16 rings, r = 8 is the equator. The ring count must be above
    // zero, as it divides here.
    float phi = -kPi / 2 + kPi * r / rings;
    float cr = std::cos(phi), sr = std::sin(phi);
    profile.push_back({radius * cr, radius * sr, cr, sr, float(r) / rings});
  }
  AddRevolution(*this, c, profile, segments);
}

void MeshBuilder::AddCapsule(const Vec3& c, float radius, float height, int segments, int capRings) {
  // Half the straight part: radius 0.5 and height 2 give 0.5. A height below the diameter clamps
  // to 0, which yields a sphere taller than asked.
  float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= capRings; ++r) {
    float phi = -kPi / 2 + (kPi / 2) * r / capRings;
    profile.push_back({radius * std::cos(phi), -half + radius * std::sin(phi), std::cos(phi), std::sin(phi), 0});
  }
  // Starts at the equator again, so two rings of equal radius lie at -half and +half, and the
  // strip between them is the straight side.
  for (int r = 0; r <= capRings; ++r) {
    float phi = (kPi / 2) * r / capRings;
    profile.push_back({radius * std::cos(phi), half + radius * std::sin(phi), std::cos(phi), std::sin(phi), 0});
  }
  float total = 2 * (half + radius);
  // v follows height: with half and radius both 0.5, y = -0.5 gives 0.25.
  for (auto& p : profile) p.v = total > 0 ? (p.y + half + radius) / total : 0;
  AddRevolution(*this, c, profile, segments);
}

void MeshBuilder::AddCylinder(const Vec3& c, float radius, float height, int segments) {
  float h = height * 0.5f;
  AddRevolution(*this, c, {{radius, -h, 1, 0, 0}, {radius, h, 1, 0, 1}}, segments);
  AddDisc(*this, c + Vec3(0, h, 0), radius, true, segments);
  AddDisc(*this, c - Vec3(0, h, 0), radius, false, segments);
}

void MeshBuilder::AddCone(const Vec3& base, float radius, float height, int segments) {
  float len = std::sqrt(radius * radius + height * height);
  // Perpendicular to the slope in the r-y plane: radius 0.5 and height 1 give about (0.894,
  // 0.447). Radius and height must not both be zero.
  float nr = height / len, ny = radius / len;
  AddRevolution(*this, base, {{radius, 0, nr, ny, 0}, {0.0f, height, nr, ny, 1}}, segments);
  AddDisc(*this, base, radius, false, segments);
}

void MeshBuilder::AddMesh(const Mesh& mesh, const Mat4& m) {
  std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  // The inverse transpose keeps normals perpendicular to their faces under uneven scaling; it
  // needs an invertible matrix, so no axis may be scaled to zero.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (auto& v : mesh.vertices())
    vertices_.push_back({Vec3(m * Vec4(v.position, 1)), SafeNormalize(nm * v.normal), v.uv});
  // A mirroring transform turns the faces inside out; swap the winding back.
  bool flip = glm::determinant(glm::mat3(m)) < 0;
  auto& idx = mesh.indices();
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (flip)
      AddTriangle(base + idx[i], base + idx[i + 2], base + idx[i + 1]);
    else
      AddTriangle(base + idx[i], base + idx[i + 1], base + idx[i + 2]);
  }
}

std::shared_ptr<Mesh> MeshBuilder::Build() const {
  auto m = std::make_shared<Mesh>();
  m->SetData(vertices_, indices_);
  return m;
}

Bounds TransformBounds(const Bounds& local, const Mat4& m) {
  Vec3 c = Vec3(m * Vec4(local.center, 1));
  glm::mat3 a(m);
  Vec3 e(0);
  // Absolute entries add up how far the local axes reach along axis i, giving a box that encloses
  // the turned one: extents (1, 1, 1) turned 45° about Y become about (1.414, 1, 1.414). glm
  // indexes by column first, hence a[j][i].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::fabs(a[j][i]) * local.extents[j];
  return {c, e};
}

}  // namespace sky
