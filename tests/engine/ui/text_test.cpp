/*
 * Follows text from markup and raw bytes to drawn glyphs. ParseRichText turns markup into styled
 * runs, LayoutText and MeasureText place runs using real font metrics, and Label joins both with
 * automatic sizing and a face colour. The plain tests call these functions directly; the UiTest
 * ones need a world and a canvas to hold labels.
 */
#include "tests/engine/ui/ui_fixture.h"

namespace sky {
namespace {
using testing::UiTest;

// The style that text has outside any tag. Relative sizes build on its 36: 150% gives 54 and +4
// gives 40.
const TextStyle kBase{36, Color::White(), false};

TextStyle With(float size, Color c, bool bold) { return {size, c, bold}; }

// Runs are compared whole, so their number, order, text and style must all match.
struct RichCase {
  const char* markup;
  std::vector<TextRun> runs;
};

TEST(RichText, Parsing) {
  const Color red = Color::Hex(0xFF0000), blue = Color::Hex(0x0000FF), white = Color::White();
  // Tags nest: closing the inner blue brings back the outer red for "c". An unclosed tag lasts to
  // the end. A tag with a bad value stays as text, yet its closing tag, having nothing to close,
  // is dropped. Short colours double each digit, so #00f is #0000FF, and an eight-digit colour
  // ends in alpha, 80 being 128.
  const RichCase cases[] = {
      {"plain", {{"plain", kBase}}},
      {"<b>Hi</b> there", {{"Hi", With(36, white, true)}, {" there", kBase}}},
      {"<color=#FF0000>R</color>G", {{"R", With(36, red, false)}, {"G", kBase}}},
      {"<color=#00FF0080>x</color>", {{"x", With(36, Color::Bytes(0, 255, 0, 128), false)}}},
      {"<color=red>x</color>", {{"x", With(36, red, false)}}},
      {"<color=\"blue\">x</color>", {{"x", With(36, blue, false)}}},
      {"<color=#00f>x", {{"x", With(36, blue, false)}}},
      {"<size=50>Big</size>!", {{"Big", With(50, white, false)}, {"!", kBase}}},
      {"<size=150%>B</size>", {{"B", With(54, white, false)}}},
      {"<size=+4>B", {{"B", With(40, white, false)}}},
      {"<color=red>a<color=blue>b</color>c</color>",
       {{"a", With(36, red, false)}, {"b", With(36, blue, false)}, {"c", With(36, red, false)}}},
      {"<size=40><b><color=#0000FF>x</color></b></size>", {{"x", With(40, blue, true)}}},
      {"<b>unclosed", {{"unclosed", With(36, white, true)}}},
      // Not tags: stay as text.
      {"<color=nope>x</color>", {{"<color=nope>x", kBase}}},
      {"a < b > c", {{"a < b > c", kBase}}},
      {"5 <3 and <i>x</i>", {{"5 <3 and <i>x</i>", kBase}}},
      {"<size=big>x", {{"<size=big>x", kBase}}},
      {"<color=#12345>x", {{"<color=#12345>x", kBase}}},
      {"<<b>x", {{"<", kBase}, {"x", With(36, white, true)}}},
      {"</b>stray closing tags are dropped", {{"stray closing tags are dropped", kBase}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(ParseRichText(c.markup, kBase), c.runs);
  }
}

TEST(Text, RealFontMetricsWithCyrillic) {
  const Font& f = Font::Get(FontFace::Regular);
  // Stops here if the font is missing, since the metrics below would mean nothing.
  ASSERT_TRUE(f.loaded());
  EXPECT_TRUE(f.HasGlyph(U'П'));
  EXPECT_TRUE(f.HasGlyph(U'ё'));
  EXPECT_TRUE(Font::Get(FontFace::Bold).HasGlyph(U'Ж'));
  // DejaVu Sans: ascent 0.928 em, descent 0.236 em; "W" is wider than "i".
  EXPECT_NEAR(f.ascent(), 0.928f, 0.01f);
  EXPECT_NEAR(f.descent(), 0.236f, 0.01f);
  EXPECT_GT(f.Advance('W'), 2 * f.Advance('i'));
  Vec2 hello = MeasureText("Привет", kBase);
  // Six letters should average more than half an em each: 36 * 3 = 108.
  EXPECT_GT(hello.x, 36 * 3);
  // Advances scale linearly with size, so going from 36 to 72 doubles the width.
  EXPECT_NEAR(MeasureText("Привет", {72, Color::White(), false}).x, 2 * hello.x, 0.01f);
  EXPECT_GT(MeasureText("Привет", {36, Color::White(), true}).x, hello.x);
  EXPECT_NEAR(hello.y, 36 * f.lineHeight(), 0.01f);
  // Markup takes no room.
  EXPECT_FLOAT_EQ(MeasureText("<b></b>Привет", kBase).x, hello.x);
}

TEST(Text, LinesWrappingAndAlignment) {
  TextLayout lay;
  std::vector<TextRun> runs{{"one two three", kBase}};
  float one = MeasureText("one two", kBase).x;
  TextLayoutParams p;
  // The spare pixel keeps rounding from pushing "two" onto the next line.
  p.width = one + 1;  // "one two" fits, "three" does not
  p.wrap = true;
  p.align = TextAlign::UpperRight;
  LayoutText(runs, p, lay);
  ASSERT_EQ(lay.lines.size(), 2u);
  EXPECT_FLOAT_EQ(lay.lines[0].width, one);
  EXPECT_NEAR(lay.lines[1].x + lay.lines[1].width, p.width, 1e-3f);  // right aligned
  EXPECT_EQ(lay.glyphs.size(), 12u);                                 // the breaking space is dropped
  // A word longer than the box breaks inside the word.
  runs = {{"abcdefghijklmnop", kBase}};
  p.width = 100;
  LayoutText(runs, p, lay);
  EXPECT_GT(lay.lines.size(), 2u);
  for (auto& l : lay.lines) EXPECT_LE(l.width, 100.001f);
  // "\n" always breaks, even without wrapping; an empty line keeps its height.
  runs = {{"a\n\nb", kBase}};
  // Clears the width, wrapping and alignment set above, so only the newlines can break the text.
  p = {};
  LayoutText(runs, p, lay);
  ASSERT_EQ(lay.lines.size(), 3u);
  EXPECT_NEAR(lay.height, 3 * 36 * Font::Get(FontFace::Regular).lineHeight(), 0.01f);
  // Middle-centre: the block is centred in the box.
  p.width = 400;
  p.height = 400;
  p.align = TextAlign::MiddleCenter;
  LayoutText(runs, p, lay);
  // Layout y grows upwards from 0 at the top of the box, so positions inside it are negative. A
  // block 120 high in the box of 400 would start at -140.
  float top = lay.lines[0].baseline + lay.lines[0].ascent;
  EXPECT_NEAR(top, -(400 - lay.height) / 2, 0.01f);
}

TEST(Text, Utf8EditingHelpers) {
  EXPECT_EQ(Utf8Length("Привет"), 6);
  // Takes a position in code points and returns a byte offset: two Cyrillic letters are 4 bytes.
  EXPECT_EQ(Utf8Offset("Привет", 2), 4u);
  // The literals are split because "\xFFb" would be read as one hex escape that swallows the b.
  EXPECT_EQ(EncodeUtf8(DecodeUtf8("a\xFF" "b")), "a\xEF\xBF\xBD" "b");  // bad byte → U+FFFD
  EXPECT_EQ(DecodeUtf8("\xC0\xAF").size(), 2u);                         // overlong form rejected
  EXPECT_EQ(DecodeUtf8("\xD0"), std::u32string(1, 0xFFFD));              // cut short
}

TEST_F(UiTest, LabelMarkupSwitch) {
  auto& canvas = MakeCanvas();
  auto& label = MakeRect(canvas, "Nick", {600, 60}).gameObject().AddComponent<Label>();
  label.color = Color::White();
  label.SetText("<color=red>x</color>");
  const TextLayout& rich = label.layout();
  ASSERT_EQ(rich.glyphs.size(), 1u);
  EXPECT_EQ(rich.glyphs[0].color, Color::Hex(0xFF0000));
  // The text is not set again, so the next layout has to notice the changed flag by itself.
  label.richText = false;
  const TextLayout& lit = label.LayoutFor(600, 60);
  // Every character of the markup now counts: 11 for the opening tag, 1 for x and 8 for the
  // closing tag.
  ASSERT_EQ(lit.glyphs.size(), 20u);
  std::u32string shown;
  for (auto& g : lit.glyphs) {
    shown.push_back(g.cp);
    EXPECT_EQ(g.color, Color::White());
  }
  EXPECT_EQ(EncodeUtf8(shown), "<color=red>x</color>");
}

TEST_F(UiTest, AutoSizeFitsTheBox) {
  auto& canvas = MakeCanvas();
  auto& label = MakeRect(canvas, "Wins", {200, 60}).gameObject().AddComponent<Label>();
  label.autoSize = true;
  label.fontSizeMin = 10;
  label.fontSizeMax = 100;
  label.SetText("7");
  // The size is chosen during layout, so shownFontSize is read after this call.
  label.LayoutFor(200, 60);
  float single = label.shownFontSize();
  // One digit is narrow, so height sets the limit: size times line height fills 60. A line height
  // of 1.2 em would give 50.
  EXPECT_NEAR(single, 60 / Font::Get(FontFace::Regular).lineHeight(), 0.2f);  // height-bound
  label.SetText("1 250 000 000");
  const TextLayout& lay = label.LayoutFor(200, 60);
  EXPECT_LT(label.shownFontSize(), single);
  EXPECT_LE(lay.width, 200.001f);
  // This text is bound by width instead. The lower bound catches a search that stops too early.
  EXPECT_GT(lay.width, 190);  // as large as fits
  label.SetText("an impossibly long line of text that cannot fit even at the smallest size");
  label.LayoutFor(200, 60);
  // The size stops at the minimum even though the text still overflows the box.
  EXPECT_FLOAT_EQ(label.shownFontSize(), 10);
}

TEST_F(UiTest, FaceColourIsCopiedPerLabel) {
  auto& canvas = MakeCanvas();
  auto& a = MakeRect(canvas, "Wins").gameObject().AddComponent<Label>();
  auto& b = MakeRect(canvas, "Jumps").gameObject().AddComponent<Label>();
  // Labels start on one shared material. Setting a face colour gives that label its own copy, so
  // the others keep theirs.
  EXPECT_EQ(a.fontSharedMaterial(), b.fontSharedMaterial());
  Color original = a.faceColor();
  a.SetFaceColor(Color::Red());
  EXPECT_TRUE(a.hasOwnMaterial());
  EXPECT_FALSE(b.hasOwnMaterial());
  EXPECT_EQ(a.faceColor(), Color::Red());
  EXPECT_EQ(b.faceColor(), original);
  // The shared material must stay untouched, or b would turn red too.
  EXPECT_EQ(a.fontSharedMaterial()->faceColor, original);
  EXPECT_EQ(a.fontMaterial().name, a.fontSharedMaterial()->name + " (Instance)");
  EXPECT_EQ(a.fontMaterial().GetColor("_FaceColor"), Color::Red());
  // A copy made from a tinted label has its own material, not the original's.
  Label& copy = world().Instantiate(a);
  // If the copy still used a's material, this would turn a blue as well.
  copy.SetFaceColor(Color::Blue());
  EXPECT_EQ(a.faceColor(), Color::Red());
  // The face colour tints the drawn glyphs.
  a.SetText("A");
  const UiDrawList& dl = ui().BuildDrawList();
  bool found = false;
  // Vertices carry packed colours, so one exact match proves that the face colour reached the draw
  // list.
  for (auto& v : dl.vertices) found = found || v.rgba == Color::Red().PackedRGBA();
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace sky
