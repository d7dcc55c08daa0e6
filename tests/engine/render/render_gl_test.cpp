// Rendering through a real (offscreen) OpenGL context.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "tests/engine/render/render_fixture.h"

namespace sky::testing {
namespace {

int Luma(const RenderTest::Rgb& p) { return (p.r * 3 + p.g * 6 + p.b) / 10; }

class RendererTest : public RenderTest {
 protected:
  // Window pixel (origin bottom left) of a world point, as the last frame saw it.
  Rgb PixelAt(const Vec3& world) {
    Vec3 s = Camera::main()->WorldToScreenPoint(world);
    return Pixel(static_cast<int>(s.x), height_ - 1 - static_cast<int>(s.y));
  }
};

// The demo scene with a HUD label, saved for people to look at, and checked:
// sky at the top, ground at the bottom, text where the label is, and the
// character's shadow on the ledge below it.
TEST_F(RendererTest, DemoSceneReadsWell) {
  DemoScene scene = BuildDemoScene(world());
  StepSeconds(0.3);  // the sparkles spread out
  TestUiText text(40);
  ASSERT_TRUE(text.ok());
  UiDrawList ui;
  ui.screenWidth = 640;
  ui.screenHeight = 360;
  text.AddRect(ui, 16, 292, 250, 52, Color(0.1f, 0.15f, 0.3f, 0.55f));
  text.AddText(ui, "Высота 12m", 28, 304, Color::White());
  ui.batches.push_back({{}, 0, static_cast<std::uint32_t>(ui.indices.size())});
  RenderFrame(&ui, &text.atlas());
  ASSERT_TRUE(renderer_->SaveScreenshot("render_demo.png"));

  Rgb top = Pixel(400, 4), bottom = Pixel(320, 355);
  EXPECT_GT(top.b, top.r) << "sky at the top";
  EXPECT_GT(bottom.g, bottom.b) << "grass at the bottom";
  EXPECT_GT(bottom.g, bottom.r);

  int white = 0;
  for (int y = 22; y < 58; ++y)
    for (int x = 24; x < 250; ++x) {
      Rgb p = Pixel(x, y);
      white += p.r > 230 && p.g > 230 && p.b > 230;
    }
  EXPECT_GT(white, 200) << "label glyphs";

  // Where the sun's ray through the character meets the ledge top (y = 2).
  Vec3 sun = scene.sun->GetComponent<Light>()->direction();
  Vec3 body = scene.character->transform().position();
  Vec3 shadowSpot = body + sun * ((2.0f - body.y) / sun.y);
  Vec3 litSpot(1.5f, 2.0f, 3.6f);
  ASSERT_GT(glm::distance(shadowSpot, litSpot), 1.5f);
  int dark = Luma(PixelAt(shadowSpot)), lit = Luma(PixelAt(litSpot));
  EXPECT_LT(dark, lit * 0.8) << "the character's shadow reads on the ledge";
  // Besides the shadow cascades (each draws the casters its box reaches)
  // the scene stays a handful of calls.
  const RenderStats& st = renderer_->stats();
  EXPECT_LE(st.drawCalls - st.shadowDrawCalls, 12);
  EXPECT_LE(st.shadowDrawCalls, 6 * st.shadowCascades);
  EXPECT_EQ(renderer_->stats().particles, 24);
}

// Every quality level draws the whole frame at the window's size, with the
// character's shadow on the ledge; switching levels rebuilds the shadow maps.
TEST_F(RendererTest, EveryQualityLevelKeepsTheShadowAndTheFrameSize) {
  DemoScene scene = BuildDemoScene(world());
  struct Case {
    RenderQuality quality;
    int cascades;
  } cases[] = {{RenderQuality::Low, 2}, {RenderQuality::High, 3}, {RenderQuality::Medium, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(RenderQualityName(c.quality));
    RenderSettings::environment(world()).quality = c.quality;
    RenderFrame();
    EXPECT_EQ(width_, 640);
    EXPECT_EQ(height_, 360);
    EXPECT_EQ(renderer_->stats().shadowCascades, c.cascades);
    EXPECT_GE(renderer_->shadowMapBytes(), 1024ll * 1024 * 2 * c.cascades);
    Vec3 sun = scene.sun->GetComponent<Light>()->direction();
    Vec3 body = scene.character->transform().position();
    Vec3 shadowSpot = body + sun * ((2.0f - body.y) / sun.y);
    int dark = Luma(PixelAt(shadowSpot)), lit = Luma(PixelAt(Vec3(1.5f, 2.0f, 3.6f)));
    EXPECT_LT(dark, lit * 0.8) << "the character's shadow reads on the ledge";
    Rgb top = Pixel(400, 4);
    EXPECT_GT(top.b, top.r) << "sky at the top";
  }
}

TEST_F(RendererTest, SolidBackgroundAndAWorldWithoutCamera) {
  RenderFrame();  // no camera at all: a plain frame, no crash
  EXPECT_EQ(width_, 640);
  GameObject& cam = world().CreateObject("Cam");
  cam.SetTag("MainCamera");
  auto& c = cam.AddComponent<Camera>();
  c.clearFlags = Camera::Clear::SolidColor;
  c.backgroundColor = Color::Bytes(200, 40, 90);
  RenderFrame();
  Rgb p = Pixel(10, 10);
  EXPECT_NEAR(p.r, 200, 2);
  EXPECT_NEAR(p.g, 40, 2);
  EXPECT_NEAR(p.b, 90, 2);

  // The sky's exposure brightens the gradient.
  c.clearFlags = Camera::Clear::Skybox;
  RenderSettings::skybox()->SetFloat("_Exposure", 0.5f);
  RenderFrame();
  int dim = Luma(Pixel(320, 180));
  RenderSettings::skybox()->SetFloat("_Exposure", 1.0f);
  RenderFrame();
  EXPECT_GT(Luma(Pixel(320, 180)), dim + 40);
}

// A camera drawing into a texture that the UI shows, next to a clipped batch;
// malformed batches are skipped.
TEST_F(RendererTest, RenderTextureInUiAndClipping) {
  PictureScene scene = BuildPictureScene(world(), Color(0, 0, 0, 0));
  RenderTextureHandle& rt = scene.texture;
  Camera& pc = *scene.pictureCamera;

  TestUiText text(16);
  UiDrawList ui;
  ui.screenWidth = 640;
  ui.screenHeight = 360;
  // Batch 0: a green rectangle over the whole screen, clipped to the left quarter.
  text.AddRect(ui, 0, 0, 640, 360, Color::Green());
  UiDrawBatch clipped{{}, 0, 6};
  clipped.clip = true;
  clipped.clipW = 160;
  clipped.clipH = 360;
  ui.batches.push_back(clipped);
  // Batch 1: the preview texture on the right half.
  text.AddRect(ui, 320, 0, 320, 360, Color::White());
  ui.vertices[4].u = 0, ui.vertices[4].v = 1;
  ui.vertices[5].u = 1, ui.vertices[5].v = 1;
  ui.vertices[6].u = 1, ui.vertices[6].v = 0;
  ui.vertices[7].u = 0, ui.vertices[7].v = 0;
  ui.batches.push_back({rt.ref(), 6, 6});
  // Malformed: past the index list, and an index past the vertices.
  ui.batches.push_back({{}, 6, 600});
  ui.indices.insert(ui.indices.end(), {0, 1, 999});
  ui.batches.push_back({{}, 12, 3});
  RenderFrame(&ui, &text.atlas());

  Rgb left = Pixel(80, 180), middle = Pixel(240, 180);
  EXPECT_GT(left.g, 200);
  EXPECT_LT(middle.g, 20) << "clipped away";
  Rgb preview = Pixel(480, 180), corner = Pixel(330, 10);
  EXPECT_GT(preview.r, 200) << "the model drawn by the preview camera";
  EXPECT_LT(preview.g, 40);
  EXPECT_LT(corner.r, 30) << "the preview's clear colour is transparent";
  pc.SetEnabled(false);
  pc.targetTexture.Reset();
  rt.Reset();
  ASSERT_FALSE(RenderTexture::Exists(1)) << "the last owner let go";
  ASSERT_TRUE(ui.batches[1].texture.released());
  RenderFrame(&ui, &text.atlas());
  EXPECT_LT(Pixel(480, 180).r, 30) << "a released texture is no longer drawn";
  EXPECT_GT(Pixel(80, 180).g, 200) << "the rest of the UI still is";
}

// The first frame draws only the render textures it shows; the others (a
// shop's or a list's pictures) start once that frame is on screen, so a first
// start does not wait for their shader pipelines.
TEST_F(RendererTest, ATextureTheFirstFrameDoesNotShowIsDrawnFromTheSecondFrame) {
  GameObject& model = world().CreateObject("Model");
  model.transform().SetPosition({100, 0, 0});
  model.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Sphere), Material::Create(ShaderKind::Unlit));
  RenderTextureHandle rt = RenderTexture::Create(64, 64);
  GameObject& pictureCam = world().CreateObject("Picture");
  pictureCam.transform().SetPosition({100, 0, -3});
  auto& pc = pictureCam.AddComponent<Camera>();
  pc.clearFlags = Camera::Clear::SolidColor;
  pc.targetTexture = rt;
  GameObject& mainCam = world().CreateObject("Main");
  mainCam.SetTag("MainCamera");
  auto& mc = mainCam.AddComponent<Camera>();
  mc.clearFlags = Camera::Clear::SolidColor;  // looking away from the model: nothing to draw

