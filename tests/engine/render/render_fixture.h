#pragma once
// Shared pieces of the renderer's tests: an offscreen GL fixture, a demo scene
// and a small hand-made UI draw list with real glyphs.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ui_draw.h"
#include "engine/platform/window.h"
#include "engine/render/render.h"
#include "engine/render/renderer.h"
#include "tests/support/game_test_context.h"

namespace sky::testing {

// A world plus an offscreen OpenGL context and renderer; skips the test when
// this machine cannot make any GL context.
class RenderTest : public GameTestContext {
 public:
  struct Rgb {
    int r, g, b;
  };

 protected:
  void SetUp() override;
  void TearDown() override;
  // Frames the world and renders it (with the UI list when given).
  void RenderFrame(const UiDrawList* ui = nullptr, const UiAtlas* atlas = nullptr);
  // Pixel (x, y) of the last frame, y from the top.
  Rgb Pixel(int x, int y) const;
  void ReadBack();

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
};

// A surface variant for the tests: walls with glass bands, one every
// "_BandHeight" (extra.x) metres up, tinted "_BandColor" (extra2.rgb).
std::shared_ptr<const SurfaceVariant> BandedWalls();

struct DemoScene {
  GameObject* camera = nullptr;
  GameObject* character = nullptr;
  GameObject* ledge = nullptr;
  GameObject* sun = nullptr;
};
// Ground, a few buildings, a ledge with the capsule character above it, the sun and a camera.
DemoScene BuildDemoScene(World& world);

// A red ball far off to the side, filmed by an orthographic camera into a
// 128 x 128 texture cleared to `pictureBackground`, and a main camera that
// clears to black: the scene of a UI picture.
struct PictureScene {
  Camera* pictureCamera = nullptr;
  Camera* mainCamera = nullptr;
  RenderTextureHandle texture;
};
PictureScene BuildPictureScene(World& world, const Color& pictureBackground);

// Glyphs of `text` (ASCII and Cyrillic) baked from the shipped font into
// `atlas`, laid out at (x, y) window pixels (baseline, origin bottom left).
// Also a solid white texel in the atlas's top left corner for plain rectangles.
class TestUiText {
 public:
  explicit TestUiText(float pixelHeight = 48);
  bool ok() const { return ok_; }
  void AddRect(UiDrawList& list, float x, float y, float w, float h, const Color& c) const;
  void AddText(UiDrawList& list, const std::string& utf8, float x, float y, const Color& c) const;
  const UiAtlas& atlas() const { return atlas_; }

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // atlas pixels
    float xoff, yoff, advance;
  };
  std::vector<std::pair<int, Glyph>> glyphs_;
  UiAtlas atlas_;
  bool ok_ = false;
};

}  // namespace sky::testing
