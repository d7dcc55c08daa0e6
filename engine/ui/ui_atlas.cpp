/*
 * Packs glyph bitmaps and procedural shapes into one 2048 x 2048 coverage image, making each the
 * first time it is asked for. Glyph and ShapeRegion work alike: build a key, return the stored
 * region if there is one, else reserve room with Alloc, write the pixels and mark the rows as
 * changed. Alloc fills shelves from the top down and gives nothing back. When it has no room the
 * lookup returns null and the caller must call Clear, which also leaves pointers handed out before
 * it dangling. Shapes become coverage by way of signed distances, negative inside.
 */
#include "engine/ui/ui_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace sky::ui_detail {

namespace {
constexpr int kAtlasSize = 2048;
constexpr int kGap = 2;  // empty pixels between regions (linear filtering)

float Sat(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge that a horizontal ray from p crosses, so an odd number of crossings leaves it
// negative: inside. Two equal neighbouring points would divide by zero.
float SdPolygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i];
    Vec2 w = p - v[i];
    Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdSegment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h);
}

// A union of capsules, so ends and joints come out round and reach halfWidth beyond the points.
float SdStroke(Vec2 p, const std::vector<Vec2>& pts, float halfWidth) {
  float d = 1e9f;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, SdSegment(p, pts[i], pts[i + 1]));
  return d - halfWidth;
}

const std::vector<Vec2>& StarPoly() {
  static std::vector<Vec2> v = [] {
    std::vector<Vec2> r;
    for (int i = 0; i < 10; ++i) {
      // Starts straight up and alternates tips with notches. The shift by 0.08 evens out the
      // height: the top tip is at 0.92, the lowest ones at about -0.89.
      float a = kPi / 2 + i * kPi / 5;
      float rad = (i % 2 == 0) ? 1.0f : 0.45f;
      r.push_back({rad * std::cos(a), rad * std::sin(a) - 0.08f});
    }
    return r;
  }();
  return v;
}

const std::vector<Vec2>& HeartPoly() {
  static std::vector<Vec2> v = [] {
    std::vector<Vec2> r;
    for (int i = 0; i < 96; ++i) {
      float t = 2 * kPi * i / 96.0f;
      float s = std::sin(t);
      float x = 16 * s * s * s;
      float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
      // Brings the curve into the unit box: x reaches 16 / 17 = 0.94, and the bottom point, y =
      // -17, lands at -14.5 / 15.5 = -0.94.
      r.push_back({x / 17.0f, (y + 2.5f) / 15.5f});
    }
    std::reverse(r.begin(), r.end());
    return r;
  }();
  return v;
}

// Signed distance in unit-box coordinates ([-1, 1], y up); negative inside.
float ShapeDistance(Shape s, Vec2 p, float thickness) {
  switch (s) {
    case Shape::Circle:
    case Shape::SoftCircle:
      return glm::length(p) - 1;
    case Shape::Ring: {
      float t = std::clamp(thickness, 0.02f, 1.0f);
      // The band lies inside the unit circle: thickness 0.2 puts its centre line at 0.9 and covers
      // radii 0.8 to 1.
      return std::fabs(glm::length(p) - (1 - t / 2)) - t / 2;
    }
    case Shape::Star:
      return SdPolygon(p, StarPoly());
    case Shape::Heart:
      return SdPolygon(p, HeartPoly());
    case Shape::Arrow: {
      static const std::vector<Vec2> v = {{-1, -0.28f}, {0.1f, -0.28f}, {0.1f, -0.8f}, {1, 0},
                                          {0.1f, 0.8f}, {0.1f, 0.28f},  {-1, 0.28f}};
      return SdPolygon(p, v);
    }
    case Shape::Chevron:
      return SdStroke(p, {{-0.3f, -0.78f}, {0.4f, 0}, {-0.3f, 0.78f}}, 0.16f);
    case Shape::Triangle: {
      static const std::vector<Vec2> v = {{-1, -0.85f}, {1, -0.85f}, {0, 0.9f}};
      return SdPolygon(p, v);
    }
    case Shape::Diamond: {
      static const std::vector<Vec2> v = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
      return SdPolygon(p, v);
    }
    case Shape::Cross:
      return std::min(SdStroke(p, {{-0.72f, -0.72f}, {0.72f, 0.72f}}, 0.16f),
                      SdStroke(p, {{-0.72f, 0.72f}, {0.72f, -0.72f}}, 0.16f));
    case Shape::Plus:
      return std::min(SdStroke(p, {{-0.8f, 0}, {0.8f, 0}}, 0.18f), SdStroke(p, {{0, -0.8f}, {0, 0.8f}}, 0.18f));
    case Shape::Check:
      return SdStroke(p, {{-0.75f, 0.02f}, {-0.22f, -0.52f}, {0.78f, 0.6f}}, 0.15f);
    default:
      return std::max(std::fabs(p.x), std::fabs(p.y)) - 1;
  }
}
}  // namespace