  RenderFrame();
  const int firstFrame = renderer_->stats().drawCalls;  // the picture waits
  RenderFrame();
  EXPECT_EQ(renderer_->stats().drawCalls, firstFrame + 1) << "the picture's sphere joins the second frame";
}

// A game's surface variant draws its detail with its per-instance values; a
// variant whose GLSL does not compile is logged once and drawn plain lit.
TEST_F(RendererTest, ASurfaceVariantDrawsItsDetailAndABrokenOneDrawsPlainLit) {
  constexpr char kDrawnPlainLit[] = "; drawn plain lit";
  auto broken = std::make_shared<SurfaceVariant>();
  broken->name = "broken";
  broken->detailGlsl = "void surfaceDetail(inout SurfaceDetail d) { d.albedo = noSuchValue; }";
  struct Case {
    const char* what;
    std::shared_ptr<const SurfaceVariant> variant;
    float x;
    bool bands;
  };
  const Case cases[] = {{"bands", BandedWalls(), -6.5f, true}, {"broken", broken, 0, false}, {"plain lit", nullptr, 6.5f, false}};
  GameObject& cam = world().CreateObject("Main");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 3, 0});
  cam.AddComponent<Camera>().clearFlags = Camera::Clear::SolidColor;
  GameObject& sun = world().CreateObject("Sun");
  sun.transform().SetRotation(Euler(Vec3(40, 20, 0)));
  sun.AddComponent<Light>().shadows = false;
  for (const Case& c : cases) {
    GameObject& box = world().CreateObject(c.what);
    box.transform().SetPosition({c.x, 3, 10});
    box.transform().SetLocalScale({6, 6, 1});
    auto material = c.variant ? Material::Create(c.variant) : Material::Create();
    material->SetColor("_Color", Color(0.9f, 0.9f, 0.9f, 1));
    material->SetColor("_BandColor", Color(0.9f, 0.05f, 0.05f, 1));
    material->SetFloat("_BandHeight", 2.0f);
    box.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Box), material);
  }
  RenderFrame();
  RenderFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bands every 2 m up the wall: the upper half of each is red glass.
    Rgb glass = PixelAt({c.x, 1.5f, 9.5f}), plain = PixelAt({c.x, 0.5f, 9.5f});
    if (c.bands) {
      EXPECT_GT(glass.r, glass.g + 60) << "red glass in the band";
      EXPECT_GT(plain.g, glass.g + 60) << "the plain wall below it";
    } else {
      EXPECT_LT(std::abs(glass.r - plain.r) + std::abs(glass.g - plain.g), 24) << "one plain wall";
      EXPECT_GT(plain.g, 60);
    }
  }
  EXPECT_EQ(log().Count(kDrawnPlainLit), 1) << log().Dump();
  EXPECT_TRUE(log().Contains("surface/broken"));
}

