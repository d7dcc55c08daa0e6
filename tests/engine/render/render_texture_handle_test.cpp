// A render texture is an owning handle: a default one is no texture, copies
// share the texture, and it is released only when the last owner lets go,
// so a camera never points at a texture someone else has released.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/core/world.h"
#include "engine/render/render.h"

namespace sky {
namespace {

class RenderTextureHandleTest : public ::testing::Test {
 protected:
  World world_;
  RenderTextures& textures() { return RenderTexture::Of(world_); }
  Camera& NewCamera() { return world_.CreateObject("Cam").AddComponent<Camera>(); }
};

TEST_F(RenderTextureHandleTest, ADefaultHandleIsNoTextureAndACameraWithItDrawsToTheScreen) {
  const RenderTextureHandle none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.id(), 0);
  EXPECT_EQ(none.owners(), 0);
  int w = -1, h = -1;
  EXPECT_FALSE(textures().Size(none, w, h));
  EXPECT_FALSE(textures().Holds(none));

  Screen::Of(world_).Set(800, 600);
  Camera& cam = NewCamera();
  EXPECT_FALSE(cam.targetTexture);
  EXPECT_EQ(cam.pixelWidth(), 800) << "no target texture: the screen";
  EXPECT_FALSE(Material::Create(ShaderKind::Unlit)->mainTexture) << "a new material samples nothing";
}

TEST_F(RenderTextureHandleTest, ATextureStaysWhileACameraStillDrawsIntoIt) {
  Camera& cam = NewCamera();
  RenderTextureHandle picture = textures().Create(256, 128);
  const int id = picture.id();
  ASSERT_GT(id, 0);
  cam.targetTexture = picture;
  EXPECT_EQ(picture.owners(), 2);
  EXPECT_TRUE(cam.targetTexture == picture);

  picture.Reset();  // the maker lets go (was: Release(id) under the camera)
  EXPECT_FALSE(picture);
  EXPECT_TRUE(textures().Exists(id)) << "the camera still owns it";
  EXPECT_EQ(cam.pixelWidth(), 256) << "and still measures by it";

  RenderTextureHandle next = textures().Create(64, 64);
  EXPECT_NE(next.id(), id) << "an id in use is never handed out again";

  cam.targetTexture.Reset();
  EXPECT_FALSE(textures().Exists(id)) << "the last owner released it";
  RenderTextureHandle after = textures().Create(64, 64);
  EXPECT_GT(after.id(), next.id()) << "nor once released";
  EXPECT_EQ(textures().count(), 2u);
}

TEST_F(RenderTextureHandleTest, AMaterialAndItsCloneShareTheTexture) {
  auto m = Material::Create(ShaderKind::Unlit);
  m->mainTexture = textures().Create(32, 32);
  const int id = m->mainTexture.id();
  auto copy = m->Clone();
  m.reset();
  EXPECT_TRUE(textures().Exists(id));
  EXPECT_EQ(copy->mainTexture.id(), id);
  copy.reset();
  EXPECT_FALSE(textures().Exists(id));
}

TEST(RenderTextureHandleWorldTest, AHandleThatOutlivesItsWorldOwnsNothingAndLetsGoSafely) {
  RenderTextureHandle kept;
  {
    World world;
    kept = RenderTexture::Of(world).Create(16, 16);
  }
  EXPECT_TRUE(kept);  // its old id, nothing behind it
  World other;
  int w = 0, h = 0;
  EXPECT_FALSE(RenderTexture::Of(other).Size(kept, w, h)) << "not a texture of another world";
  kept.Reset();  // no world to release it in: nothing happens
  EXPECT_EQ(RenderTexture::Of(other).count(), 0u);
}

// What only shows a texture (the UI) holds a reference: it never keeps the
// texture, and however the texture goes, the reference reads as none from then
// on, so it is never drawn stale nor taken for a later or another world's one.
TEST(TextureRefTest, AReleasedTextureReadsAsNoneAndIsNeverTakenForAnother) {
  struct Case {
    const char* name;
    bool cameraToo;     // a camera also owns the texture, and lets go last
    bool worldGoes;     // the whole world is destroyed instead
  };
  const Case cases[] = {
      {"the maker lets go", false, false},
      {"the camera lets go last", true, false},
      {"the world is destroyed", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = std::make_unique<World>();
    RenderTextures& textures = RenderTexture::Of(*world);
    RenderTextureHandle picture = textures.Create(64, 64);
    Camera& cam = world->CreateObject("Cam").AddComponent<Camera>();
    if (c.cameraToo) cam.targetTexture = picture;
    const TextureRef shown = picture.ref();
    const auto id = static_cast<std::uint32_t>(picture.id());
    EXPECT_TRUE(shown);
    EXPECT_EQ(shown.id(), id);
    EXPECT_TRUE(textures.Holds(shown));
    EXPECT_EQ(picture.owners(), c.cameraToo ? 2 : 1) << "a reference owns nothing";

    if (c.worldGoes) {
      world.reset();
    } else {
      picture.Reset();
      EXPECT_EQ(static_cast<bool>(shown), c.cameraToo) << "alive while any owner is";
      cam.targetTexture.Reset();
      EXPECT_FALSE(textures.Holds(shown));
      RenderTextureHandle later = textures.Create(64, 64);
      EXPECT_FALSE(shown == later.ref()) << "not the texture made after it";
    }
    EXPECT_FALSE(shown);
    EXPECT_EQ(shown.id(), 0u);
    EXPECT_TRUE(shown.released());
    EXPECT_FALSE(shown.empty());
    picture.Reset();
  }
}

TEST(TextureRefTest, AnotherWorldsTextureWithTheSameIdIsNotHeld) {
  World a, b;
  RenderTextureHandle inA = RenderTexture::Of(a).Create(8, 8);
  RenderTextureHandle inB = RenderTexture::Of(b).Create(8, 8);
  ASSERT_EQ(inA.id(), inB.id());
  EXPECT_TRUE(RenderTexture::Of(a).Holds(inA.ref()));
  EXPECT_FALSE(RenderTexture::Of(a).Holds(inB.ref()));
  EXPECT_FALSE(inA.ref() == inB.ref());
  EXPECT_TRUE(inA.ref() == inA.ref());
  const TextureRef none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.released());
  EXPECT_FALSE(RenderTexture::Of(a).Holds(none));
  EXPECT_TRUE(RenderTextureHandle().ref().empty());
}

}  // namespace
}  // namespace sky
