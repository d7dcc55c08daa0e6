#pragma once
// Triangle meshes kept on the CPU; the renderer uploads them on first use and
// again whenever `version()` changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace sky {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

struct MeshVertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
};

class Mesh {
 public:
  Mesh();
  // The shared built-in shapes (one instance each, never change them):
  //   Box       1×1×1 centred on the origin
  //   Sphere    diameter 1
  //   Capsule   height 2, radius 0.5, along Y, centred
  //   Cylinder  height 2, radius 0.5, along Y, centred
  //   Cone      height 1, base radius 0.5 at y = 0, apex at y = 1
  //   Plane     10×10 in XZ facing +Y
  //   Quad      1×1 in XY facing -Z (towards a camera looking along +Z)
  static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
  static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  void SetData(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
  // Local-space bounds of the vertices.
  const Bounds& bounds() const { return bounds_; }
  std::uint64_t id() const { return id_; }
  std::uint64_t version() const { return version_; }

 private:
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  Bounds bounds_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

// Assembles a mesh from quads, triangles and the built-in shapes.
//   MeshBuilder b; b.AddBox({0, 1, 0}, {1, 2, 1}); b.AddSphere({0, 2.5f, 0}, 0.5f);
//   auto mesh = b.Build();
class MeshBuilder {
 public:
  // Returns the index of the new vertex.
  std::uint32_t AddVertex(const Vec3& position, const Vec3& normal, const Vec2& uv = Vec2(0));
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // The face normal is normalize(cross(b - a, c - a)); a b c d go around the quad.
  void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
  void AddBox(const Vec3& center, const Vec3& size);
  void AddSphere(const Vec3& center, float radius, int segments = 24, int rings = 16);
  // Along Y: total height (including the caps), radius.
  void AddCapsule(const Vec3& center, float radius, float height, int segments = 24, int capRings = 8);
  void AddCylinder(const Vec3& center, float radius, float height, int segments = 24);
  // Base centred at `base`, apex `height` above it.
  void AddCone(const Vec3& base, float radius, float height, int segments = 24);
  // Another mesh, transformed.
  void AddMesh(const Mesh& mesh, const Mat4& transform = Mat4(1));
  std::size_t vertexCount() const { return vertices_.size(); }
  std::shared_ptr<Mesh> Build() const;
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }

 private:
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

// World-space bounds of local bounds under a transform.
Bounds TransformBounds(const Bounds& local, const Mat4& m);

}  // namespace sky