// Only the atlas rows holding glyphs go to the GPU: glyphs added later further
// down (past that first upload) must still show, and empty rows stay empty.
TEST_F(RendererTest, AtlasGlyphsAddedFurtherDownStillShow) {
  GameObject& cam = world().CreateObject("Cam");
  cam.SetTag("MainCamera");
  auto& c = cam.AddComponent<Camera>();
  c.clearFlags = Camera::Clear::SolidColor;
  c.backgroundColor = Color::Black();
  UiAtlas atlas;
  atlas.width = 64;
  atlas.height = 1024;
  atlas.pixels.assign(64 * 1024, 0);
  auto fillRows = [&atlas](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 64; ++x) atlas.pixels[static_cast<std::size_t>(y) * 64 + x] = 255;
    ++atlas.version;
  };
  // A white quad at screen x in [x, x + 100) sampling atlas rows [row, row + 8).
  auto quad = [&atlas](UiDrawList& list, float x, int row) {
    auto base = static_cast<std::uint32_t>(list.vertices.size());
    float v0 = (row + 2.0f) / atlas.height, v1 = (row + 6.0f) / atlas.height;
    std::uint32_t rgba = Color::White().PackedRGBA();
    list.vertices.push_back({x, 100, 0.25f, v1, rgba});
    list.vertices.push_back({x + 100, 100, 0.75f, v1, rgba});
    list.vertices.push_back({x + 100, 200, 0.75f, v0, rgba});
    list.vertices.push_back({x, 200, 0.25f, v0, rgba});
    list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  UiDrawList ui;
  ui.screenWidth = 640;
  ui.screenHeight = 360;
  quad(ui, 0, 100);    // a glyph there from the start
  quad(ui, 200, 300);  // rows that get a glyph only later
  quad(ui, 400, 200);  // rows that stay empty
  ui.batches.push_back({{}, 0, 18});
  fillRows(100, 108);
  RenderFrame(&ui, &atlas);
  EXPECT_GT(Pixel(50, 210).r, 240) << "the first glyph";
  EXPECT_LT(Pixel(250, 210).r, 10) << "nothing there yet";
  fillRows(300, 308);  // still well short of the atlas's 1024 rows
  RenderFrame(&ui, &atlas);
  EXPECT_GT(Pixel(50, 210).r, 240) << "the first glyph, after the texture grew";
  EXPECT_GT(Pixel(250, 210).r, 240) << "the glyph added further down";
  EXPECT_LT(Pixel(450, 210).r, 10) << "empty rows stay empty";
}