namespace {
// Versions are unique across atlases: a renderer that switches atlases never
// takes one for another.
std::uint64_t NextVersion() {
  static std::atomic<std::uint64_t> next{1};
  // Relaxed order is enough, as the number only has to be unique. Starting at 1 keeps it apart
  // from the 0 that rows begin with.
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

AtlasCache::AtlasCache() {
  atlas_.width = atlas_.height = kAtlasSize;
  atlas_.pixels.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
  atlas_.rowVersions.assign(kAtlasSize, 0);
  Clear();
}

void AtlasCache::MarkChanged(int y, int h) {
  atlas_.version = NextVersion();
  int y0 = std::clamp(y, 0, kAtlasSize), y1 = std::clamp(y + h, 0, kAtlasSize);
  std::fill(atlas_.rowVersions.begin() + y0, atlas_.rowVersions.begin() + y1, atlas_.version);
}

void AtlasCache::Clear() {
  // Only the rows in use hold anything.
  std::fill(atlas_.pixels.begin(), atlas_.pixels.begin() + static_cast<std::ptrdiff_t>(atlas_.usedRows) * kAtlasSize, 0);
  // Kept because the rows just wiped count as changed too, even when the refilled part is shorter.
  const int clearedRows = atlas_.usedRows;
  glyphs_.clear();
  shapes_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
  ++generation_;
  // A solid block: plain rectangles sample its middle.
  int x = 0, y = 0;
  Alloc(8, 8, x, y);
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) atlas_.pixels[static_cast<std::size_t>(y + j) * kAtlasSize + x + i] = 255;
  white_ = {x, y, 8, 8};
  white_.valid = true;
  // Alloc only raises usedRows, so it is brought back here: 10 rows, the block's 8 plus the gap.
  atlas_.usedRows = shelfY_ + shelfH_;
  MarkChanged(0, std::max(clearedRows, atlas_.usedRows));
}

// Reserves room on the current shelf, or on a new one below it when the shelf is too full. Space
// left at the end of a closed shelf is not used again. The pixels are not wiped here, as Clear
// left them zero.
bool AtlasCache::Alloc(int w, int h, int& x, int& y) {
  if (w + kGap > kAtlasSize || h + kGap > kAtlasSize) return false;
  if (shelfX_ + w + kGap > kAtlasSize) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + kGap > kAtlasSize) return false;
  // One pixel in from the corner, so the gap is split between both sides of the region.
  x = shelfX_ + 1;
  y = shelfY_ + 1;
  shelfX_ += w + kGap;
  shelfH_ = std::max(shelfH_, h + kGap);
  atlas_.usedRows = std::max(atlas_.usedRows, shelfY_ + shelfH_);
  return true;
}

// Steps grow with the size, so a glyph needs few bitmaps: whole pixels to 28, then steps of 2, 4
// and 8. 45 gives 46 and 130 gives 128. Zero means too small to draw; NaN ends there too.
int AtlasCache::QuantizeGlyphSize(float px) {
  if (!(px > 0.5f)) return 0;
  if (px >= 256) return 256;  // bigger text is drawn from the 256 px bitmap
  if (px <= 28) return static_cast<int>(std::lround(px));
  if (px <= 64) return static_cast<int>(std::lround(px / 2)) * 2;
  if (px <= 128) return static_cast<int>(std::lround(px / 4)) * 4;
  return std::min(256, static_cast<int>(std::lround(px / 8)) * 8);
}

