#include <memory>

#include "engine/ui/ui_atlas.h"
#include "tests/engine/ui/ui_fixture.h"

namespace sky {
namespace {
using testing::UiTest;

int Quads(const UiDrawList& dl) { return static_cast<int>(dl.indices.size() / 6); }

TEST_F(UiTest, DrawListGeometry) {
  auto& canvas = MakeCanvas();
  Image& panel = MakeImage(canvas, "Panel", {400, 200});
  panel.sprite = Sprite::RoundedRect(24);
  panel.color = Color::Hex(0x3366CC);
  const UiDrawList& dl = ui().BuildDrawList();
  EXPECT_EQ(dl.screenWidth, 1920);
  EXPECT_EQ(dl.screenHeight, 1080);
  ASSERT_EQ(Quads(dl), 9);  // a sliced panel: corners keep their radius
  ASSERT_EQ(dl.batches.size(), 1u);
  EXPECT_TRUE(dl.batches[0].texture.empty());
  EXPECT_FALSE(dl.batches[0].clip);
  // It covers its rectangle (plus a margin of empty texture for antialiasing), and no more.
  float lo = 1e9f, hi = -1e9f;
  for (auto& v : dl.vertices) {
    lo = std::min(lo, v.x);
    hi = std::max(hi, v.x);
    EXPECT_EQ(v.rgba, panel.color.PackedRGBA());
    EXPECT_GE(v.u, 0);
    EXPECT_LE(v.u, 1);
  }
  EXPECT_NEAR(lo, 760, 3);
  EXPECT_NEAR(hi, 1160, 3);
  // The atlas holds the rounded corner: solid in the middle, empty at the very corner.
  const UiAtlas& atlas = ui().atlas();
  ASSERT_EQ(atlas.pixels.size(), std::size_t(atlas.width) * atlas.height);
  auto at = [&](float u, float v) {
    return atlas.pixels[std::size_t(v * atlas.height) * atlas.width + std::size_t(u * atlas.width)];
  };
  const UiVertex& corner = dl.vertices[0];  // bottom-left cell, bottom-left corner
  EXPECT_EQ(at(corner.u, corner.v - 0.5f / atlas.height), 0);
  const UiVertex& inner = dl.vertices[4 * 4 + 1];  // centre cell
  EXPECT_EQ(at(inner.u, inner.v), 255);

  // Half fill: half the width; radial fill: a fan of triangles.
  panel.sprite = Sprite::Of(Shape::Circle);
  panel.fillAmount = 0.5f;
  ui().BuildDrawList();
  hi = -1e9f;
  for (auto& v : dl.vertices) hi = std::max(hi, v.x);
  EXPECT_NEAR(hi, 960, 0.01f);
  panel.fillMethod = Image::FillMethod::Radial360;
  panel.fillAmount = 0.3f;
  ui().BuildDrawList();
  EXPECT_EQ(dl.indices.size(), 2u * 3);  // 0…0.3 turns passes one corner
  panel.fillAmount = 0;
  EXPECT_TRUE(ui().BuildDrawList().indices.empty());
}

TEST_F(UiTest, TextDrawsGlyphQuadsAtTheirSize) {
  auto& canvas = MakeCanvas();
  auto& label = MakeRect(canvas, "Height", {600, 100}).gameObject().AddComponent<Label>();
  label.SetText("Высота 12.3m");
  label.fontSize = 40;
  std::uint64_t version = ui().atlas().version;
  const UiDrawList& dl = ui().BuildDrawList();
  EXPECT_EQ(Quads(dl), 11);  // every glyph but the space
  EXPECT_GT(ui().atlas().version, version);
  // Axis-aligned text sits on whole pixels.
  for (auto& v : dl.vertices) EXPECT_FLOAT_EQ(v.x, std::round(v.x));
  // Hidden, transparent or empty: nothing.
  label.SetText("");
  EXPECT_TRUE(ui().BuildDrawList().indices.empty());
  label.SetText("abc");
  canvas.gameObject().AddComponent<CanvasGroup>().alpha = 0;
  EXPECT_TRUE(ui().BuildDrawList().indices.empty());
  canvas.GetComponent<CanvasGroup>()->alpha = 0.5f;
  ui().BuildDrawList();
  ASSERT_FALSE(dl.vertices.empty());
  EXPECT_EQ(dl.vertices[0].rgba >> 24, 128u);
  label.gameObject().SetActive(false);
  EXPECT_TRUE(ui().BuildDrawList().indices.empty());
}

TEST_F(UiTest, AFullAtlasStartsAfresh) {
  auto& canvas = MakeCanvas();
  auto& big = MakeRect(canvas, "Huge", {1920, 1080}).gameObject().AddComponent<Label>();
  big.fontSize = 300;
  big.wrap = true;
  std::string all;
  for (char32_t c = U'А'; c <= U'я'; ++c) AppendUtf8(all, c);
  for (char32_t c = U'A'; c <= U'z'; ++c) AppendUtf8(all, c);
  big.SetText(all);
  auto& bold = world().Instantiate(big, &canvas.gameObject());
  bold.bold = true;  // far more big glyphs than the atlas holds
  std::uint64_t generation = ui().atlasCache().generation();
  ui().BuildDrawList();
  EXPECT_GT(ui().atlasCache().generation(), generation);
  // Once the huge text is gone, everything fits again and draws whole.
  big.fontSize = 40;
  bold.gameObject().SetActive(false);
  const UiDrawList& dl = ui().BuildDrawList();
  EXPECT_EQ(dl.indices.size(), 6u * (64 + 58));
  for (auto& v : dl.vertices) {
    EXPECT_GE(v.u, 0);
    EXPECT_LE(v.u, 1);
  }
}

TEST_F(UiTest, NestedMasksIntersect) {
  auto& canvas = MakeCanvas();
  auto& outer = MakeRect(canvas, "Outer", {400, 400});  // 760…1160 × 340…740
  outer.gameObject().AddComponent<RectMask2D>();
  auto& inner = MakeRect(outer, "Inner", {400, 100}, {200, 0});  // 960…1360 × 490…590
  inner.gameObject().AddComponent<RectMask2D>();
  MakeImage(inner, "Content", {1000, 1000});
  const UiDrawList& dl = ui().BuildDrawList();
  ASSERT_EQ(dl.batches.size(), 1u);
  EXPECT_TRUE(dl.batches[0].clip);
  EXPECT_FLOAT_EQ(dl.batches[0].clipX, 960);
  EXPECT_FLOAT_EQ(dl.batches[0].clipY, 490);
  EXPECT_FLOAT_EQ(dl.batches[0].clipW, 200);
  EXPECT_FLOAT_EQ(dl.batches[0].clipH, 100);
  // Hits obey the same clip.
  EXPECT_TRUE(ui().IsPointOverUi({1000, 500}));
  EXPECT_FALSE(ui().IsPointOverUi({1200, 500}));
  EXPECT_FALSE(ui().IsPointOverUi({1000, 600}));
}

TEST_F(UiTest, CanvasesPaintInSortOrder) {
  auto& top = MakeCanvas("Top", 5);
  auto& bottom = MakeCanvas("Bottom", -1);
  MakeImage(top, "T").color = Color::Red();
  MakeImage(bottom, "B").color = Color::Blue();
  const UiDrawList& dl = ui().BuildDrawList();
  ASSERT_EQ(Quads(dl), 2);
  EXPECT_EQ(dl.vertices.front().rgba, Color::Blue().PackedRGBA());
  EXPECT_EQ(dl.vertices.back().rgba, Color::Red().PackedRGBA());
}

// An image showing a texture draws it as one batch naming it; once its owner
// releases it the image draws nothing at all: not the stale texture, not the
// plain sprite in its place. The texture's life here stands for its owner.
TEST_F(UiTest, AnImageWhoseTextureIsReleasedDrawsNothing) {
  auto& canvas = MakeCanvas();
  MakeImage(canvas, "Backdrop", {400, 400}).color = Color::Blue();
  Image& picture = MakeImage(canvas, "Picture", {200, 200});
  auto life = std::make_shared<int>(0);
  auto table = std::make_shared<int>(0);
  picture.renderTexture = TextureRef(3, life, table);

  const UiDrawList& shown = ui().BuildDrawList();
  ASSERT_EQ(shown.batches.size(), 2u);
  EXPECT_TRUE(shown.batches[0].texture.empty()) << "the backdrop, from the atlas";
  EXPECT_TRUE(shown.batches[1].texture == picture.renderTexture);
  EXPECT_EQ(shown.batches[1].texture.id(), 3u);
  EXPECT_EQ(Quads(shown), 2);

  life.reset();
  const UiDrawList& after = ui().BuildDrawList();
  EXPECT_EQ(Quads(after), 1) << "the backdrop only";
  ASSERT_EQ(after.batches.size(), 1u);
  EXPECT_TRUE(after.batches[0].texture.empty());
}

}  // namespace
}  // namespace sky
