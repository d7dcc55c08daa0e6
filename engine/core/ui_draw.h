#pragma once
// What the UI hands the renderer each frame: triangles in window pixels
// (origin bottom left, y up), textured from the UI atlas or from a render
// texture, with optional clip rectangles. The renderer knows nothing else of
// the UI, and the UI knows nothing of OpenGL.
#include <cstdint>
#include <vector>

#include "engine/core/texture_ref.h"

namespace sky {

struct UiVertex {
  float x, y;          // window pixels, origin bottom left
  float u, v;          // texture coordinates, origin top left of the texture
  std::uint32_t rgba;  // Color::PackedRGBA()
};

struct UiDrawBatch {
  // None (a default reference): the UI atlas (single-channel coverage: alpha =
  // coverage × vertex alpha, colour = vertex colour). Otherwise a render texture
  // (RGBA, multiplied by the vertex colour); a batch whose texture has been
  // released, or is another world's, is not drawn.
  TextureRef texture;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  bool clip = false;  // scissor to the rectangle below (window pixels, origin bottom left)
  float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
  // World-space canvases: tested (not written) against the scene's depth at
  // `depth`, the canvas plane's normalised device depth (-1 near … 1 far), so
  // the scene in front hides them. Screen-space UI stays on top of everything.
  bool depthTest = false;
  float depth = 0;
};

// The atlas holding glyphs and procedural shapes: single channel, 8 bits.
// Each world's UI has its own; versions are unique across all atlases, so a
// renderer holding a copy as of version V re-sends only the rows changed
// after V (ChangedRows), and a whole atlas when it is another one.
struct UiAtlas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height coverage, row 0 at the top
  std::uint64_t version = 0;         // grows whenever pixels change
  std::vector<std::uint64_t> rowVersions;  // per row: the version that last changed it
  int usedRows = 0;                        // rows at and below this one are empty

  // The band [first, end) of rows changed after version `since` (first == end: none).
  void ChangedRows(std::uint64_t since, int& first, int& end) const {
    first = end = 0;
    const int n = static_cast<int>(rowVersions.size());
    int y = 0;
    while (y < n && rowVersions[static_cast<std::size_t>(y)] <= since) ++y;
    if (y == n) return;
    first = y;
    for (int k = n; k-- > y;)
      if (rowVersions[static_cast<std::size_t>(k)] > since) {
        end = k + 1;
        break;
      }
  }
};

struct UiDrawList {
  int screenWidth = 0;
  int screenHeight = 0;
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiDrawBatch> batches;  // in painting order (back to front)
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

}  // namespace sky
