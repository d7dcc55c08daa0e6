// The screen size and the render textures belong to their world: two worlds
// side by side never see each other's.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/render.h"

namespace sky {
namespace {

TEST(RenderWorldsTest, TwoWorldsKeepTheirOwnScreenSizeAndRenderTextures) {
  World a, b;
  Screen::Of(a).Set(800, 600);
  RenderTextureHandle ta = RenderTexture::Of(a).Create(64, 32);
  RenderTextureHandle tb = RenderTexture::Of(b).Create(128, 128);
  const int id = ta.id();
  EXPECT_EQ(id, tb.id()) << "each world numbers its own";
  int w = 0, h = 0;
  ASSERT_TRUE(RenderTexture::Of(a).Size(ta, w, h));
  EXPECT_EQ(w * 1000 + h, 64 * 1000 + 32);
  ASSERT_TRUE(RenderTexture::Of(b).Size(tb, w, h));
  EXPECT_EQ(w * 1000 + h, 128 * 1000 + 128);
  EXPECT_FALSE(RenderTexture::Of(a).Size(tb, w, h)) << "b's texture is no texture of a, though the ids match";
  ta.Reset();
  EXPECT_FALSE(RenderTexture::Of(a).Exists(id));
  EXPECT_TRUE(RenderTexture::Of(b).Exists(id)) << "releasing in one world leaves the other's";

  // Cameras measure by their own world's screen, whichever world is current.
  Camera& ca = a.CreateObject("Cam").AddComponent<Camera>();
  Camera& cb = b.CreateObject("Cam").AddComponent<Camera>();
  a.MakeCurrent();
  EXPECT_EQ(cb.pixelWidth(), 1280);
  EXPECT_EQ(ca.pixelWidth(), 800);
  EXPECT_EQ(Screen::width(), 800) << "the static calls act on the current world";
  b.MakeCurrent();
  EXPECT_EQ(ca.pixelHeight(), 600);
  EXPECT_EQ(Screen::height(), 720);
  // A camera drawing into a texture measures by its own world's texture.
  cb.targetTexture = tb;
  EXPECT_EQ(cb.pixelWidth(), 128);
  ca.targetTexture = tb;  // not a texture of a: a's screen
  EXPECT_EQ(ca.pixelWidth(), 800);
}

}  // namespace
}  // namespace sky
