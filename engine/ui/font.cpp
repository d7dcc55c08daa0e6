/*
 * Loads font files through stb_truetype and answers metric questions in em units, so a caller
 * multiplies by its font size. Font reads everything it keeps in its constructor and is only read
 * afterwards; KerningCache sits in front of Font::Kern and remembers the pairs it has asked for.
 * The assets directory has to be set before the first Font::Get, because a loaded face stays as it
 * is. When loading fails, info_ stays null and each query falls back to a fixed value.
 */
#include "engine/ui/font.h"

#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/log.h"

namespace sky {

namespace {
std::string& AssetsDir() {
  static std::string dir = SKYHOP_ASSETS_DIR;
  return dir;
}
std::string ShippedPath(FontFace face) {
  return UiAssetsDirectory() + (face == FontFace::Bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf");
}
}  // namespace

void SetUiAssetsDirectory(std::string dir) { AssetsDir() = std::move(dir); }
const std::string& UiAssetsDirectory() { return AssetsDir(); }

const Font& Font::Get(FontFace face) {
  // Loaded once, on first use, whichever thread asks first.
  static const Font regular(ShippedPath(FontFace::Regular), FontFace::Regular);
  // Both statics are initialised before the choice below, so asking for either face loads the two
  // of them.
  static const Font bold(ShippedPath(FontFace::Bold), FontFace::Bold);
  return face == FontFace::Bold ? bold : regular;
}

Font::Font(const std::string& path, FontFace face) : face_(face) {
  // Filled before anything can fail, so text still has a width without a font: 10 characters at
  // size 20 measure 10 × 0.6 × 20 = 120.
  advances_.assign(kFastRange, 0.6f);
  std::ifstream in(path, std::ios::binary);
  if (in) data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto info = std::make_unique<stbtt_fontinfo>();
  if (data_.empty() || !stbtt_InitFont(info.get(), data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
    Log::Error("UI: cannot load font " + path + "; text uses fallback metrics");
    return;
  }
  // stb keeps a pointer into data_ rather than a copy, so data_ must stay unchanged for as long as
  // info_ lives.
  info_ = std::move(info);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(info_.get(), &asc, &desc, &gap);
  // Em size: the scale stb uses for a given "pixel height" is by ascent-descent;
  // sizes in the UI are em sizes, like other engines' font sizes.
  unitsPerEm_ = 1.0f / stbtt_ScaleForMappingEmToPixels(info_.get(), 1.0f);
  ascent_ = asc / unitsPerEm_;
  // stb gives the descent as a negative number below the baseline; the sign is turned so that
  // lineHeight() can add it.
  descent_ = -desc / unitsPerEm_;
  lineGap_ = gap / unitsPerEm_;
  for (char32_t cp = 0; cp < kFastRange; ++cp) {
    int a = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(info_.get(), static_cast<int>(cp), &a, &lsb);
    advances_[cp] = a / unitsPerEm_;
  }
}

Font::~Font() = default;

float Font::ScaleForPixelHeight(float emPixels) const {
  if (!info_) return 0;
  return stbtt_ScaleForMappingEmToPixels(info_.get(), emPixels);
}

int Font::GlyphIndex(char32_t cp) const {
  if (!info_) return 0;
  return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(cp));
}

float Font::Advance(char32_t cp) const {
  if (cp < kFastRange) return advances_[cp];
  if (!info_) return 0.6f;
  int a = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(info_.get(), static_cast<int>(cp), &a, &lsb);
  return a / unitsPerEm_;
}

float Font::Kern(char32_t a, char32_t b) const {
  if (!info_) return 0;
  return stbtt_GetGlyphKernAdvance(info_.get(), GlyphIndex(a), GlyphIndex(b)) / unitsPerEm_;
}

float KerningCache::Kern(const Font& font, char32_t a, char32_t b) {
  if (!font.loaded()) return 0;
  const auto face = static_cast<std::size_t>(font.face());
  if (a >= kTableFirst && a < kTableEnd && b >= kTableFirst && b < kTableEnd) {
    std::vector<float>& table = table_[face];
    if (table.empty()) table.assign(kTableSide * kTableSide, std::numeric_limits<float>::quiet_NaN());
    // Row is the first character, column the second: 'A' (65) before 'V' (86) is 33 × 95 + 54 =
    // 3189. NaN marks an unread pair because 0 is an ordinary kerning value.
    float& k = table[(a - kTableFirst) * kTableSide + (b - kTableFirst)];
    if (std::isnan(k)) {
      k = font.Kern(a, b);
      ++tableKnown_[face];
    }
    return k;
  }
  auto& pairs = pairs_[face];
  // The first character takes the high 32 bits, so a pair and its reverse have different keys.
  std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
  if (auto it = pairs.find(key); it != pairs.end()) return it->second;
  float k = font.Kern(a, b);
  // A full map only stops growing; the value returned is still right.
  if (pairs.size() < kMaxPairs) pairs.emplace(key, k);
  return k;
}

void KerningCache::Clear() {
  pairs_[0].clear();
  pairs_[1].clear();
  for (std::size_t f = 0; f < 2; ++f) {
    // An emptied table is filled with NaN again at its next pair, so the count has to return to 0
    // with it.
    table_[f].clear();
    tableKnown_[f] = 0;
  }
}

}  // namespace sky