const AtlasRegion* AtlasCache::Glyph(FontFace face, char32_t cp, int pixelSize) {
  std::uint64_t key = GlyphKey(face, cp, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  const Font& font = Font::Get(face);
  AtlasRegion r;
  r.pixelSize = pixelSize;
  if (font.loaded()) {
    const stbtt_fontinfo* info = font.info();
    int g = font.GlyphIndex(cp);
    float scale = font.ScaleForPixelHeight(static_cast<float>(pixelSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, g, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
      int ax = 0, ay = 0;
      if (!Alloc(w, h, ax, ay)) return nullptr;  // full: the caller clears and retries
      stbtt_MakeGlyphBitmap(info, &atlas_.pixels[static_cast<std::size_t>(ay) * kAtlasSize + ax], w, h, kAtlasSize,
                            scale, scale, g);
      r = {ax, ay, w, h, static_cast<float>(x0), static_cast<float>(y0), pixelSize};
      r.valid = true;
      MarkChanged(ay, h);
    }
  }
  // Glyphs without pixels, and those of a font that is not loaded, are stored with valid false, so
  // they are not tried again until Clear. Later insertions do not move the entry, so the pointer
  // holds until then.
  return &glyphs_.emplace(key, r).first->second;
}

const AtlasRegion* AtlasCache::ShapeRegion(const Sprite& s, float pixels, float radiusPx, float thicknessPx,
                                           float softPx) {
  const bool sliced = s.shape == Shape::RoundedRect || s.shape == Shape::RoundedRectOutline;
  std::uint64_t key;
  int n;
  int radiusTex = 0, softTex = 0, lineTex = 0, res = 0, thickQ = 0;
  float k = 1;
  if (sliced) {
    static constexpr int kBuckets[] = {4, 8, 12, 16, 24, 32, 48, 64};
    // Takes the smallest bucket that holds the radius, or 64 for bigger ones. A radius of 10 takes
    // 12 with k = 0.83, so a softness of 5 screen pixels becomes 6 in the texture.
    radiusTex = 64;
    for (int b : kBuckets)
      if (b >= radiusPx) {
        radiusTex = b;
        break;
      }
    k = std::max(radiusPx, 0.5f) / radiusTex;  // screen pixels per texture pixel
    softTex = std::clamp(static_cast<int>(std::lround(softPx / k)), 0, 48);
    if (s.shape == Shape::RoundedRectOutline)
      lineTex = std::clamp(static_cast<int>(std::lround(thicknessPx / k)), 1, radiusTex + 8);
    // Bit 60 keeps these keys apart from those of the other shapes, whose low bits mean something
    // else.
    key = (1ull << 60) | (static_cast<std::uint64_t>(s.shape) << 48) | (static_cast<std::uint64_t>(radiusTex) << 32) |
          (static_cast<std::uint64_t>(softTex) << 16) | static_cast<std::uint64_t>(lineTex);
  } else {
    res = 32;
    while (res < pixels && res < 256) res *= 2;
    thickQ = s.shape == Shape::Ring ? std::clamp(static_cast<int>(std::lround(s.thickness * 20)), 1, 20) : 0;
    key = (static_cast<std::uint64_t>(s.shape) << 48) | (static_cast<std::uint64_t>(res) << 16) |
          static_cast<std::uint64_t>(thickQ);
  }
  if (auto it = shapes_.find(key); it != shapes_.end()) return &it->second;

  AtlasRegion r;
  if (sliced) {
    const int pad = 1;
    int margin = pad + (softTex + 1) / 2;
    int border = margin + radiusTex;
    // Two borders around two middle pixels, the part that gets stretched. Radius 12 and softness 6
    // give margin 4, border 16 and n = 34.
    n = 2 * border + 2;
    int ax = 0, ay = 0;
    if (!Alloc(n, n, ax, ay)) return nullptr;
    float c = n * 0.5f, half = c - margin;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        Vec2 p{i + 0.5f - c, j + 0.5f - c};
        Vec2 q = glm::abs(p) - Vec2(half - radiusTex);
        float d = glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radiusTex;
        // Turns the filled shape into a band lineTex wide, running inwards from its edge.
        if (lineTex > 0) d = std::fabs(d + lineTex * 0.5f) - lineTex * 0.5f;
        // A soft edge fades half inside and half outside the shape, hence the half of softTex in
        // the margin.
        float cov = softTex > 0 ? 1 - glm::smoothstep(-softTex * 0.5f, softTex * 0.5f, d) : Sat(0.5f - d);
        atlas_.pixels[static_cast<std::size_t>(ay + j) * kAtlasSize + ax + i] =
            static_cast<std::uint8_t>(std::lround(cov * 255));
      }
    r = {ax, ay, n, n};
    r.border = static_cast<float>(border);
    r.offX = static_cast<float>(margin);  // margin outside the shape, texture pixels
    r.radius = static_cast<float>(radiusTex);
  } else {
    n = res;
    int ax = 0, ay = 0;
    if (!Alloc(n, n, ax, ay)) return nullptr;
    const float pad = 1.5f;
    float ppu = (n - 2 * pad) * 0.5f;  // texture pixels per unit
    float thick = thickQ / 20.0f;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // Rows run downwards but shapes have y up, so y is flipped.
        Vec2 p{(i + 0.5f - n * 0.5f) / ppu, (n * 0.5f - (j + 0.5f)) / ppu};
        float cov;
        if (s.shape == Shape::SoftCircle) {
          float t = Sat(1 - glm::length(p));
          cov = t * t * (3 - 2 * t);
        } else {
          cov = Sat(0.5f - ShapeDistance(s.shape, p, thick) * ppu);
        }
        atlas_.pixels[static_cast<std::size_t>(ay + j) * kAtlasSize + ax + i] =
            static_cast<std::uint8_t>(std::lround(cov * 255));
      }
    r = {ax, ay, n, n};
  }
  r.valid = true;
  MarkChanged(r.y, r.h);
  return &shapes_.emplace(key, r).first->second;
}

}  // namespace sky::ui_detail
