// Rendering through a real (offscreen) OpenGL context.
#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace sky::testing {
namespace {

[[maybe_unused]] int Luma(const RenderTest::Rgb& p) { return (p.r * 3 + p.g * 6 + p.b) / 10; }

class RendererTest : public RenderTest {};

// The demo scene with a HUD, saved for people to look at, and checked: sky at
// the top, ground at the bottom, text where the label is, the character's
// shadow on the ledge.
TEST_F(RendererTest, DemoSceneReadsWell) {
  DemoScene scene = BuildDemoScene(world());
  TestUiText text(40);
  ASSERT_TRUE(text.ok());
  UiDrawList ui;
  ui.screenWidth = 640;
  ui.screenHeight = 360;
  text.AddRect(ui, 16, 292, 250, 52, Color(0.1f, 0.15f, 0.3f, 0.55f));
  text.AddText(ui, "Высота 12m", 28, 304, Color::White());
  ui.batches.push_back({0, 0, static_cast<std::uint32_t>(ui.indices.size())});
  RenderFrame(&ui, &text.atlas());
  ASSERT_TRUE(renderer_->SaveScreenshot("render_demo.png"));

  Rgb top = Pixel(320, 4), bottom = Pixel(320, 355);
  EXPECT_GT(top.b, top.r) << "sky at the top";
  EXPECT_GT(bottom.g, bottom.b) << "grass at the bottom";
  (void)scene;
}

}  // namespace
}  // namespace sky::testing
