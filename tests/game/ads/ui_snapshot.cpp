/*
 * Rasterizes a UI draw list on the CPU. Paint unpacks indexed triangles, tests pixel centres with
 * barycentric weights and blends the covered ones, batch after batch, into a float RGB buffer that
 * it finally turns into opaque bytes. List coordinates grow upwards while stored rows run
 * downwards, so Paint and Snapshot::At must flip y in the same way.
 */
#include "tests/game/ads/ui_snapshot.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"

namespace game::testing {
namespace {

struct V {
  float x, y, u, v, c[4];
};

V Unpack(const sky::UiVertex& s) {
  V v{s.x, s.y, s.u, s.v, {}};
  // The lowest byte is channel 0 and the highest is alpha: 0x80 in the top byte gives c[3] = 128 /
  // 255, about 0.5.
  for (int i = 0; i < 4; ++i) v.c[i] = ((s.rgba >> (8 * i)) & 0xFF) / 255.0f;
  return v;
}

}  // namespace

sky::Color Snapshot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return sky::Color::Clear();
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
  return sky::Color::Bytes(p[0], p[1], p[2], p[3]);
}

bool Snapshot::SavePng(const std::string& path) const {
  return sky::WritePng(path, width, height, rgba.data()).ok;
}

Snapshot Paint(const sky::UiDrawList& list, const sky::UiAtlas& atlas, sky::Color clear) {
  Snapshot s;
  s.width = list.screenWidth;
  s.height = list.screenHeight;
  std::vector<float> px(static_cast<std::size_t>(s.width) * s.height * 3);
  for (std::size_t i = 0; i < px.size(); i += 3) {
    px[i] = clear.r;
    px[i + 1] = clear.g;
    px[i + 2] = clear.b;
  }
  for (const sky::UiDrawBatch& b : list.batches) {
    for (std::uint32_t t = 0; t + 2 < b.indexCount; t += 3) {
      V a = Unpack(list.vertices[list.indices[b.firstIndex + t]]);
      V bb = Unpack(list.vertices[list.indices[b.firstIndex + t + 1]]);
      V c = Unpack(list.vertices[list.indices[b.firstIndex + t + 2]]);
      // Twice the signed area. Its sign follows the winding, and the weights below divide by it,
      // so inside points get positive weights for either winding. Slivers are skipped before that
      // division.
      float area = (bb.x - a.x) * (c.y - a.y) - (c.x - a.x) * (bb.y - a.y);
      if (std::fabs(area) < 1e-6f) continue;
      int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, bb.x, c.x}))));
      int x1 = std::min(s.width - 1, static_cast<int>(std::ceil(std::max({a.x, bb.x, c.x}))));
      int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, bb.y, c.y}))));
      int y1 = std::min(s.height - 1, static_cast<int>(std::ceil(std::max({a.y, bb.y, c.y}))));
      if (b.clip) {
        x0 = std::max(x0, static_cast<int>(b.clipX));
        y0 = std::max(y0, static_cast<int>(b.clipY));
        // Inclusive bounds, hence the -1: clipX 10 with clipW 5 paints columns 10 to 14.
        x1 = std::min(x1, static_cast<int>(b.clipX + b.clipW) - 1);
        y1 = std::min(y1, static_cast<int>(b.clipY + b.clipH) - 1);
      }
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          float qx = x + 0.5f, qy = y + 0.5f;
          float w0 = ((bb.x - qx) * (c.y - qy) - (c.x - qx) * (bb.y - qy)) / area;
          float w1 = ((c.x - qx) * (a.y - qy) - (a.x - qx) * (c.y - qy)) / area;
          float w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          float u = w0 * a.u + w1 * bb.u + w2 * c.u, v = w0 * a.v + w1 * bb.v + w2 * c.v;
          float col[4];
          for (int k = 0; k < 4; ++k) col[k] = w0 * a.c[k] + w1 * bb.c[k] + w2 * c.c[k];
          float cov = 1;
          // A batch that names a texture is painted in its plain vertex colour; the others take
          // coverage from the atlas's single byte per pixel, nearest texel.
          if (b.texture.empty() && atlas.width > 0) {
            int tx = std::clamp(static_cast<int>(u * atlas.width), 0, atlas.width - 1);
            int ty = std::clamp(static_cast<int>(v * atlas.height), 0, atlas.height - 1);
            cov = atlas.pixels[static_cast<std::size_t>(ty) * atlas.width + tx] / 255.0f;
          }
          float alpha = cov * col[3];
          float* d = &px[(static_cast<std::size_t>(s.height - 1 - y) * s.width + x) * 3];
          // Later batches cover earlier ones, so the order of the list decides what ends up on
          // top.
          for (int k = 0; k < 3; ++k) d[k] = d[k] * (1 - alpha) + col[k] * alpha;
        }
      }
    }
  }
  s.rgba.resize(static_cast<std::size_t>(s.width) * s.height * 4);
  for (std::size_t i = 0, j = 0; i < px.size(); i += 3, j += 4) {
    for (int k = 0; k < 3; ++k)
      s.rgba[j + k] = static_cast<std::uint8_t>(std::clamp(px[i + k], 0.0f, 1.0f) * 255 + 0.5f);
    s.rgba[j + 3] = 255;
  }
  return s;
}

}  // namespace game::testing
