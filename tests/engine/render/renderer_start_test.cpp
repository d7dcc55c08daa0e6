// Making the window, the renderer and its programs: what a failure says, and
// the quick first frame of a start.
#include <gtest/gtest.h>

#include <SDL.h>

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
