// Graphics quality levels: names, what each level draws, and the cascades the
// frame builder fits around the camera.
#include <gtest/gtest.h>

#include "engine/render/frame_builder.h"
#include "engine/render/render.h"
#include "engine/render/render_quality.h"
#include "tests/support/game_test_context.h"

namespace sky::testing {
namespace {

// Names must survive a round trip: what RenderQualityName gives for a level, ParseRenderQuality
// turns back into that level.
TEST(RenderQuality, NamesReadBackAndAnythingElseIsRefused) {
  for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
    EXPECT_EQ(ParseRenderQuality(RenderQualityName(q)), q);
  // Matching is exact: empty text, a capital letter, an unknown word, a trailing space and a
  // number each give a result that tests false.
  for (const char* bad : {"", "Low", "ultra", "high ", "2"}) EXPECT_FALSE(ParseRenderQuality(bad)) << bad;
}

TEST(RenderQuality, SoftwareRasterisersGetFxaaAndGpusMultisampling) {
  // Each row is the whole expected profile for one level on one kind of renderer. No row has both
  // msaa and fxaa, and software High equals software Medium, so raising the level there changes
  // nothing checked here.
  struct Case {
    RenderQuality quality;
    bool software;
    int cascades, mapSize, msaa;
    bool fxaa;
    float scale;
    // Cascades times map size squared times 2 bytes per texel: 3 * 2048 * 2048 * 2 is 24 MiB,
    // written 24ll << 20.
    long long shadowBytes;
  } cases[] = {
      {RenderQuality::Low, true, 2, 1024, 0, false, 0.75f, 4ll << 20},
      {RenderQuality::Medium, true, 3, 1024, 0, true, 1, 6ll << 20},
      {RenderQuality::High, true, 3, 1024, 0, true, 1, 6ll << 20},
      {RenderQuality::Low, false, 2, 1024, 0, false, 1, 4ll << 20},
      {RenderQuality::Medium, false, 3, 1024, 4, false, 1, 6ll << 20},
      {RenderQuality::High, false, 3, 2048, 4, false, 1, 24ll << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(RenderQualityName(c.quality)) + (c.software ? " software" : " gpu"));
    QualityProfile p = ProfileFor(c.quality, c.software);
    EXPECT_EQ(p.shadowCascades, c.cascades);
    EXPECT_EQ(p.shadowMapSize, c.mapSize);
    EXPECT_EQ(p.msaaSamples, c.msaa);
    EXPECT_EQ(p.fxaa, c.fxaa);
    EXPECT_FLOAT_EQ(p.renderScale, c.scale);
    EXPECT_EQ(ShadowMapBytes(p), c.shadowBytes);
  }
}

class CascadeTest : public GameTestContext {
 protected:
  // Pitch and position are fixed, so tests that pass or later set a yaw differ only in heading.
  Camera& MakeCamera(float yaw) {
    GameObject& go = world().CreateObject("Cam");
    go.SetTag("MainCamera");
    go.transform().SetPosition({0, 12, 0});
    go.transform().SetRotation(Euler(20, yaw, 0));
    return go.AddComponent<Camera>();
  }
  // Each test needs a light and something lit before it builds a frame. The light keeps its
  // defaults, and the 70 expected as the last split depends on them.
  void SetUp() override {
    GameObject& sun = world().CreateObject("Sun");
    sun.transform().SetRotation(Euler(50, 30, 0));
    sun.AddComponent<Light>();
    GameObject& ground = world().CreateObject("Ground");
    ground.transform().SetLocalScale({400, 1, 400});
    ground.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Box), Material::Create(ShaderKind::Lit));
  }
  FrameBuilder builder;
  FramePacket packet;
};

TEST_F(CascadeTest, TheNearestCascadeIsAFewCentimetresPerTexelAndFartherOnesCoarser) {
  Camera& cam = MakeCamera(0);
  builder.shadowMapSize = 1024;
  builder.shadowCascades = 3;
  builder.Build(world(), cam, 1280, 720, true, packet);
  ASSERT_TRUE(packet.shadows);
  EXPECT_EQ(packet.shadowCascades, 3);
  EXPECT_LT(packet.cascadeTexelWorld[0], 0.05f) << "metres per texel around the character";
  EXPECT_LT(packet.cascadeTexelWorld[0], packet.cascadeTexelWorld[1]);
  EXPECT_LT(packet.cascadeTexelWorld[1], packet.cascadeTexelWorld[2]);
  // Split c + 1 is where cascade c ends, so index 3 closes the last of three cascades.
  EXPECT_FLOAT_EQ(packet.cascadeSplits[1], FrameBuilder::kFirstSplit);
  EXPECT_FLOAT_EQ(packet.cascadeSplits[3], 70.0f) << "the sun's shadow distance";
  EXPECT_EQ(packet.lightViewProjection, packet.cascadeViewProjection[0]);
}

TEST_F(CascadeTest, TurningTheCameraKeepsEveryCascadesTexelSize) {
  Camera& cam = MakeCamera(0);
  builder.shadowMapSize = 1024;
  builder.shadowCascades = 3;
  builder.Build(world(), cam, 1280, 720, true, packet);
  // Copied out because the later builds write into the same packet.
  float before[3];
  for (int c = 0; c < 3; ++c) before[c] = packet.cascadeTexelWorld[c];
  for (float yaw : {17.0f, 90.0f, 211.5f}) {
    SCOPED_TRACE(yaw);
    cam.transform().SetRotation(Euler(20, yaw, 0));
    builder.Build(world(), cam, 1280, 720, true, packet);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(packet.cascadeTexelWorld[c], before[c]);
  }
}

// If the map slid by a fraction of a texel, shadow edges would shimmer as the camera moves.
TEST_F(CascadeTest, ASmallCameraMoveShiftsTheShadowMapByWholeTexels) {
  Camera& cam = MakeCamera(30);
  builder.shadowMapSize = 1024;
  builder.shadowCascades = 2;
  builder.Build(world(), cam, 1280, 720, true, packet);
  Mat4 a = packet.cascadeViewProjection[0];
  cam.transform().SetPosition({0.013f, 12, 0.021f});
  builder.Build(world(), cam, 1280, 720, true, packet);
  Mat4 b = packet.cascadeViewProjection[0];
  // The world origin lands on the same texel grid in both maps.
  for (const Mat4* m : {&a, &b}) {
    // No divide by w: the sun's projection is taken as orthographic.
    Vec4 o = *m * Vec4(0, 0, 0, 1);
    // Clip space runs from -1 to 1 across 1024 texels, so one unit is 512 texels: 0.25 lands on
    // texel 128. This factor must stay half of shadowMapSize.
    float tx = o.x * 512.0f, ty = o.y * 512.0f;
    // A whole number in both maps means they differ by whole texels; the tolerance is a hundredth
    // of a texel for float rounding.
    EXPECT_NEAR(tx, std::round(tx), 1e-2f);
    EXPECT_NEAR(ty, std::round(ty), 1e-2f);
  }
}

}  // namespace
}  // namespace sky::testing
