/*
 * Gives the render tests an offscreen renderer with pixel readback, two ready-made scenes, a
 * banded wall variant and a baker for UI text. RenderFrame steps the world, draws it and copies
 * the image into pixels_, which Pixel then reads, so a frame has to be rendered before a pixel is
 * asked for. The scene builders fill a World owned by the caller and return plain pointers into
 * it. TestUiText bakes its atlas once in the constructor; AddRect and AddText then append quads
 * that sample it.
 */
#include "tests/engine/render/render_fixture.h"

#include <algorithm>

#include <fstream>

#include "engine/platform/gl.h"
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace sky::testing {

void RenderTest::SetUp() {
  WindowOptions o;
  o.offscreen = true;
  o.width = 640;
  o.height = 360;
  auto window = Window::Create(o);
  // A machine without a context skips the test, while a renderer that fails on a working context
  // fails it. GoogleTest still runs TearDown after a skip, with both pointers empty.
  if (!window) GTEST_SKIP() << "no OpenGL context: " << window.message();
  window_ = std::move(window.value);
  RendererOptions ro;
  ro.msaaSamples = 0;
  auto renderer = Renderer::Create(*window_, ro);
  ASSERT_TRUE(renderer) << renderer.message();
  renderer_ = std::move(renderer.value);
}

void RenderTest::TearDown() {
  // The renderer was created from the window and goes first, while the window it draws with still
  // exists.
  renderer_.reset();
  window_.reset();
}

void RenderTest::RenderFrame(const UiDrawList* ui, const UiAtlas* atlas) {
  // Rendering also moves the world on by a frame, so two calls in a row do not show the same
  // moment of an animation.
  StepFrames(1);
  renderer_->Render(world(), ui, atlas);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ReadBack();
}

// ASSERT_TRUE returns from this function alone; the test is marked as failed but its body goes on.
void RenderTest::ReadBack() { ASSERT_TRUE(renderer_->ReadPixels(pixels_, width_, height_)); }

RenderTest::Rgb RenderTest::Pixel(int x, int y) const {
  // Four bytes per pixel, rows from the top: (10, 2) in a 640 wide frame starts at (2 * 640 + 10)
  // * 4 = 5160. Nothing checks the range, so x and y must lie inside the frame.
  std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

std::shared_ptr<const SurfaceVariant> BandedWalls() {
  // Built on the first call and shared afterwards. Tests find their batch by comparing variant
  // pointers, which works because the same object is returned each time.
  static const std::shared_ptr<const SurfaceVariant> kBands = [] {
    auto v = std::make_shared<SurfaceVariant>();
    v->name = "bands";
    // The early return leaves the top and bottom of a box plain. On the sides the upper half of
    // each band is glass: with a band height of 3, a local y of 4 gives 0.33 and stays wall, while
    // 5 gives 0.67 and turns to glass.
    v->detailGlsl = R"(
void surfaceDetail(inout SurfaceDetail d) {
  if (abs(vLocalNormal.y) > 0.5) return;
  float f = fract(vLocalPos.y / vExtra.x);
  d.glass = step(0.5, f);
  d.glassColor = toLinear(vExtra2.rgb);
}
)";
    v->colors = {{"_BandColor", Color(0.1f, 0.2f, 0.9f, 1)}};
    v->floats = {{"_BandHeight", 3.0f}};
    v->instanceValues = [](const Material& m, Vec4& extra, Vec4& extra2) {
      // The shader divides by this value, so a height of zero or less is raised to 0.1.
      extra = Vec4(std::max(m.GetFloat("_BandHeight"), 0.1f), 0, 0, 0);
      Color c = m.GetColor("_BandColor");
      extra2 = Vec4(c.r, c.g, c.b, 0);
    };
    return v;
  }();
  return kBands;
}

DemoScene BuildDemoScene(World& world) {
  DemoScene s;
  auto box = Mesh::Primitive(PrimitiveType::Box);
  // With `banded` set, the variant picks the material and `kind` is ignored. The material is new
  // on each call, so it can be coloured through sharedMaterial without affecting another object.
  auto make = [&](const char* name, std::shared_ptr<Mesh> mesh, ShaderKind kind, Color c, Vec3 pos, Vec3 scale,
                  bool banded = false) {
    GameObject& go = world.CreateObject(name);
    go.transform().SetPosition(pos);
    go.transform().SetLocalScale(scale);
    auto& r = go.AddComponent<MeshRenderer>(mesh, banded ? Material::Create(BandedWalls()) : Material::Create(kind));
    r.sharedMaterial->SetColor("_Color", c);
    return &go;
  };
  // Half of the height of 1 lies below the centre, which puts the surface at y = 0. The towers,
  // block and ball are raised by half their height to stand on it.
  make("Ground", box, ShaderKind::Lit, Color::Hex(0x8CD17D), {0, -0.5f, 0}, {400, 1, 400});
  make("Tower", box, ShaderKind::Lit, Color::Hex(0xF2C49B), {-9, 12, 22}, {10, 24, 10}, true);
  make("Tower2", box, ShaderKind::Lit, Color::Hex(0xA8C8F0), {10, 18, 34}, {12, 36, 12}, true);
  make("Tower3", box, ShaderKind::Lit, Color::Hex(0xF4A6B8), {26, 9, 18}, {8, 18, 8}, true);
  make("Block", box, ShaderKind::Lit, Color::Hex(0xFFD36E), {-3, 0.75f, 6}, {1.5f, 1.5f, 1.5f});
  make("Ball", Mesh::Primitive(PrimitiveType::Sphere), ShaderKind::Lit, Color::Hex(0x6EC6FF), {4.5f, 0.8f, 7},
       {1.6f, 1.6f, 1.6f});
  // The cone's mesh has its base at the origin, so it needs no lift.
  make("Cone", Mesh::Primitive(PrimitiveType::Cone), ShaderKind::Lit, Color::Hex(0xB58CFF), {-5.5f, 0, 10}, {2, 2.5f, 2});
  // The top is at 1 + 2 / 2 = 2, the height at which the shadow tests look for the character's
  // shadow; moving the ledge means changing them too.
  s.ledge = make("Ledge", box, ShaderKind::Lit, Color::Hex(0xEDE6DA), {0, 1, 5}, {4, 2, 4});
  // The capsule mesh is 2 high and scaled by 0.9, so it reaches down to 3.6 - 0.9 = 2.7 and hovers
  // 0.7 above the ledge.
  s.character = make("Character", Mesh::Primitive(PrimitiveType::Capsule), ShaderKind::Lit, Color::Hex(0xFF7A45),
                     {0, 3.6f, 5}, {0.9f, 0.9f, 0.9f});
  GameObject& fx = world.CreateObject("Sparkles");
  // Kept inactive until the settings are in place, so the system does not start with its defaults
  // and miss the burst.
  fx.SetActive(false);
  fx.transform().SetPosition({3.2f, 2.2f, 7});
  auto& ps = fx.AddComponent<ParticleSystem>();
  ps.startColor = Color::Hex(0xFFE27A);
  ps.shape = ParticleSystem::Shape::Sphere;
  ps.startSpeed = 4.5f;
  ps.drag = 1.5f;
  ps.startSize = 0.45f;
  ps.gravityModifier = 0.3f;
  // With no steady rate, the burst of 24 at time 0 is what a test counts; it has to look within
  // the lifetime of 1.5 seconds.
  ps.rateOverTime = 0;
  ps.bursts = {{0, 24}};
  ps.startLifetime = 1.5f;
  ps.sizeOverLifetime = true;
  ps.sizeEnd = 0.2f;
  ps.colorOverLifetime = true;
  ps.colorEnd = Color(1, 0.6f, 0.8f, 0);
  fx.SetActive(true);
  GameObject& sun = world.CreateObject("Sun");
  sun.transform().SetRotation(Euler(52, -35, 0));
  sun.AddComponent<Light>();
  s.sun = &sun;
  GameObject& cam = world.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 5.5f, -3.5f});
  cam.transform().LookAt(Vec3(0, 3.2f, 8));
  cam.AddComponent<Camera>();
  s.camera = &cam;
  return s;
}

