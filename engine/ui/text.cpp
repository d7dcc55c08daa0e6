/*
 * Turns a UTF-8 string with optional markup into positioned glyphs, and maps between text indices
 * and points in the result. Markup is split into runs of one style, the runs are decoded into
 * characters, and these are measured, broken into lines, placed and aligned. Font metrics are kept
 * per em and multiplied by each run's size. Lines run downward from y = 0, so baselines are
 * negative before alignment. Fonts load on first use from the assets directory, so that directory
 * has to be set before any text is measured.
 */
#include "engine/ui/text.h"

#include <stb_truetype.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace sky {

namespace {
// A function-local static is built on first call, so the path is ready even when it is asked for
// during static initialisation.
std::string& AssetsDir() {
  static std::string dir = SKYHOP_ASSETS_DIR;
  return dir;
}
}  // namespace

// Affects only fonts that have not been requested yet, since Font::Get loads each face once.
void SetUiAssetsDirectory(std::string dir) { AssetsDir() = std::move(dir); }
const std::string& UiAssetsDirectory() { return AssetsDir(); }

// UTF-8 --------------------------------------------------------------------

namespace {
// Decodes one code point at s[i], advancing i. Invalid input yields U+FFFD and
// consumes one byte.
char32_t DecodeOne(std::string_view s, std::size_t& i) {
  // The caller guarantees i < s.size(). On each failure path i moves by exactly one byte, so
  // decoding always makes progress and can pick up again at the next valid lead byte.
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  // The high bits of the lead byte give the length and the rest start the value. For E2 82 AC the
  // lead leaves 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the string is replaced byte by byte: a final E2 82 yields two
  // U+FFFD.
  if (i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and out-of-range values are invalid.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin holds the smallest value that needs each length. C0 80 decodes to 0, below the 0x80
  // required of two bytes, so it is rejected.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}
}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  // One byte yields at most one code point, so this never has to grow.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(DecodeOne(s, i));
  return out;
}

// AppendUtf8 is the core one (engine/core/utf8.h): one definition for both modules.

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// Counts with the same decoder as DecodeUtf8, so a malformed byte counts as one character in both
// and indices agree.
int Utf8Length(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size();) {
    DecodeOne(s, i);
    ++n;
  }
  return n;
}

// Converts a character index to a byte offset: in "aéb" index 2 gives 3, because é takes two
// bytes. An index past the end gives s.size(), and a negative one gives 0.
std::size_t Utf8Offset(std::string_view s, int index) {
  std::size_t i = 0;
  for (int k = 0; k < index && i < s.size(); ++k) DecodeOne(s, i);
  return i;
}

// Fonts --------------------------------------------------------------------

Font& Font::Get(FontFace face) {
  static Font regular(FontFace::Regular);
  static Font bold(FontFace::Bold);
  Font& f = face == FontFace::Bold ? bold : regular;
  // info_ is set even when loading fails, so a missing font is tried and logged once, not on every
  // call.
  if (!f.loaded_ && !f.info_) f.Load();
  return f;
}

Font::Font(FontFace face) : face_(face) {}

