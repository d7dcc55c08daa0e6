// What fills up as text is drawn (the glyph atlas, the kerning pairs) belongs
// to each world's UI; the font faces themselves are read-only and free what
// they hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_atlas.h"

namespace sky {
namespace {

const std::string kMissingFont = "no/such/folder/font.ttf";
const std::string kMissingFontError = "UI: cannot load font no/such/folder/font.ttf; text uses fallback metrics";

// One world with a screen canvas and a label on it.
struct UiWorld {
  World world;
  UiSystem& ui = UiSystem::Of(world);
  Label* label = nullptr;
  explicit UiWorld(const std::string& text, bool bold = false) {
    ui.SetScreenSize(1920, 1080);
    auto& root = world.CreateObject("Canvas");
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
    auto& go = world.CreateObject("Label", &root);
    go.AddComponent<RectTransform>().sizeDelta = {800, 100};
    label = &go.AddComponent<Label>();
    label->fontSize = 40;
    label->bold = bold;
    label->SetText(text);
  }
  void Frame() {
    world.Frame(1.0f / 60);
    ui.BuildDrawList();
  }
  const ui_detail::AtlasCache& atlas() { return ui.atlasCache(); }
};

TEST(UiWorldCaches, TwoWorldsSideBySideKeepTheirOwnGlyphsAndKerning) {
  UiWorld a("AVAV"), b("Жы", /*bold=*/true);
  EXPECT_NE(&a.ui.atlas(), &b.ui.atlas());
  a.Frame();
  const std::uint64_t aVersion = a.ui.atlas().version;
  const std::size_t aGlyphs = a.atlas().glyphCount(), aPairs = a.ui.kerning().size();
  EXPECT_TRUE(a.atlas().HasGlyph(FontFace::Regular, U'A', 40));
  EXPECT_GT(aPairs, 0u);
  EXPECT_EQ(b.ui.kerning().size(), 0u);

  for (int i = 0; i < 3; ++i) {
    b.Frame();
    a.Frame();
  }
  EXPECT_TRUE(b.atlas().HasGlyph(FontFace::Bold, U'Ж', 40));
  EXPECT_FALSE(b.atlas().HasGlyph(FontFace::Regular, U'A', 40));
  EXPECT_FALSE(a.atlas().HasGlyph(FontFace::Bold, U'Ж', 40));
  EXPECT_EQ(a.ui.atlas().version, aVersion);  // b's glyphs never touched a's atlas
  EXPECT_EQ(a.atlas().glyphCount(), aGlyphs);
  EXPECT_EQ(a.ui.kerning().size(), aPairs);

  // Starting one atlas afresh leaves the other as it was.
  const std::uint64_t aGeneration = a.atlas().generation();
  b.ui.atlasCache().Clear();
  EXPECT_EQ(a.atlas().generation(), aGeneration);
  EXPECT_TRUE(a.atlas().HasGlyph(FontFace::Regular, U'A', 40));
  b.Frame();
  EXPECT_TRUE(b.atlas().HasGlyph(FontFace::Bold, U'Ж', 40));
}

TEST(UiWorldCaches, AtlasVersionsNeverRepeatAcrossWorlds) {
  // A renderer that draws one world and then another must never take the
  // second atlas for the first it already holds.
  auto a = std::make_unique<UiWorld>("one");
  a->Frame();
  const std::uint64_t seen = a->ui.atlas().version;
  a.reset();
  UiWorld b("two");
  b.Frame();
  EXPECT_GT(b.ui.atlas().version, seen);
  int first = 0, end = 0;
  b.ui.atlas().ChangedRows(seen, first, end);
  // Every row that holds anything is in the band to re-send.
  const UiAtlas& atlas = b.ui.atlas();
  int lastInk = -1;
  for (int y = 0; y < atlas.height; ++y)
    for (int x = 0; x < atlas.width; ++x)
      if (atlas.pixels[static_cast<std::size_t>(y) * atlas.width + x] != 0) lastInk = y;
  EXPECT_EQ(first, 0);
  EXPECT_GT(end, lastInk);
  EXPECT_LE(lastInk, atlas.usedRows);
}

TEST(Font, AFaceReadFromAFileFreesWhatItHolds) {
  // Under the sanitizers a face that keeps its tables after it is gone fails here.
  for (int i = 0; i < 3; ++i) {
    Font f(UiAssetsDirectory() + "/fonts/DejaVuSans.ttf");
    ASSERT_TRUE(f.loaded());
    EXPECT_GT(f.Advance('W'), 2 * f.Advance('i'));
    EXPECT_NE(f.Kern('A', 'V'), 0.0f);
  }
}

TEST(Font, AMissingFileLeavesFallbackMetricsAndSaysSo) {
  LogCapture log;
  Font f(kMissingFont);
  EXPECT_FALSE(f.loaded());
  EXPECT_TRUE(log.Contains(LogLevel::Error, kMissingFontError));
  EXPECT_GT(f.lineHeight(), 0.0f);
  EXPECT_GT(f.Advance('x'), 0.0f);
  EXPECT_EQ(f.Kern('A', 'V'), 0.0f);
}

}  // namespace
}  // namespace sky