PictureScene BuildPictureScene(World& world, const Color& pictureBackground) {
  PictureScene s;
  GameObject& model = world.CreateObject("Model");
  model.transform().SetPosition({100, 0, 0});
  // Unlit, because this scene has no light and the ball still has to come out red.
  model.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Sphere), Material::Create(ShaderKind::Unlit))
      .material()
      .SetColor("_Color", Color::Red());
  s.texture = RenderTexture::Create(128, 128);
  GameObject& pictureCam = world.CreateObject("Picture");
  pictureCam.transform().SetPosition({100, 0, -3});
  s.pictureCamera = &pictureCam.AddComponent<Camera>();
  s.pictureCamera->orthographic = true;
  s.pictureCamera->orthographicSize = 1;
  s.pictureCamera->clearFlags = Camera::Clear::SolidColor;
  s.pictureCamera->backgroundColor = pictureBackground;
  // The camera and the returned scene both hold a handle, so the texture is freed only after both
  // have let go.
  s.pictureCamera->targetTexture = s.texture;
  GameObject& mainCam = world.CreateObject("Main");
  mainCam.SetTag("MainCamera");
  s.mainCamera = &mainCam.AddComponent<Camera>();
  s.mainCamera->clearFlags = Camera::Clear::SolidColor;
  s.mainCamera->backgroundColor = Color::Black();
  return s;
}

namespace {
// Takes well-formed text: a stray continuation byte is passed on as its own value, not rejected.
std::vector<int> DecodeUtf8(const std::string& s) {
  std::vector<int> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int cp = c, extra = 0;
    // Tested from the highest lead byte down, since 0xE0 and above would also pass the 0xC0 test.
    // The bytes D0 92 give 0x10, then (0x10 << 6) | 0x12 = 0x412.
    if (c >= 0xF0) cp = c & 0x07, extra = 3;
    else if (c >= 0xE0) cp = c & 0x0F, extra = 2;
    else if (c >= 0xC0) cp = c & 0x1F, extra = 1;
    ++i;
    // The size check ends a sequence cut off by the end of the string.
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}
}  // namespace

