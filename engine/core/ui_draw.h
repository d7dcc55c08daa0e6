#pragma once
// What the UI hands the renderer each frame: triangles in window pixels
// (origin bottom left, y up), textured from the UI atlas or from a render
// texture, with optional clip rectangles. The renderer knows nothing else of
// the UI, and the UI knows nothing of OpenGL.
#include <cstdint>
#include <vector>

namespace sky {

struct UiVertex {
  float x, y;          // window pixels, origin bottom left
  float u, v;          // texture coordinates, origin top left of the texture
  std::uint32_t rgba;  // Color::PackedRGBA()
};

struct UiDrawBatch {
  // 0: the UI atlas (single-channel coverage: alpha = coverage × vertex alpha,
  // colour = vertex colour). Any other id: a render texture (RGBA, multiplied by
  // the vertex colour), see the renderer's render-texture ids.
  std::uint32_t texture = 0;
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
struct UiAtlas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width × height coverage, row 0 at the top
  std::uint64_t version = 0;         // grows whenever pixels change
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
