#pragma once
// Where the renderer draws: frame-sized colour (+ depth) targets and the sun's
// shadow map. Internal to the renderer: needs a current GL context.
#include "engine/render/frame_builder.h"
#include "engine/render/gl/gl_handle.h"

namespace sky::gl {

// A part of the bound framebuffer to draw a camera into (pixels, origin bottom
// left): its view fills the viewport `x, y, w, h`, and only the clip rectangle
// inside it is touched (cleared and drawn).
struct DrawArea {
  int x = 0, y = 0, w = 0, h = 0;
  int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

// A framebuffer with one colour attachment (a texture, or a renderbuffer when
// multisampled) and optionally a depth renderbuffer.
struct RenderTarget {
  Framebuffer fbo;
  Texture colorTexture;
  Renderbuffer colorBuffer, depthBuffer;
  int width = 0, height = 0, samples = 0;

  GLuint color() const { return colorTexture ? colorTexture.get() : colorBuffer.get(); }
  bool hasDepth() const { return static_cast<bool>(depthBuffer); }
  void Release();
  // True when the framebuffer is complete.
  bool Make(int w, int h, int msaa, bool withDepth);
};

// One 16-bit depth layer per cascade, compared in the texture unit.
struct ShadowMap {
  Texture texture;
  Framebuffer layers[FramePacket::kMaxCascades];
  int layerCount = 0;
  int size = 0;
  bool complete = false;  // every layer's framebuffer is complete

  void Release();
  // (Re)builds the map when the size or the number of cascades changed;
  // false when it was rebuilt now and a layer's framebuffer is incomplete.
  bool Ensure(int size, int cascades);
  long long bytes() const { return static_cast<long long>(size) * size * layerCount * 2; }
};

}  // namespace sky::gl
