/*
 * Splits marked-up text into runs that each carry one resolved style. ParseRichText scans for tag
 * candidates and hands each body to `apply`, which either updates the style state or rejects it,
 * leaving the characters as text. Open sizes and colours are kept as stacks and bold as a depth,
 * so a closing tag brings back the enclosing style. Text is emitted only when a tag is accepted or
 * the input ends, always with the style in force before that point.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace sky {

namespace {
std::string Lower(std::string_view s) {
  std::string r(s);
  // The cast matters for UTF-8 bytes: tolower is undefined for negative char values.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
std::string_view Unquote(std::string_view s) {
  s = Trim(s);
  // Only a matching pair is removed, and the length check stops a lone quote from counting as both
  // ends.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  return s;
}
bool ParseFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole string must be consumed, so "12abc" fails. from_chars accepts "inf" and "nan", which
  // isfinite turns away.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// `out` is written only on success, so a caller's default survives a false result.
bool ParseMarkupColor(std::string_view value, Color& out) {
  value = Unquote(value);
  if (!value.empty() && value[0] == '#') {
    std::string_view h = value.substr(1);
    if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
    int v[8];
    for (std::size_t i = 0; i < h.size(); ++i)
      if ((v[i] = HexDigit(h[i])) < 0) return false;
    if (h.size() <= 4) {
      // Times 17 doubles a hex digit (F becomes FF), so #F80 gives 255, 136, 0. Without alpha
      // digits the colour is opaque.
      out = Color::Bytes(v[0] * 17, v[1] * 17, v[2] * 17, h.size() == 4 ? v[3] * 17 : 255);
    } else {
      out = Color::Bytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], h.size() == 8 ? v[6] * 16 + v[7] : 255);
    }
    return true;
  }
  struct Named {
    const char* name;
    std::uint32_t rgb;
  };
  static constexpr Named kNames[] = {
      {"black", 0x000000},   {"white", 0xFFFFFF},     {"red", 0xFF0000},     {"green", 0x00FF00},
      {"blue", 0x0000FF},    {"yellow", 0xFFFF00},    {"orange", 0xFF8000},  {"purple", 0xA020F0},
      {"cyan", 0x00FFFF},    {"aqua", 0x00FFFF},      {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF},
      {"grey", 0x808080},    {"gray", 0x808080},      {"silver", 0xC0C0C0},  {"brown", 0xA52A2A},
      {"lime", 0x00FF00},    {"maroon", 0x800000},    {"navy", 0x000080},    {"olive", 0x808000},
      {"teal", 0x008080},    {"darkblue", 0x0000A0},  {"lightblue", 0xADD8E6}, {"pink", 0xFFC0CB},
      {"gold", 0xFFD700},
  };
  std::string l = Lower(value);
  for (const auto& n : kNames)
    if (l == n.name) {
      out = Color::Hex(n.rgb);
      return true;
    }
  return false;
}

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base) {
  std::vector<TextRun> runs;
  std::vector<float> sizes;
  std::vector<Color> colors;
  int boldDepth = 0;
  auto current = [&] {
    TextStyle s = base;
    if (!sizes.empty()) s.size = sizes.back();
    if (!colors.empty()) s.color = colors.back();
    s.bold = base.bold || boldDepth > 0;
    return s;
  };
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    TextStyle s = current();
    // Neighbours with equal style are merged, so "a<b></b>b" yields the single run "ab".
    if (!runs.empty() && runs.back().style == s) {
      runs.back().text.append(piece);
    } else {
      runs.push_back({std::string(piece), s});
    }
  };
  // Applies a tag body (between < and >); false when it is not a known tag.
  auto apply = [&](std::string_view body) -> bool {
    // A tag starts right after '<' ("a < b > c" is text).
    if (body.empty() || body[0] == ' ' || body[0] == '\t') return false;
    body = Trim(body);
    // Trim cannot have emptied the body, since its first character was just checked not to be a
    // space or tab.
    bool closing = body[0] == '/';
    if (closing) body.remove_prefix(1);
    std::string_view name = body, value;
    if (auto eq = body.find('='); eq != std::string_view::npos) {
      name = Trim(body.substr(0, eq));
      value = Trim(body.substr(eq + 1));
    }
    std::string n = Lower(name);
    if (closing) {
      // A closing tag with a value stays literal. One without a matching opener is still
      // swallowed, with no effect.
      if (!value.empty()) return false;
      if (n == "b") {
        if (boldDepth > 0) --boldDepth;
      } else if (n == "size") {
        if (!sizes.empty()) sizes.pop_back();
      } else if (n == "color") {
        if (!colors.empty()) colors.pop_back();
      } else {
        return false;
      }
      return true;
    }
    if (n == "b") {
      if (body.find('=') != std::string_view::npos) return false;
      ++boldDepth;
      return true;
    }
    if (n == "size") {
      std::string_view v = Unquote(value);
      float cur = current().size;
      float num = 0;
      // Percent and em refer to the base size, not the enclosing tag: with base 36, "50%" is 18
      // and "1.5em" is 54, at any nesting depth.
      if (v.size() > 1 && v.back() == '%') {
        if (!ParseFloat(v.substr(0, v.size() - 1), num)) return false;
        num = base.size * num / 100.0f;
      } else if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "em") {
        if (!ParseFloat(v.substr(0, v.size() - 2), num)) return false;
        num = base.size * num;
      } else {
        if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v.remove_suffix(2);
        bool relative = !v.empty() && (v[0] == '+' || v[0] == '-');
        // A signed number is relative to the size in force, so "-10" inside size 40 gives 30.
        // from_chars rejects a leading plus but reads a minus, so only the plus is removed.
        if (relative && v[0] == '+') v.remove_prefix(1);
        if (!ParseFloat(v, num)) return false;
        if (relative) num = cur + num;
      }
      // Sizes stay in a sane range whatever the markup says.
      num = std::clamp(num, 0.0f, 2048.0f);
      sizes.push_back(num);
      return true;
    }
    if (n == "color") {
      Color c;
      if (!ParseMarkupColor(value, c)) return false;
      colors.push_back(c);
      return true;
    }
    return false;
  };

  std::size_t litStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      std::size_t close = text.find('>', i + 1);
      // A second '<' before the '>' makes the first one plain text: in "<<b>" the scan moves on
      // and finds the tag at the second.
      std::size_t nextOpen = text.find('<', i + 1);
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close) &&
          close - i <= 128) {
        std::string_view body = text.substr(i + 1, close - i - 1);
        // Emit the literal text so far with the style in force before the tag.
        std::string_view lit = text.substr(litStart, i - litStart);
        // Whether this is a tag is known only after `apply` has changed the state, so the old
        // state is saved to style the text before it. A rejected tag changes nothing and needs no
        // undoing.
        std::vector<float> sizesCopy = sizes;
        std::vector<Color> colorsCopy = colors;
        int boldCopy = boldDepth;
        if (apply(body)) {
          // Restore the pre-tag state to emit the text before it, then re-apply.
          std::swap(sizes, sizesCopy);
          std::swap(colors, colorsCopy);
          std::swap(boldDepth, boldCopy);
          emit(lit);
          std::swap(sizes, sizesCopy);
          std::swap(colors, colorsCopy);
          std::swap(boldDepth, boldCopy);
          i = close + 1;
          // Moves only past accepted tags, so rejected ones remain inside the pending literal
          // text.
          litStart = i;
          continue;
        }
      }
    }
    ++i;
  }
  // Emits the tail in the final style; tags left open simply last to the end. Empty input gives no
  // runs.
  emit(text.substr(litStart));
  return runs;
}

}  // namespace sky