// Transparent objects blend over what is behind them; additive particles brighten it.
TEST_F(RendererTest, TransparentAndParticlesBlendOverTheScene) {
  GameObject& cam = world().CreateObject("Cam");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -5});
  auto& c = cam.AddComponent<Camera>();
  c.clearFlags = Camera::Clear::SolidColor;
  c.backgroundColor = Color::Black();
  GameObject& wall = world().CreateObject("Wall");
  wall.transform().SetPosition({0, 0, 5});
  wall.transform().SetLocalScale({40, 40, 1});
  wall.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Quad), Material::Create(ShaderKind::Unlit))
      .material()
      .SetColor("_Color", Color::Blue());
  GameObject& glass = world().CreateObject("Glass");
  glass.transform().SetPosition({-2, 0, 0});
  glass.transform().SetLocalScale({2, 2, 1});
  auto& gm = glass.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Quad), Material::Create(ShaderKind::Transparent))
                 .material();
  gm.SetColor("_Color", Color(1, 0, 0, 0.5f));
  gm.SetColor("_EmissionColor", Color(0.7f, 0, 0, 1));
  GameObject& fx = world().CreateObject("Fx");
  fx.SetActive(false);
  fx.transform().SetPosition({2, 0, 0});
  auto& ps = fx.AddComponent<ParticleSystem>();
  ps.blend = ParticleSystem::Blend::Additive;
  ps.startSpeed = 0;
  ps.startSize = 1.5f;
  ps.startSizeRandom = 0;
  ps.shapeRadius = 0;
  ps.rateOverTime = 0;
  ps.startLifetime = 5;
  ps.bursts = {{0, 3}};
  fx.SetActive(true);
  RenderFrame();
  Rgb blue = Pixel(320, 60);
  Rgb mixed = PixelAt({-2, 0, 0});
  Rgb bright = PixelAt({2, 0, 0});
  EXPECT_GT(blue.b, 200);
  EXPECT_GT(mixed.r, 100) << "red glass over the blue wall";
  EXPECT_GT(mixed.b, 60) << "the wall shows through";
  EXPECT_GT(bright.r, 150) << "white particles added on blue";
  EXPECT_EQ(renderer_->stats().particles, 3);
}

