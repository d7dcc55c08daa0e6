#pragma once
// The shipped DejaVu Sans faces (regular and bold): metrics and kerning from
// the real font files even without a window, so layout never depends on the
// renderer.
//
// A loaded face never changes (its advances are read once, at load), so the
// two faces are shared by every world and any thread may read them. What does
// fill up as text is laid out, the kerning pairs and the glyph atlas, belongs
// to each world's UI system (KerningCache here, the atlas in ui_atlas.h).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;

namespace sky {

// Where the UI finds its fonts ("<dir>/fonts/DejaVuSans.ttf"). Defaults to the
// build's assets folder; the app may point it elsewhere before the first text
// is measured (fonts already loaded stay loaded).
void SetUiAssetsDirectory(std::string dir);
const std::string& UiAssetsDirectory();

enum class FontFace : std::uint8_t { Regular = 0, Bold = 1 };

// One font face's metrics. Advances are in em units (multiply by the size).
class Font {
 public:
  // The shipped face, loaded from UiAssetsDirectory() on first use.
  static const Font& Get(FontFace face);
  // A face read from a file; a file that is missing or not a font logs an
  // error and leaves fallback metrics (loaded() is false).
  explicit Font(const std::string& path, FontFace face = FontFace::Regular);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  FontFace face() const { return face_; }
  bool loaded() const { return info_ != nullptr; }
  float ascent() const { return ascent_; }    // above the baseline, em
  float descent() const { return descent_; }  // below the baseline (positive), em
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }
  float Advance(char32_t cp) const;
  // Kerning straight from the font; layout goes through a KerningCache.
  float Kern(char32_t a, char32_t b) const;
  int GlyphIndex(char32_t cp) const;
  bool HasGlyph(char32_t cp) const { return GlyphIndex(cp) != 0; }
  const stbtt_fontinfo* info() const { return info_.get(); }
  float ScaleForPixelHeight(float emPixels) const;  // stb scale for an em size in pixels

 private:
  FontFace face_;
  std::vector<unsigned char> data_;
  std::unique_ptr<stbtt_fontinfo> info_;  // null when the file did not load
  float unitsPerEm_ = 2048;
  float ascent_ = 0.76f, descent_ = 0.24f, lineGap_ = 0;
  std::vector<float> advances_;  // by code point below kFastRange, read at load
  static constexpr char32_t kFastRange = 0x600;
};

// Kerning pairs looked up once and kept. Each UI system (one per world) has
// its own; it is not shared between threads. Pairs of printable ASCII sit in
// a flat table per face (made at its first pair), so a counter or a name
// showing a pair for the first time takes nothing from the heap; other pairs
// go into a map.
class KerningCache {
 public:
  float Kern(const Font& font, char32_t a, char32_t b);
  // Pairs known so far.
  std::size_t size() const { return pairs_[0].size() + pairs_[1].size() + tableKnown_[0] + tableKnown_[1]; }
  void Clear();

 private:
  static constexpr std::size_t kMaxPairs = 200000;  // per face; beyond, pairs are read from the font each time
  static constexpr char32_t kTableFirst = 0x20, kTableEnd = 0x7f;
  static constexpr std::size_t kTableSide = kTableEnd - kTableFirst;
  std::unordered_map<std::uint64_t, float> pairs_[2];
  std::vector<float> table_[2];  // kTableSide x kTableSide; NaN: not looked up yet
  std::size_t tableKnown_[2] = {0, 0};
};

}  // namespace sky
