#pragma once
// A world's UI atlas (its UI system owns it): glyphs rasterised on demand at
// the size they are drawn (a few sizes per glyph), procedural shapes, and a
// white block for plain rectangles. When it fills up it is cleared and
// refilled. Every change records the rows it touched, so a renderer re-sends
// only those.
#include <cstdint>
#include <unordered_map>

#include "engine/core/ui_draw.h"
#include "engine/ui/components.h"
#include "engine/ui/text.h"

namespace sky::ui_detail {

struct AtlasRegion {
  int x = 0, y = 0, w = 0, h = 0;  // pixels in the atlas (row 0 at the top)
  // Glyphs: offset of the bitmap's top-left from the pen, in pixels at pixelSize (y down).
  float offX = 0, offY = 0;
  int pixelSize = 0;
  // Sliced shapes: border in texture pixels, and the corner radius it stands for.
  float border = 0, radius = 0;
  bool valid = false;
};

class AtlasCache {
 public:
  AtlasCache();
  const UiAtlas& atlas() const { return atlas_; }
  // Bumped whenever the atlas is cleared: regions handed out earlier are stale.
  std::uint64_t generation() const { return generation_; }

  static int QuantizeGlyphSize(float pixels);
  const AtlasRegion* Glyph(FontFace face, char32_t cp, int pixelSize);
  bool HasGlyph(FontFace face, char32_t cp, int pixelSize) const { return glyphs_.count(GlyphKey(face, cp, pixelSize)) > 0; }
  std::size_t glyphCount() const { return glyphs_.size(); }
  // A shape rasterised for drawing at about `pixels` (its larger side).
  // Sliced shapes take the corner radius (and outline width) in pixels.
  const AtlasRegion* ShapeRegion(const Sprite& s, float pixels, float radiusPx, float thicknessPx, float softPx);
  const AtlasRegion& White() const { return white_; }
  Vec2 Uv(float px, float py) const { return {px / atlas_.width, py / atlas_.height}; }
  void Clear();

 private:
  static std::uint64_t GlyphKey(FontFace face, char32_t cp, int pixelSize) {
    return (static_cast<std::uint64_t>(cp) << 20) | (static_cast<std::uint64_t>(pixelSize) << 4) |
           static_cast<std::uint64_t>(face);
  }
  bool Alloc(int w, int h, int& x, int& y);
  // Rows [y, y + h) changed: a new version for them.
  void MarkChanged(int y, int h);
  UiAtlas atlas_;
  std::uint64_t generation_ = 1;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  AtlasRegion white_;
  std::unordered_map<std::uint64_t, AtlasRegion> glyphs_;
  std::unordered_map<std::uint64_t, AtlasRegion> shapes_;
};

}  // namespace sky::ui_detail
