#pragma once
// Rich-text markup: runs of text with one style each.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace sky {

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

}  // namespace sky
