#pragma once
// Line layout of styled text: wrapping, alignment, carets.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"

namespace sky {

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
  // Kerning pairs kept between layouts (the UI system's); null: read from the font.
  KerningCache* kerning = nullptr;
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
