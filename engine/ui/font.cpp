#include "engine/ui/font.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/core/log.h"

namespace sky {

namespace {
std::string& AssetsDir() {
  static std::string dir = SKYHOP_ASSETS_DIR;
  return dir;
}
}  // namespace

void SetUiAssetsDirectory(std::string dir) { AssetsDir() = std::move(dir); }
const std::string& UiAssetsDirectory() { return AssetsDir(); }

Font& Font::Get(FontFace face) {
  static Font regular(FontFace::Regular);
  static Font bold(FontFace::Bold);
  Font& f = face == FontFace::Bold ? bold : regular;
  if (!f.loaded_ && !f.info_) f.Load();
  return f;
}

Font::Font(FontFace face) : face_(face) {}

void Font::Load() {
  std::string path = UiAssetsDirectory() + (face_ == FontFace::Bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf");
  auto* info = new stbtt_fontinfo{};
  info_ = info;
  advanceCache_.assign(kFastRange, -1.0f);
  std::ifstream in(path, std::ios::binary);
  if (in) data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
  descent_ = -desc / unitsPerEm_;
  lineGap_ = gap / unitsPerEm_;
}

float Font::ScaleForPixelHeight(float emPixels) const {
  if (!loaded_) return 0;
  return stbtt_ScaleForMappingEmToPixels(static_cast<const stbtt_fontinfo*>(info_), emPixels);
}

int Font::GlyphIndex(char32_t cp) const {
  if (!loaded_) return 0;
  return stbtt_FindGlyphIndex(static_cast<const stbtt_fontinfo*>(info_), static_cast<int>(cp));
}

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
  std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
  if (auto it = c.find(key); it != c.end()) return it->second;
  auto* info = static_cast<const stbtt_fontinfo*>(info_);
  float k = stbtt_GetGlyphKernAdvance(info, GlyphIndex(a), GlyphIndex(b)) / unitsPerEm_;
  if (c.size() < 200000) c.emplace(key, k);
  return k;
}

}  // namespace sky
