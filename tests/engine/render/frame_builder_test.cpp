// Draw lists built from a world: instancing, culling, ordering.
#include <gtest/gtest.h>

#include "engine/render/frame_builder.h"
#include "engine/render/render.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/game_test_context.h"

namespace sky::testing {
namespace {

// Builds small worlds, turns them into a packet with FrameBuilder and checks the resulting draw
// lists, with no window or renderer made here. A test places its camera, adds objects through Add,
// calls Build and then reads the packet. Batches point into packet.instances through firstInstance
// and instanceCount, so colours are read by way of that range. Two of the tests build into the
// same packet twice, so a later Build has to replace what the earlier one left there.
class FrameBuilderTest : public GameTestContext {
 protected:
  Camera& MakeCamera() {
    GameObject& go = world().CreateObject("Cam");
    go.SetTag("MainCamera");
    go.transform().SetPosition({0, 50, -150});
    go.transform().LookAt(Vec3(0, 0, 100));
    return go.AddComponent<Camera>();
  }
  MeshRenderer& Add(const Vec3& pos, ShaderKind kind, PrimitiveType type = PrimitiveType::Box) {
    GameObject& go = world().CreateObject("Obj");
    go.transform().SetPosition(pos);
    return go.AddComponent<MeshRenderer>(Mesh::Primitive(type), Material::Create(kind));
  }
  FrameBuilder builder;
  FramePacket packet;
};

TEST_F(FrameBuilderTest, CityOfDifferentlyColouredBuildingsIsAFewBatches) {
  Camera& cam = MakeCamera();
  GameObject& sun = world().CreateObject("Sun");
  sun.transform().SetRotation(Euler(50, 30, 0));
  sun.AddComponent<Light>();
  auto walls = Material::Create(BandedWalls());
  // The grid spans x from -150 to 138 and z from 0 to 228. For i = 26 the building stands at
  // (-138, 10, 12) and is 20 + 5 * 5 = 45 high.
  for (int i = 0; i < 500; ++i) {
    auto& r = Add({(i % 25) * 12.0f - 150, 10, (i / 25) * 12.0f}, ShaderKind::Lit);
    r.sharedMaterial = walls;
    r.transform().SetLocalScale({8, 20.0f + i % 7 * 5, 8});
    r.material().SetColor("_Color", Color(0.5f + (i % 5) * 0.1f, 0.6f, 0.7f, 1));  // each its own copy
  }
  Add({0, 0, 0}, ShaderKind::Lit).transform().SetLocalScale({400, 1, 400});
  builder.Build(world(), cam, 1280, 720, true, packet);
  // The 500 walls hold 500 separate material copies, so this limit can be met only if a differing
  // colour does not split a batch.
  EXPECT_LE(packet.opaque.size(), 2u) << "one batch for the façades, one for the ground box";
  std::uint32_t drawn = 0;
  for (auto& b : packet.opaque) drawn += b.instanceCount;
  EXPECT_GT(drawn, 100u);
  EXPECT_LT(drawn, 502u) << "buildings behind the camera are culled";
  EXPECT_TRUE(packet.shadows);
  EXPECT_FALSE(packet.shadowCasters.empty());
  // Per-renderer colours travel as instance data.
  const DrawBatch* facades = nullptr;
  for (auto& b : packet.opaque)
    if (b.variant == BandedWalls()) facades = &b;
  ASSERT_TRUE(facades);
  bool varied = false;
  // Comparing with the first instance is enough: if no later colour differs from it, the whole
  // batch has one colour.
  for (std::uint32_t i = 1; i < facades->instanceCount; ++i)
    varied |= packet.instances[facades->firstInstance + i].color != packet.instances[facades->firstInstance].color;
  EXPECT_TRUE(varied);
}

TEST_F(FrameBuilderTest, TransparentBackToFrontAndLayersCulledByMask) {
  Camera& cam = MakeCamera();
  cam.transform().SetPosition({0, 0, -10});
  cam.transform().SetRotation(QuatIdentity());
  // The three lie 15, 50 and 30 units from the camera. Neither the order of adding nor its reverse
  // is back to front, and the sphere stands between the two boxes, so grouping by mesh would break
  // the order as well.
  Add({0, 0, 5}, ShaderKind::Transparent).material().SetColor("_Color", Color(1, 0, 0, 0.5f));
  Add({0, 0, 40}, ShaderKind::Transparent).material().SetColor("_Color", Color(0, 1, 0, 0.5f));
  Add({0, 0, 20}, ShaderKind::Transparent, PrimitiveType::Sphere).material().SetColor("_Color", Color(0, 0, 1, 0.5f));
  auto& hidden = Add({1, 0, 0}, ShaderKind::Lit);
  hidden.gameObject().SetLayer(5);
  cam.cullingMask = ~(1u << 5);
  Add({0, 0, -30}, ShaderKind::Lit);  // behind the camera
  builder.Build(world(), cam, 640, 360, false, packet);
  EXPECT_TRUE(packet.opaque.empty());
  ASSERT_EQ(packet.transparent.size(), 3u);
  EXPECT_EQ(packet.instances[packet.transparent[0].firstInstance].color.g, 1.0f) << "farthest first";
  EXPECT_EQ(packet.instances[packet.transparent[1].firstInstance].color.b, 1.0f);
  EXPECT_EQ(packet.instances[packet.transparent[2].firstInstance].color.r, 1.0f);

  // The mask now admits layer 5 and this box is 10 units ahead of the camera, so being disabled is
  // what must keep it out.
  hidden.SetEnabled(false);
  cam.cullingMask = ~0u;
  builder.Build(world(), cam, 640, 360, false, packet);
  EXPECT_TRUE(packet.opaque.empty()) << "a disabled renderer draws nothing";
}

TEST_F(FrameBuilderTest, SkyExposureAndParticlesReachThePacket) {
  Camera& cam = MakeCamera();
  RenderSettings::skybox()->SetFloat("_Exposure", 1.6f);
  GameObject& fx = world().CreateObject("Fx");
  auto& ps = fx.AddComponent<ParticleSystem>();
  // Nothing is emitted by itself, so the 7 particles below are the full count: 7 * 4 corners = 28
  // vertices.
  ps.playOnAwake = false;
  ps.Emit(7);
  builder.Build(world(), cam, 640, 360, false, packet);
  EXPECT_FLOAT_EQ(packet.skyExposure, 1.6f);
  EXPECT_EQ(packet.particleVertices.size(), 28u);
  cam.clearFlags = Camera::Clear::SolidColor;
  cam.backgroundColor = Color(0.2f, 0.3f, 0.4f, 1);
  builder.Build(world(), cam, 640, 360, false, packet);
  EXPECT_FALSE(packet.clearToSky);
  EXPECT_EQ(packet.background, cam.backgroundColor);
}

}  // namespace
}  // namespace sky::testing