// World-space UI (signs, name tags) is hidden by the scene in front of it;
// screen-space UI is drawn over everything.
TEST_F(RendererTest, WorldSpaceUiIsHiddenByTheSceneInFrontScreenUiIsNot) {
  GameObject& cam = world().CreateObject("Cam");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -5});
  auto& c = cam.AddComponent<Camera>();
  c.clearFlags = Camera::Clear::SolidColor;
  c.backgroundColor = Color::Black();
  // A wall over the left half of the view, 5 units ahead.
  GameObject& wall = world().CreateObject("Wall");
  wall.transform().SetPosition({-5, 0, 0});
  wall.transform().SetLocalScale({10, 20, 1});
  wall.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Quad), Material::Create(ShaderKind::Unlit))
      .material()
      .SetColor("_Color", Color::Blue());
  RenderFrame();
  auto depthAt = [&](float z) {
    Vec4 p = c.viewProjectionMatrix() * Vec4(0, 0, z, 1);
    return p.z / p.w;
  };
  TestUiText text(24);
  ASSERT_TRUE(text.ok());
  UiDrawList ui;
  ui.screenWidth = 640;
  ui.screenHeight = 360;
  auto batch = [&](bool depthTest, float depth) {
    UiDrawBatch b;
    b.firstIndex = static_cast<std::uint32_t>(ui.batches.empty() ? 0 : ui.batches.back().firstIndex + ui.batches.back().indexCount);
    b.indexCount = static_cast<std::uint32_t>(ui.indices.size()) - b.firstIndex;
    b.depthTest = depthTest;
    b.depth = depth;
    ui.batches.push_back(b);
  };
  text.AddRect(ui, 0, 200, 640, 160, Color::Red());  // top band: a sign behind the wall
  batch(true, depthAt(3));
  text.AddRect(ui, 0, 100, 640, 60, Color::Green());  // middle band: a sign before the wall
  batch(true, depthAt(-2));
  text.AddRect(ui, 20, 10, 600, 60, Color::White());  // bottom band: the HUD
  batch(false, 0);
  // Every quality level: the scene at full or reduced scale, with or without the post pass.
  for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High}) {
    SCOPED_TRACE(static_cast<int>(q));
    RenderSettings::environment(world()).quality = q;
    RenderFrame(&ui, &text.atlas());
    // Pixel y from the top: the top band is rows 0..159.
    EXPECT_GT(Pixel(100, 80).b, 200) << "the wall hides the sign behind it";
    EXPECT_LT(Pixel(100, 80).r, 40);
    EXPECT_GT(Pixel(540, 80).r, 200) << "nothing in front: the sign shows";
    EXPECT_GT(Pixel(100, 230).g, 200) << "a sign before the wall shows over it";
    Rgb hud = Pixel(100, 320);
    EXPECT_GT(hud.r, 230) << "the HUD is drawn over the wall";
    EXPECT_GT(hud.b, 230);
  }
}

