#pragma once
// The shipped DejaVu Sans faces (regular and bold): metrics and kerning from
// the real font files even without a window, so layout never depends on the
// renderer.
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace sky
