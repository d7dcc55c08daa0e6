#pragma once
// Text for the UI: UTF-8 decoding, rich-text markup, font metrics of the
// shipped DejaVu Sans faces (regular and bold), and line layout. Metrics come
// from the real font files even without a window, so layout never depends on
// the renderer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace sky {

// Where the UI finds its fonts ("<dir>/fonts/DejaVuSans.ttf"). Defaults to the
// build's assets folder; the app may point it elsewhere before the first text
// is measured (fonts already loaded stay loaded).
void SetUiAssetsDirectory(std::string dir);
const std::string& UiAssetsDirectory();

// UTF-8 helpers. Invalid bytes decode as U+FFFD, one per bad byte.
std::u32string DecodeUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);
std::string EncodeUtf8(std::u32string_view s);
// Number of code points.
int Utf8Length(std::string_view s);
// Byte offset of code point `index` (clamped to the end).
std::size_t Utf8Offset(std::string_view s, int index);

enum class FontFace : std::uint8_t { Regular = 0, Bold = 1 };

// One font face's metrics. Advances are in em units (multiply by the size).
class Font {
 public:
  static Font& Get(FontFace face);
  bool loaded() const { return loaded_; }
  float ascent() const { return ascent_; }    // above the baseline, em
  float descent() const { return descent_; }  // below the baseline (positive), em
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }
  float Advance(char32_t cp) const;
  float Kern(char32_t a, char32_t b) const;
  int GlyphIndex(char32_t cp) const;
  bool HasGlyph(char32_t cp) const { return GlyphIndex(cp) != 0; }
  const void* info() const { return info_; }
  float ScaleForPixelHeight(float emPixels) const;  // stb scale for an em size in pixels

 private:
  explicit Font(FontFace face);
  void Load();
  FontFace face_;
  bool loaded_ = false;
  std::vector<unsigned char> data_;
  void* info_ = nullptr;  // stbtt_fontinfo
  float unitsPerEm_ = 2048;
  float ascent_ = 0.76f, descent_ = 0.24f, lineGap_ = 0;
  mutable std::vector<float> advanceCache_;  // by code point below kFastRange, <0 unknown
  static constexpr char32_t kFastRange = 0x600;
};

// A stretch of text with one style, as rich-text parsing produces it.
struct TextStyle {
  float size = 36;
  Color color = Color::White();
  bool bold = false;
  bool operator==(const TextStyle&) const = default;
};
struct TextRun {
  std::string text;
  TextStyle style;
  bool operator==(const TextRun&) const = default;
};

// Parses <size=…> (pixels, "px" or "%" of the base), <color=#RRGGBB>,
// <color=#RRGGBBAA>, <color=#RGB>, <color=name> (quoted or not), <b> and their
// closing tags. Anything that is not one of these tags stays literal text.
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base);
// A named or #hex colour as the markup understands it.
bool ParseMarkupColor(std::string_view value, Color& out);

enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct TextLayoutParams {
  float width = 0;    // box width (alignment, wrapping)
  float height = 0;   // box height (vertical alignment)
  bool wrap = false;  // wrap at word boundaries to the width (breaks long words too)
  TextAlign align = TextAlign::MiddleCenter;
  float lineSpacing = 0;  // extra space between lines, in em of the line's size
  bool operator==(const TextLayoutParams&) const = default;
};

struct PlacedGlyph {
  float x = 0, y = 0;  // pen position on the baseline, from the box's top-left, y up (so y <= 0)
  float size = 0;      // em size
  float advance = 0;
  char32_t cp = 0;
  FontFace face = FontFace::Regular;
  Color color;
  std::uint32_t source = 0;  // code point index in the source string (literal text only)
  int line = 0;
};

struct TextLine {
  float x = 0;         // left of the line from the box's left
  float baseline = 0;  // y of the baseline from the box's top (<= 0)
  float width = 0, ascent = 0, descent = 0;
  int firstGlyph = 0, glyphCount = 0;
  std::uint32_t firstSource = 0, endSource = 0;  // code point range [first, end)
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // visible glyphs only (no line breaks)
  std::vector<TextLine> lines;
  float width = 0;   // widest line
  float height = 0;  // all lines
  // Position (box top-left origin, y up) of the caret before code point `index`.
  Vec2 CaretPosition(std::uint32_t index, float* lineHeightOut = nullptr) const;
  // Code point index nearest to a point (box top-left origin, y up).
  std::uint32_t IndexAt(Vec2 p) const;
};

// Lays out runs into lines. Literal text is one run with the base style.
void LayoutText(const std::vector<TextRun>& runs, const TextLayoutParams& params, TextLayout& out);
// Convenience: width and height of text laid out without wrapping.
Vec2 MeasureText(std::string_view text, const TextStyle& style, bool richText = true);

}  // namespace sky