TEST_F(RendererTest, ScreenshotIsAPngOfTheLastFrame) {
  const sky::Result<> early = renderer_->SaveScreenshot("never.png");
  EXPECT_FALSE(early) << "no frame yet";
  EXPECT_EQ(early.message(), "never.png: no frame drawn yet");
  BuildDemoScene(world());
  RenderFrame();
  const char* path = "render_screenshot_test.png";
  ASSERT_TRUE(renderer_->SaveScreenshot(path));
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load(path, &w, &h, &n, 4);
  ASSERT_TRUE(png);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  Rgb p = Pixel(100, 20);
  std::size_t i = (20 * 640 + 100) * 4;
  EXPECT_EQ(png[i], p.r);
  EXPECT_EQ(png[i + 2], p.b);
  stbi_image_free(png);
  std::remove(path);
  const sky::Result<> unwritable = renderer_->SaveScreenshot("no-such-folder/x/shot.png");
  EXPECT_FALSE(unwritable);
  EXPECT_EQ(unwritable.path, "no-such-folder/x/shot.png");
  EXPECT_EQ(unwritable.errorCode, ENOENT) << unwritable.message();
}

// The same shader sources compile as GLSL ES 3.00, so a WebGL 2 build stays possible.
TEST(RendererGlesTest, ShadersCompileAsGlslEs300) {
  WindowOptions o;
  o.offscreen = true;
  o.gles = true;
  o.width = 64;
  o.height = 64;
  auto madeWindow = Window::Create(o);
  if (!madeWindow) GTEST_SKIP() << "no OpenGL ES 3 context: " << madeWindow.message();
  auto& window = madeWindow.value;
  RendererOptions quickFirst;  // the quick first frame's programs as well
  quickFirst.quickStart = true;
  auto madeRenderer = Renderer::Create(*window, quickFirst);
  ASSERT_TRUE(madeRenderer) << madeRenderer.message();
  auto& renderer = madeRenderer.value;
  World world;
  BuildDemoScene(world);
  for (int i = 0; i < 12 && renderer->stats().shadowCascades == 0; ++i) renderer->Render(world);
  EXPECT_GT(renderer->stats().shadowCascades, 0) << "the full programs built after the quick frames";
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadPixels(px, w, h));
  EXPECT_EQ(w, 64);
}

}  // namespace
}  // namespace sky::testing

namespace sky::testing {
namespace {

// The SDL window path (under SDL's offscreen video driver in the test run):
// the frame is blitted into the window and presented, and the size follows it.
TEST(WindowTest, SdlWindowRendersAndPresents) {
  WindowOptions o;
  o.width = 320;
  o.height = 200;
  o.vsync = false;
  auto madeWindow = Window::Create(o);
  if (!madeWindow) GTEST_SKIP() << "no SDL window: " << madeWindow.message();
  auto& window = madeWindow.value;
  EXPECT_FALSE(window->offscreen());
  auto madeRenderer = Renderer::Create(*window);
  ASSERT_TRUE(madeRenderer) << madeRenderer.message();
  auto& renderer = madeRenderer.value;
  World world;
  BuildDemoScene(world);
  renderer->Render(world);
  window->Present();
  EXPECT_EQ(renderer->width(), window->width());
  EXPECT_EQ(Screen::width(), window->width());
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadPixels(px, w, h));
  EXPECT_EQ(h, window->height());
  // The frame read back after the swap is the one drawn (on a software
  // rasteriser it is drawn straight into the window): sky at the top, the
  // lit ground below, not a cleared or empty buffer.
  auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; };
  const std::uint8_t* top = at(w / 2, 2);
  const std::uint8_t* bottom = at(w / 2, h - 3);
  EXPECT_GT(top[2], top[0]) << "blue sky at the top";
  EXPECT_NE(std::vector<int>(top, top + 3), std::vector<int>(bottom, bottom + 3));
  EXPECT_FALSE(window->description().empty());
}

}  // namespace
}  // namespace sky::testing
