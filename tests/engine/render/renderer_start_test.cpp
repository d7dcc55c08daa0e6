// Making the window, the renderer and its programs: what a failure says, and
// the quick first frame of a start.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/render/gl/programs.h"
#include "tests/engine/render/render_fixture.h"

namespace sky::testing {
namespace {

int StartLuma(const RenderTest::Rgb& p) { return (p.r * 3 + p.g * 6 + p.b) / 10; }

class RendererStartTest : public RenderTest {
 protected:
  // Renders the world (not stepped) and reads the frame back.
  void Draw() {
    renderer_->Render(world());
    ReadBack();
  }
  Rgb PixelOf(const Vec3& worldPoint) {
    Vec3 s = Camera::main()->WorldToScreenPoint(worldPoint);
    return Pixel(static_cast<int>(s.x), height_ - 1 - static_cast<int>(s.y));
  }
};

// The quick first frame has no shadow; a few frames later (one part of the
// full picture compiled per frame) the frame is exactly the one a renderer
// without a quick start draws.
TEST_F(RendererStartTest, AQuickStartsFirstFramesArePlainThenTheFullPictureFollows) {
  DemoScene scene = BuildDemoScene(world());
  StepFrames(1);
  Draw();
  const std::vector<std::uint8_t> full = pixels_;
  const Vec3 sun = scene.sun->GetComponent<Light>()->direction();
  const Vec3 body = scene.character->transform().position();
  const Vec3 shadowSpot = body + sun * ((2.0f - body.y) / sun.y);
  const int shadowed = StartLuma(PixelOf(shadowSpot));

  RendererOptions ro;
  ro.msaaSamples = 0;
  ro.quickStart = true;
  auto quick = Renderer::Create(*window_, ro);
  ASSERT_TRUE(quick) << quick.message();
  renderer_ = std::move(quick.value);
  Draw();
  EXPECT_EQ(renderer_->stats().shadowCascades, 0);
  EXPECT_GT(StartLuma(PixelOf(shadowSpot)), shadowed + 10) << "no shadow on the ledge in the quick frame";
  EXPECT_EQ(width_, 640);
  const std::vector<std::uint8_t> quickFrame = pixels_;
  int frames = 1;
  for (; frames < 12 && renderer_->stats().shadowCascades == 0; ++frames) {
    Draw();
    if (renderer_->stats().shadowCascades == 0) {
      EXPECT_TRUE(pixels_ == quickFrame) << "frame " << frames << " is quick";
    }
  }
  EXPECT_GT(renderer_->stats().shadowCascades, 0) << "the full picture after " << frames << " frames";
  EXPECT_LE(frames, 8);
  EXPECT_TRUE(pixels_ == full) << "the full picture";
}

// Until the render-texture cameras are drawn in full, a quick frame draws a
// picture the UI shows as one plain rectangle straight into the frame, where
// the picture goes; a tinted or see-through one is left out of such frames.
TEST_F(RendererStartTest, AQuickFrameDrawsAPlainPictureInPlaceAndLeavesATintedOneOut) {
  PictureScene scene = BuildPictureScene(world(), Color(0, 0, 1, 1));
  RenderTextureHandle& rt = scene.texture;
  TestUiText text(16);

  RendererOptions ro;
  ro.msaaSamples = 0;
  ro.quickStart = true;
  struct Case {
    const char* what;
    Color tint;
    bool shown;
  } cases[] = {{"plain", Color::White(), true}, {"see-through", Color(1, 1, 1, 0.5f), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The picture on the right half of the screen, a green rectangle on the left.
    UiDrawList ui;
    ui.screenWidth = 640;
    ui.screenHeight = 360;
    text.AddRect(ui, 0, 0, 320, 360, Color::Green());
    ui.batches.push_back({{}, 0, 6});
    text.AddRect(ui, 320, 0, 320, 360, c.tint);
    ui.vertices[4].u = 0, ui.vertices[4].v = 1;
    ui.vertices[5].u = 1, ui.vertices[5].v = 1;
    ui.vertices[6].u = 1, ui.vertices[6].v = 0;
    ui.vertices[7].u = 0, ui.vertices[7].v = 0;
    ui.batches.push_back({rt.ref(), 6, 6});

    auto quick = Renderer::Create(*window_, ro);
    ASSERT_TRUE(quick) << quick.message();
    renderer_ = std::move(quick.value);
    renderer_->Render(world(), &ui, &text.atlas());
    ReadBack();
    const Rgb middle = Pixel(480, 180), corner = Pixel(330, 10), left = Pixel(160, 180);
    EXPECT_GT(left.g, 200) << "the rest of the UI";
    if (c.shown) {
      EXPECT_GT(middle.r, 200) << "the model, drawn by the picture's camera in place";
      EXPECT_LT(middle.g, 40);
      EXPECT_GT(corner.b, 200) << "the picture's background";
    } else {
      EXPECT_LT(middle.r + middle.g + middle.b, 30) << "left out: the main camera's black";
    }
    // With the pictures drawn in full the batch samples the texture again.
    for (int frame = 0; frame < 8; ++frame) renderer_->Render(world(), &ui, &text.atlas());
    ReadBack();
    EXPECT_GT(Pixel(480, 180).r, c.shown ? 200 : 90) << "the picture from its texture";
  }
}

// A quick start in a window compiles its scene's pipeline on a worker context
// of that window meanwhile (without a shader cache to share it through there
// is no worker): the first frame is the same, pixel for pixel, either way.
// (A world without the fixture's offscreen context: one thread cannot hold an
// EGL and a GLX context at once.)
class WindowedStartTest : public GameTestContext {};

TEST_F(WindowedStartTest, AQuickFirstFrameInAWindowIsTheSameWithOrWithoutTheWorker) {
  // SDL's offscreen video (EGL) lets no second thread draw to the window's
  // surface, so there the worker steps aside; with a display it runs.
  if (!std::getenv("DISPLAY")) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  WindowOptions o;
  o.width = 320;
  o.height = 180;
  o.vsync = false;
  auto made = Window::Create(o);
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!made || made.value->offscreen() || !made.value->hasDepth())
    GTEST_SKIP() << "no window with a depth buffer here: " << made.message();
  std::unique_ptr<Window> window = std::move(made.value);
  BuildDemoScene(world());
  StepFrames(1);
  TestUiText text(16);
  UiDrawList ui;
  ui.screenWidth = 320;
  ui.screenHeight = 180;
  text.AddRect(ui, 10, 10, 60, 30, Color::Green());
  ui.batches.push_back({{}, 0, 6});

  const char* kCacheOff = "MESA_SHADER_CACHE_DISABLE";
  const char* was = std::getenv(kCacheOff);
  const std::string before = was ? was : "";
  struct Case {
    const char* what;
    bool cacheOff;
  } cases[] = {{"with the worker", false}, {"without it", true}};
  std::vector<std::uint8_t> first[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    if (cases[i].cacheOff) {
      setenv(kCacheOff, "true", 1);
    } else {
      unsetenv(kCacheOff);
    }
    RendererOptions ro;
    ro.quickStart = true;
    auto r = Renderer::Create(*window, ro);
    ASSERT_TRUE(r) << r.message();
    r.value->Render(world(), &ui, &text.atlas());
    int w = 0, h = 0;
    ASSERT_TRUE(r.value->ReadPixels(first[i], w, h));
    EXPECT_EQ(w, 320);
    EXPECT_GT(first[i][(static_cast<std::size_t>(180 - 1 - 25) * 320 + 40) * 4 + 1], 200) << "the UI's green";
  }
  if (was) {
    setenv(kCacheOff, before.c_str(), 1);
  } else {
    unsetenv(kCacheOff);
  }
  EXPECT_TRUE(first[0] == first[1]) << "the same first frame";
}

// A shader that does not compile, or a program that does not link, is a
// failure naming what failed, with the compiler's words as the reason.
TEST_F(RendererStartTest, AShaderThatDoesNotBuildNamesItselfAndSaysWhy) {
  const char* vertex = "void main() { gl_Position = vec4(0.0); }\n";
  const char* fragment = "out vec4 o;\nvoid main() { o = vec4(1.0); }\n";
  const char* broken = "void main() { this is not GLSL }\n";
  // Both compile, but the vertex shader's output is not the type the
  // fragment shader reads: no link.
  const char* writesVec3 = "out vec3 vValue;\nvoid main() { vValue = vec3(1.0); gl_Position = vec4(0.0); }\n";
  const char* readsVec4 = "in vec4 vValue;\nout vec4 o;\nvoid main() { o = vValue; }\n";
  struct Case {
    const char* vertex;
    const char* fragment;
    const char* path;  // "" when it builds
  } cases[] = {
      {vertex, fragment, ""},
      {broken, fragment, "shader \"probe\" (vertex)"},
      {vertex, broken, "shader \"probe\" (fragment)"},
      {writesVec3, readsVec4, "program \"probe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = gl::LinkProgram({"probe", c.vertex, c.fragment}, window_->gles());
    EXPECT_EQ(r.ok, *c.path == '\0');
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(static_cast<bool>(r.value), r.ok) << "a program only when it built";
    if (!r) {
      EXPECT_FALSE(r.reason.empty());
    }
  }
}

// Without a video driver that has OpenGL, a window fails and says why, unless
// the caller asked to fall back to an offscreen context.
TEST(WindowStartTest, NoWindowWithoutOpenGlSaysWhyOrFallsBackWhenAsked) {
  // SDL's dummy video has no OpenGL (over the test run's own choice of driver).
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  struct Case {
    bool fallbackToOffscreen;
    bool made;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fallbackToOffscreen ? "falling back" : "no fallback");
    WindowOptions o;
    o.width = 64;
    o.height = 64;
    o.fallbackToOffscreen = c.fallbackToOffscreen;
    auto r = Window::Create(o);
    if (c.made && !r) {
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
      GTEST_SKIP() << "no offscreen context either: " << r.message();
    }
    EXPECT_EQ(r.ok, c.made) << r.message();
    EXPECT_EQ(static_cast<bool>(r.value), c.made);
    if (c.made) {
      EXPECT_TRUE(r.value->offscreen());
    } else {
      EXPECT_EQ(r.message().rfind("SDL window: ", 0), 0u) << r.message();
    }
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

}  // namespace
}  // namespace sky::testing
