// Meshes, materials and the renderer component's bounds and material copies.
#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "tests/support/game_test_context.h"

namespace sky::testing {
namespace {

// Checks mesh geometry, material properties and how MeshRenderer uses both. The mesh tests compare
// bounds with known sizes and test each triangle's winding against its vertex normals, for
// built-in shapes and a mirrored copy. The material tests cover defaults and cloning. The renderer
// tests follow sharedMaterial through the first call of material(), which swaps in a private copy,
// and through Instantiate, which shares that copy again until the new object asks for its own.
struct PrimitiveCase {
  PrimitiveType type;
  Vec3 center, extents;
};

TEST(MeshTest, PrimitivesHaveTheirDocumentedSizeAndFaceOutwards) {
  // Extents are half sizes, so the capsule is 2 high and the plane 10 x 10. The cone's centre is
  // at y = 0.5 because its base, not its middle, lies at the origin.
  const PrimitiveCase cases[] = {
      {PrimitiveType::Box, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},      {PrimitiveType::Sphere, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Capsule, {0, 0, 0}, {0.5f, 1, 0.5f}},     {PrimitiveType::Cylinder, {0, 0, 0}, {0.5f, 1, 0.5f}},
      {PrimitiveType::Cone, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}},  {PrimitiveType::Plane, {0, 0, 0}, {5, 0, 5}},
      {PrimitiveType::Quad, {0, 0, 0}, {0.5f, 0.5f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto mesh = Mesh::Primitive(c.type);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh, Mesh::Primitive(c.type)) << "built-in shapes are shared";
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(mesh->bounds().center[i], c.center[i], 1e-3f);
      EXPECT_NEAR(mesh->bounds().extents[i], c.extents[i], 1e-3f);
    }
    const auto& v = mesh->vertices();
    const auto& idx = mesh->indices();
    ASSERT_EQ(idx.size() % 3, 0u);
    ASSERT_FALSE(idx.empty());
    int inward = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      // This has to come before the reads below, which index the vertices unchecked.
      ASSERT_LT(std::max({idx[i], idx[i + 1], idx[i + 2]}), v.size());
      Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, cc = v[idx[i + 2]].position;
      Vec3 n = glm::cross(b - a, cc - a);
      if (glm::length(n) < 1e-9f) continue;  // degenerate at a pole
      // The sum is left unnormalised because only the sign of the dot product matters.
      Vec3 avg = v[idx[i]].normal + v[idx[i + 1]].normal + v[idx[i + 2]].normal;
      if (glm::dot(n, avg) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << "every triangle winds the way its normals point";
  }
}

TEST(MeshTest, BuilderCombinesShapesAndDropsBadIndices) {
  MeshBuilder b;
  b.AddBox({0, 1, 0}, {2, 2, 2});
  b.AddSphere({0, 3, 0}, 1);
  auto m = b.Build();
  // The box spans y = 0 to 2 and the sphere 2 to 4, which shows that AddBox takes full sizes while
  // AddSphere takes a radius.
  EXPECT_NEAR(m->bounds().min().y, 0, 1e-4f);
  EXPECT_NEAR(m->bounds().max().y, 4, 1e-4f);
  std::uint64_t before = m->version();

  // A mirrored copy keeps its triangles facing outwards.
  MeshBuilder mirrored;
  // A scale of -1 on one axis reverses the winding, so AddMesh has to swap the index order to keep
  // cross product and normal on the same side.
  mirrored.AddMesh(*Mesh::Primitive(PrimitiveType::Box), glm::scale(Mat4(1), Vec3(-1, 1, 1)));
  auto mm = mirrored.Build();
  const auto& v = mm->vertices();
  const auto& idx = mm->indices();
  for (std::size_t i = 0; i < idx.size(); i += 3) {
    Vec3 n = glm::cross(v[idx[i + 1]].position - v[idx[i]].position, v[idx[i + 2]].position - v[idx[i]].position);
    EXPECT_GT(glm::dot(n, v[idx[i]].normal), 0);
  }

  // With three vertices, 0 1 2 is kept, 0 1 7 is dropped whole for its index 7, and the lone 2 at
  // the end makes no triangle.
  m->SetData({{Vec3(0)}, {Vec3(1, 0, 0)}, {Vec3(0, 1, 0)}}, {0, 1, 2, 0, 1, 7, 2});
  EXPECT_EQ(m->indices().size(), 3u) << "out-of-range indices and a partial triangle are dropped";
  EXPECT_GT(m->version(), before);
}

TEST(MaterialTest, PropertiesCloneAndDefaults) {
  auto m = Material::Create();
  EXPECT_EQ(m->GetColor("_Color"), Color::White());
  EXPECT_TRUE(m->HasProperty("_EmissionColor"));
  EXPECT_FALSE(m->HasProperty("_Exposure"));
  // Reading an unset float gives zero and is no error.
  EXPECT_EQ(m->GetFloat("_Missing"), 0.0f);
  m->SetColor("_FaceColor", Color::Red());
  m->SetFloat("_Exposure", 1.5f);
  // The clone takes along values set so far, such as the exposure of 1.5; later changes stay on
  // the side where they are made.
  auto c = m->Clone();
  c->SetColor("_FaceColor", Color::Blue());
  EXPECT_EQ(m->GetColor("_FaceColor"), Color::Red());
  EXPECT_EQ(c->GetColor("_FaceColor"), Color::Blue());
  EXPECT_EQ(c->GetFloat("_Exposure"), 1.5f);
  EXPECT_NE(m->version(), c->version());

  // The kind decides the defaults: a sky material has an exposure without any call to SetFloat, a
  // plain one does not.
  auto sky = Material::Create(ShaderKind::Sky);
  EXPECT_EQ(sky->GetFloat("_Exposure"), 1.0f);
}

class MeshRendererTest : public GameTestContext {};

TEST_F(MeshRendererTest, MaterialIsCopiedPerRendererBeforeRecolouring) {
  auto shared = Material::Create();
  shared->SetColor("_Color", Color::Green());
  GameObject& a = world().CreateObject("A");
  auto& ra = a.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Box), shared);
  GameObject& b = world().CreateObject("B");
  auto& rb = b.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Box), shared);

  Material& own = ra.material();
  own.SetColor("_Color", Color::Red());
  // The reference stays valid because ra.sharedMaterial now owns the copy.
  EXPECT_EQ(&own, &ra.material()) << "copied once, then the same copy";
  EXPECT_EQ(ra.sharedMaterial.get(), &own);
  EXPECT_EQ(shared->GetColor("_Color"), Color::Green());
  EXPECT_EQ(rb.sharedMaterial, shared);

  // An instantiated copy starts on the original's material but recolours its own.
  MeshRenderer& copy = *world().Instantiate(a).GetComponent<MeshRenderer>();
  // Having its own copy must not carry over to the new object. If it did, material() below would
  // return the original's material and turn the first box blue.
  EXPECT_EQ(copy.sharedMaterial.get(), &own);
  copy.material().SetColor("_Color", Color::Blue());
  EXPECT_EQ(own.GetColor("_Color"), Color::Red());

  // No material at all: material() makes one.
  GameObject& c = world().CreateObject("C");
  auto& rc = c.AddComponent<MeshRenderer>();
  rc.material().SetColor("_Color", Color::Yellow());
  ASSERT_TRUE(rc.sharedMaterial);
}

TEST_F(MeshRendererTest, WorldBoundsFollowTheTransform) {
  GameObject& go = world().CreateObject("Box");
  auto& r = go.AddComponent<MeshRenderer>();
  Bounds b;
  EXPECT_FALSE(r.WorldBounds(b)) << "no mesh, no bounds";
  r.mesh = Mesh::Primitive(PrimitiveType::Box);
  go.transform().SetPosition({10, 2, -3});
  go.transform().SetLocalScale({2, 4, 6});
  go.transform().SetRotation(Euler(0, 90, 0));
  // The call goes through the const base interface, so it also covers callers that know the
  // renderer just as a BoundsSource.
  const BoundsSource& src = r;
  ASSERT_TRUE(src.WorldBounds(b));
  EXPECT_NEAR(b.center.x, 10, 1e-4f);
  // Half sizes are (1, 2, 3) after scaling; the quarter turn about y swaps the first and last,
  // giving (3, 2, 1).
  EXPECT_NEAR(b.extents.x, 3, 1e-4f) << "turned 90°: the z size lies along x";
  EXPECT_NEAR(b.extents.y, 2, 1e-4f);
  EXPECT_NEAR(b.extents.z, 1, 1e-4f);
}

}  // namespace
}  // namespace sky::testing
