/*
 * Allocates the GL storage behind the frame targets and the shadow cascades, and drops it again.
 * Make and Ensure both release what they held before they build, so one object can be resized in
 * place; Make rebuilds on each call, while Ensure keeps a map that already fits. Building leaves
 * the last framebuffer made bound, so a caller binds its own before it draws.
 */
#include "engine/render/gl/targets.h"

#include <algorithm>

namespace sky::gl {

void RenderTarget::Release() {
  fbo.reset();
  colorTexture.reset();
  colorBuffer.reset();
  depthBuffer.reset();
  width = height = 0;
}

bool RenderTarget::Make(int w, int h, int msaa, bool withDepth) {
  Release();
  width = w;
  height = h;
  // An msaa of 0 or 1 is stored as 0 and takes the texture branch, whose colour can be sampled
  // later; 4 takes the renderbuffer branch, whose colour can't be.
  samples = msaa > 1 ? msaa : 0;
  fbo = NewFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo.get());
  if (samples) {
    colorBuffer = NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer.get());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer.get());
  } else {
    colorTexture = NewTexture();
    glBindTexture(GL_TEXTURE_2D, colorTexture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture.get(), 0);
  }
  if (withDepth) {
    depthBuffer = NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer.get());
    if (samples)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer.get());
  }
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void ShadowMap::Release() {
  complete = false;
  texture.reset();
  for (Framebuffer& f : layers) f.reset();
  layerCount = 0;
}

bool ShadowMap::Ensure(int edge, int cascades) {
  // Clamped before the comparison with the current size, so a repeated request for 100 builds a
  // map of 256 once and then finds it unchanged.
  edge = std::clamp(edge, 256, 4096);
  cascades = std::clamp(cascades, 1, FramePacket::kMaxCascades);
  if (texture && edge == size && cascades == layerCount) return true;
  Release();
  texture = NewTexture();
  complete = true;
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture.get());
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT16, edge, edge, cascades, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A lookup returns the result of comparing a reference depth with the stored one (passing when
  // less or equal), so shaders read this through a shadow sampler.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  for (int i = 0; i < cascades; ++i) {
    layers[i] = NewFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, layers[i].get());
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, texture.get(), 0, i);
    // Each layer's framebuffer is depth only, so colour drawing and reading are turned off for it.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  layerCount = cascades;
  size = edge;
  return complete;
}

}  // namespace sky::gl