void Font::Load() {
  std::string path = UiAssetsDirectory() + (face_ == FontFace::Bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf");
  auto* info = new stbtt_fontinfo{};
  info_ = info;
  // Filled before the file is read because Advance uses this table with the fallback width too. -1
  // marks a width not yet computed.
  advanceCache_.assign(kFastRange, -1.0f);
  std::ifstream in(path, std::ios::binary);
  if (in) data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // stb_truetype keeps a pointer into this buffer instead of copying it, so data_ must stay alive
  // and unchanged as long as info_ is used.
  if (data_.empty() || !stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
    Log::Error("UI: cannot load font " + path + "; text uses fallback metrics");
    return;
  }
  loaded_ = true;
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
  // Em size: the scale stb uses for a given "pixel height" is by ascent-descent;
  // sizes in the UI are em sizes, like other engines' font sizes.
  unitsPerEm_ = 1.0f / stbtt_ScaleForMappingEmToPixels(info, 1.0f);
  ascent_ = asc / unitsPerEm_;
  // The font stores descent as a negative number below the baseline; it is kept here as a positive
  // distance.
  descent_ = -desc / unitsPerEm_;
  lineGap_ = gap / unitsPerEm_;
}

float Font::ScaleForPixelHeight(float emPixels) const {
  if (!loaded_) return 0;
  return stbtt_ScaleForMappingEmToPixels(static_cast<const stbtt_fontinfo*>(info_), emPixels);
}

// Index 0 is the font's missing-glyph entry, so an unloaded font and an unknown character give the
// same answer.
int Font::GlyphIndex(char32_t cp) const {
  if (!loaded_) return 0;
  return stbtt_FindGlyphIndex(static_cast<const stbtt_fontinfo*>(info_), static_cast<int>(cp));
}

// Returns the width in ems, to be multiplied by the font size. Without a font each character is
// 0.6 em wide, so text still gets a usable layout: 12 at size 20.
float Font::Advance(char32_t cp) const {
  if (cp < kFastRange && advanceCache_[cp] >= 0) return advanceCache_[cp];
  float adv = 0.6f;
  if (loaded_) {
    int a = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(static_cast<const stbtt_fontinfo*>(info_), static_cast<int>(cp), &a, &lsb);
    adv = a / unitsPerEm_;
  }
  if (cp < kFastRange) advanceCache_[cp] = adv;
  return adv;
}

float Font::Kern(char32_t a, char32_t b) const {
  if (!loaded_) return 0;
  static std::unordered_map<std::uint64_t, float> cache[2];
  auto& c = cache[static_cast<int>(face_)];
  // The ordered pair is packed into one key, first character in the high half, so "AV" and "VA"
  // have separate entries.
  std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
  if (auto it = c.find(key); it != c.end()) return it->second;
  auto* info = static_cast<const stbtt_fontinfo*>(info_);
  float k = stbtt_GetGlyphKernAdvance(info, GlyphIndex(a), GlyphIndex(b)) / unitsPerEm_;
  // The cap bounds memory use. Beyond it new pairs are still computed correctly, just not
  // remembered.
  if (c.size() < 200000) c.emplace(key, k);
  return k;
}

// Rich text ------------------------------------------------------------------

namespace {
std::string Lower(std::string_view s) {
  std::string r(s);
  // The cast to unsigned char is required: passing a negative char to tolower is undefined
  // behaviour.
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
  // Removes one pair of matching quotes. Mismatched quotes stay in place and make the later number
  // or colour parse fail.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  return s;
}
bool ParseFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole string must be consumed, so "12x" fails, and isfinite rejects the "inf" and "nan"
  // that from_chars accepts.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Accepts #RGB, #RGBA, #RRGGBB, #RRGGBBAA or a name in any letter case, optionally quoted. On
// failure out is left untouched.
bool ParseMarkupColor(std::string_view value, Color& out) {
  value = Unquote(value);
  if (!value.empty() && value[0] == '#') {
    std::string_view h = value.substr(1);
    if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
    int v[8];
    for (std::size_t i = 0; i < h.size(); ++i)
      if ((v[i] = HexDigit(h[i])) < 0) return false;
    if (h.size() <= 4) {
      // Multiplying by 17 doubles the digit: 8 becomes 136 (0x88) and F becomes 255, so #F80
      // equals #FF8800.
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

// Size and colour tags push onto stacks and bold counts its depth, so nested tags restore the
// enclosing style when closed. Unknown or malformed tags stay in the text as written, and a tag
// left open applies to the end. Empty text, or text made only of tags, returns no runs.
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
    // Merging equal neighbours makes "a<b></b>b" a single run "ab". That matters to LayoutText,
    // which kerns only inside a run.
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
    bool closing = body[0] == '/';
    if (closing) body.remove_prefix(1);
    std::string_view name = body, value;
    if (auto eq = body.find('='); eq != std::string_view::npos) {
      name = Trim(body.substr(0, eq));
      value = Trim(body.substr(eq + 1));
    }
    std::string n = Lower(name);
    if (closing) {
      if (!value.empty()) return false;
      if (n == "b") {
        // A stray closing tag is swallowed rather than shown, and the depth cannot go below zero.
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
      // Percent and em scale the base size, while a signed number adjusts the enclosing size. With
      // base 20 inside <size=30>, "150%" and "1.5em" both give 30 and "+4" gives 34.
      std::string_view v = Unquote(value);
      float cur = current().size;
      float num = 0;
      if (v.size() > 1 && v.back() == '%') {
        if (!ParseFloat(v.substr(0, v.size() - 1), num)) return false;
        num = base.size * num / 100.0f;
      } else if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "em") {
        if (!ParseFloat(v.substr(0, v.size() - 2), num)) return false;
        num = base.size * num;
      } else {
        if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v.remove_suffix(2);
        bool relative = !v.empty() && (v[0] == '+' || v[0] == '-');
        // from_chars does not accept a leading plus. A minus is kept and parsed, so adding num to
        // cur subtracts.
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
      // Another '<' before the '>' means this one is literal: in "<<b>" only the second opens a
      // tag. The length limit also keeps a distant '>' from being taken as the end of a tag.
      std::size_t nextOpen = text.find('<', i + 1);
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close) &&
          close - i <= 128) {
        std::string_view body = text.substr(i + 1, close - i - 1);
        // Emit the literal text so far with the style in force before the tag.
        std::string_view lit = text.substr(litStart, i - litStart);
        // Copies are taken first because only apply can tell whether the tag is valid, and by then
        // it has changed the state. When it returns false it has changed nothing, so no restore is
        // needed on that path.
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
          litStart = i;
          continue;
        }
      }
    }
    // litStart has not moved, so a rejected '<' is emitted later as part of the surrounding text.
    ++i;
  }
  emit(text.substr(litStart));
  return runs;
}

// Layout ---------------------------------------------------------------------

namespace {
// Working record for one decoded character; its position in the array is the source index that
// lines and glyphs report.
struct Ch {
  char32_t cp;
  std::uint32_t run;
  float x;    // pen x relative to the line start (filled in per line)
  float adv;  // advance including the kerning with the previous character
};
}  // namespace

// Works in passes over one character array: decode, measure, break into lines, place, align.
// Source indices in the result count decoded characters across all runs, including line breaks but
// not carriage returns, so they are not byte offsets. out is fully overwritten.
void LayoutText(const std::vector<TextRun>& runs, const TextLayoutParams& params, TextLayout& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.width = out.height = 0;
  thread_local std::vector<Ch> chars;
  chars.clear();
  std::vector<const Font*> runFont(runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    runFont[r] = &Font::Get(runs[r].style.bold ? FontFace::Bold : FontFace::Regular);
    const std::string& s = runs[r].text;
    for (std::size_t i = 0; i < s.size();) {
      char32_t cp = DecodeOne(s, i);
      // Dropping carriage returns makes "\r\n" a single line break.
      if (cp == '\r') continue;
      if (cp == '\t') cp = ' ';
      chars.push_back({cp, static_cast<std::uint32_t>(r), 0, 0});
    }
  }
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i < n; ++i) {
    Ch& c = chars[i];
    if (c.cp == '\n') continue;
    const Font& f = *runFont[c.run];
    float size = runs[c.run].style.size;
    c.adv = f.Advance(c.cp) * size;
    // Kerning stops at run boundaries, where the face or size may differ, and at line breaks.
    if (i > 0 && chars[i - 1].cp != '\n' && chars[i - 1].run == c.run) c.adv += f.Kern(chars[i - 1].cp, c.cp) * size;
  }

  // Break into lines: [begin, end) ranges of chars, without the breaking character.
  struct Range {
    std::size_t b, e;
    std::size_t styleAt;  // char whose style sizes an empty line
  };
  std::vector<Range> ranges;
  {
    std::size_t start = 0;
    float x = 0;
    std::ptrdiff_t lastSpace = -1;
    bool wrap = params.wrap && params.width > 0;
    for (std::size_t i = 0; i < n; ++i) {
      char32_t cp = chars[i].cp;
      if (cp == '\n') {
        // The break character lends its style to an empty line, so a blank line is as tall as the
        // run its '\n' belongs to.
        ranges.push_back({start, i, i});
        start = i + 1;
        x = 0;
        lastSpace = -1;
        continue;
      }
      float w = chars[i].adv;
      // A space never starts a new line, so trailing spaces may hang past the edge. i > start
      // leaves at least one character on each wrapped line, however narrow the box, and the small
      // tolerance absorbs float rounding when the text exactly fits.
      if (wrap && i > start && cp != ' ' && x + w > params.width + 1e-3f) {
        std::size_t next;
        if (lastSpace >= static_cast<std::ptrdiff_t>(start)) {
          // The space itself belongs to neither line. With widths of 10 and a box of 45, "aa bb"
          // overflows at the last b, giving [0, 2) and a new line starting at 3.
          ranges.push_back({start, static_cast<std::size_t>(lastSpace), start});
          next = static_cast<std::size_t>(lastSpace) + 1;
        } else {
          ranges.push_back({start, i, start});
          next = i;
        }
        start = next;
        x = 0;
        lastSpace = -1;
        // Characters already passed since the break move to the new line, so its running width is
        // rebuilt from them before character i is added.
        for (std::size_t k = start; k < i; ++k) {
          if (chars[k].cp == ' ') lastSpace = static_cast<std::ptrdiff_t>(k);
          x += chars[k].adv;
        }
      }
      if (cp == ' ') lastSpace = static_cast<std::ptrdiff_t>(i);
      x += w;
    }
    // Pushed unconditionally, so empty text and text ending in '\n' still get a final line. The
    // min keeps styleAt on an existing character when start equals n.
    ranges.push_back({start, n, n > 0 ? std::min(start, n - 1) : 0});
  }

  // Line metrics come from the regular face even for bold runs, so switching to bold does not
  // shift baselines.
  const Font& regular = Font::Get(FontFace::Regular);
  float baseSize = runs.empty() ? 0 : runs.front().style.size;
  float y = 0;
  out.lines.reserve(ranges.size());
  for (std::size_t li = 0; li < ranges.size(); ++li) {
    const Range& rg = ranges[li];
    TextLine line;
    float maxSize = 0;
    float px = 0;
    for (std::size_t k = rg.b; k < rg.e; ++k) {
      maxSize = std::max(maxSize, runs[chars[k].run].style.size);
      chars[k].x = px;
      // The first character of a line does not kern with the previous line's last.
      float adv = chars[k].adv;
      // Must mirror the condition of the measuring pass, so that exactly the kerning added there
      // is taken out again.
      if (k == rg.b && k > 0 && chars[k - 1].cp != '\n' && chars[k - 1].run == chars[k].run) {
        const Font& f = *runFont[chars[k].run];
        adv -= f.Kern(chars[k - 1].cp, chars[k].cp) * runs[chars[k].run].style.size;
        chars[k].adv = adv;
      }
      px += adv;
    }
    if (rg.e == rg.b) maxSize = rg.styleAt < n ? runs[chars[rg.styleAt].run].style.size : baseSize;
    line.width = px;
    line.ascent = maxSize * regular.ascent();
    line.descent = maxSize * regular.descent();
    line.baseline = y - line.ascent;
    line.firstSource = static_cast<std::uint32_t>(rg.b);
    line.endSource = static_cast<std::uint32_t>(rg.e);
    line.firstGlyph = static_cast<int>(out.glyphs.size());
    float lineAdvance = maxSize * (regular.lineHeight() + params.lineSpacing);
    // Line spacing applies between lines but not after the last. At size 20 with line height 1.2
    // and spacing 0.1, two lines take 26 + 24 = 50.
    y -= (li + 1 < ranges.size()) ? lineAdvance : maxSize * regular.lineHeight();
    for (std::size_t k = rg.b; k < rg.e; ++k) {
      const TextRun& run = runs[chars[k].run];
      PlacedGlyph g;
      g.x = chars[k].x;
      g.y = line.baseline;
      g.size = run.style.size;
      g.advance = chars[k].adv;
      g.cp = chars[k].cp;
      g.face = run.style.bold ? FontFace::Bold : FontFace::Regular;
      g.color = run.style.color;
      g.source = static_cast<std::uint32_t>(k);
      g.line = static_cast<int>(li);
      out.glyphs.push_back(g);
    }
    line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
    out.width = std::max(out.width, line.width);
    out.lines.push_back(line);
  }
  out.height = -y;

  // Alignment within the box.
  int col = static_cast<int>(params.align) % 3;
  int row = static_cast<int>(params.align) / 3;
  // For a box 100 high and text 40 high, middle moves the lines by -30 and bottom by -60. Text
  // taller than the box is moved up instead.
  float dy = row == 0 ? 0 : row == 1 ? -(params.height - out.height) * 0.5f : -(params.height - out.height);
  for (TextLine& line : out.lines) {
    line.x = col == 0 ? 0 : col == 1 ? (params.width - line.width) * 0.5f : params.width - line.width;
    line.baseline += dy;
    for (int k = 0; k < line.glyphCount; ++k) {
      PlacedGlyph& g = out.glyphs[static_cast<std::size_t>(line.firstGlyph + k)];
      g.x += line.x;
      g.y = line.baseline;
    }
  }
}