TestUiText::TestUiText(float pixelHeight) {
  std::ifstream f(SKYHOP_TEST_FONT, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<unsigned char> font((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A font file that cannot be opened also ends up here, as an empty buffer. ok() then stays
  // false, and tests that need text should check it.
  if (font.empty()) return;
  // stb_truetype keeps a pointer into the font data, so `font` has to live as long as `info` is
  // used.
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, font.data(), 0)) return;
  atlas_.width = 1024;
  atlas_.height = 512;
  atlas_.pixels.assign(static_cast<std::size_t>(atlas_.width) * atlas_.height, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) atlas_.pixels[static_cast<std::size_t>(y) * atlas_.width + x] = 255;
  float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  // Starting at 8 keeps the glyphs clear of the white 4 x 4 block in the corner.
  int penX = 8, penY = 8, rowH = 0;
  std::vector<int> cps;
  for (int c = 32; c < 127; ++c) cps.push_back(c);
  for (int c = 0x410; c <= 0x44F; ++c) cps.push_back(c);
  // These two Cyrillic letters lie outside the continuous run above.
  cps.push_back(0x401);
  cps.push_back(0x451);
  for (int cp : cps) {
    int w, h, xoff, yoff;
    // A space has no bitmap: w and h are 0, the copy loops do nothing, and its glyph entry still
    // supplies the advance.
    unsigned char* bmp = stbtt_GetCodepointBitmap(&info, 0, scale, cp, &w, &h, &xoff, &yoff);
    // Two empty texels stay between neighbours, so filtering at a glyph's edge does not pick up
    // the next one.
    if (penX + w + 2 > atlas_.width) {
      penX = 8;
      penY += rowH + 2;
      rowH = 0;
    }
    if (penY + h + 2 > atlas_.height) break;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        atlas_.pixels[static_cast<std::size_t>(penY + y) * atlas_.width + penX + x] = bmp[y * w + x];
    stbtt_FreeBitmap(bmp, nullptr);
    int adv, lsb;
    // The advance comes in font units and needs the scale; the left bearing is unused because xoff
    // already places the bitmap.
    stbtt_GetCodepointHMetrics(&info, cp, &adv, &lsb);
    glyphs_.push_back({cp, Glyph{float(penX), float(penY), float(penX + w), float(penY + h), float(xoff), float(yoff),
                                 adv * scale}});
    penX += w + 2;
    rowH = std::max(rowH, h);
  }
  atlas_.version = 1;
  ok_ = true;
}

void TestUiText::AddRect(UiDrawList& list, float x, float y, float w, float h, const Color& c) const {
  // Indices count from the start of the list, so the base is read before the corners go in: a
  // second rectangle gets 4 5 6 and 4 6 7. No batch is added here; the caller has to push one that
  // covers the new indices.
  auto base = static_cast<std::uint32_t>(list.vertices.size());
  // The centre of texel (1, 1), whose neighbours are white too, so filtering cannot dim the
  // colour.
  float u = 1.5f / atlas_.width, v = 1.5f / atlas_.height;
  std::uint32_t rgba = c.PackedRGBA();
  list.vertices.push_back({x, y, u, v, rgba});
  list.vertices.push_back({x + w, y, u, v, rgba});
  list.vertices.push_back({x + w, y + h, u, v, rgba});
  list.vertices.push_back({x, y + h, u, v, rgba});
  list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void TestUiText::AddText(UiDrawList& list, const std::string& utf8, float x, float y, const Color& c) const {
  std::uint32_t rgba = c.PackedRGBA();
  for (int cp : DecodeUtf8(utf8)) {
    const Glyph* g = nullptr;
    for (auto& [code, glyph] : glyphs_)
      if (code == cp) g = &glyph;
    // A character that was not baked is left out and takes no space.
    if (!g) continue;
    float w = g->x1 - g->x0, h = g->y1 - g->y0;
    // yoff is measured downwards from the baseline in the font's raster.
    float top = y - g->yoff, left = x + g->xoff;
    auto base = static_cast<std::uint32_t>(list.vertices.size());
    // Atlas rows run downwards while window y runs upwards, so v0 goes to the upper corners and v1
    // to the lower ones.
    float u0 = g->x0 / atlas_.width, u1 = g->x1 / atlas_.width, v0 = g->y0 / atlas_.height, v1 = g->y1 / atlas_.height;
    list.vertices.push_back({left, top - h, u0, v1, rgba});
    list.vertices.push_back({left + w, top - h, u1, v1, rgba});
    list.vertices.push_back({left + w, top, u1, v0, rgba});
    list.vertices.push_back({left, top, u0, v0, rgba});
    list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // Spacing comes from the advance alone, without kerning. x is a copy, so the caller does not
    // learn where the text ended.
    x += g->advance;
  }
}

}  // namespace sky::testing

// The GL drivers (Mesa, loaded and unloaded by SDL) keep a few allocations for
// the life of the process; the test runs are meant to have leak checking off
// (ASAN_OPTIONS=detect_leaks=0), and this keeps it so for this binary whatever
// the environment says.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