// Takes a source index and returns the left edge of that character at the bottom of its line. An
// index on a break gives the end of the line before it, and one past the text gives the end of the
// last line. With no lines, lineHeightOut is not written.
Vec2 TextLayout::CaretPosition(std::uint32_t index, float* lineHeightOut) const {
  if (lines.empty()) return {0, 0};
  const TextLine* line = &lines.back();
  for (const TextLine& l : lines)
    if (index <= l.endSource) {
      line = &l;
      break;
    }
  if (lineHeightOut) *lineHeightOut = line->ascent + line->descent;
  float x = line->x + line->width;
  for (int k = 0; k < line->glyphCount; ++k) {
    const PlacedGlyph& g = glyphs[static_cast<std::size_t>(line->firstGlyph + k)];
    if (g.source >= index) {
      x = g.x;
      break;
    }
  }
  return {x, line->baseline - line->descent};
}

std::uint32_t TextLayout::IndexAt(Vec2 p) const {
  if (lines.empty()) return 0;
  const TextLine* best = &lines.front();
  for (const TextLine& l : lines) {
    best = &l;
    // Stops at the first line whose bottom is not above the point, so points over the text pick
    // the first line and points under it the last.
    if (p.y >= l.baseline - l.descent) break;
  }
  // Compares the line's end, its start and each glyph's left edge, and keeps the nearest. With
  // edges at 0, 10 and 20, x = 14 picks the character at 10.
  std::uint32_t bestIndex = best->endSource;
  float bestD = std::fabs(p.x - (best->x + best->width));
  float lx = best->x;
  if (std::fabs(p.x - lx) < bestD) {
    bestD = std::fabs(p.x - lx);
    bestIndex = best->firstSource;
  }
  for (int k = 0; k < best->glyphCount; ++k) {
    const PlacedGlyph& g = glyphs[static_cast<std::size_t>(best->firstGlyph + k)];
    float d = std::fabs(p.x - g.x);
    if (d < bestD) {
      bestD = d;
      bestIndex = g.source;
    }
  }
  return bestIndex;
}

Vec2 MeasureText(std::string_view text, const TextStyle& style, bool richText) {
  std::vector<TextRun> runs =
      richText ? ParseRichText(text, style) : std::vector<TextRun>{TextRun{std::string(text), style}};
  // Gives empty text one run to take its size from, so it measures as one line high instead of
  // zero.
  if (runs.empty()) runs.push_back({std::string(), style});
  TextLayout layout;
  LayoutText(runs, {}, layout);
  return {layout.width, layout.height};
}

}  // namespace sky
