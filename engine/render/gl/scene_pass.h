#pragma once
// The 3D passes of a frame: the shadow cascades, one camera's scene (opaque
// batches, sky, transparent batches, particles) and the post pass that brings
// the scene texture to the frame. Internal to the renderer: needs a current GL
// context.
#include "engine/render/frame_builder.h"
#include "engine/render/gl/gpu_cache.h"
#include "engine/render/gl/programs.h"
#include "engine/render/gl/targets.h"
#include "engine/render/renderer.h"

namespace sky::gl {

class ScenePass {
 public:
  ScenePass(Programs& programs, bool gles, MeshCache& meshes, RenderTextureCache& renderTextures, ShadowMap& shadowMap);

  void SetStats(RenderStats* stats) { stats_ = stats; }
  // Quick frames draw the opaque surfaces with the quick program and leave
  // out the sky (the clear colour is its horizon), the transparent surfaces
  // and the particles.
  void SetQuick(bool quick) { quick_ = quick; }
  // Every cascade of the packet into the shadow map (uploads the instances).
  void Shadows(const FramePacket& p);
  // Everything of one camera into `fbo`; `ownTexture` is the texture drawn
  // into, never sampled meanwhile. With an `area` only that part of `fbo`
  // and nothing cleared: the caller has filled it (w×h is then ignored).
  void Scene(const FramePacket& p, GLuint fbo, int w, int h, bool shadows, GLuint ownTexture, bool instancesUploaded,
             const DrawArea* area = nullptr);
  // What a camera's view starts from: its background, or the sky's horizon.
  static Color ClearColor(const FramePacket& p);
  // `source`'s colour onto `fbo` at w×h: bilinear, or smoothed with FXAA.
  void Post(const RenderTarget& source, GLuint fbo, int w, int h, bool fxaa);

 private:
  void Draw(GLsizei count, GLsizei instances);
  void SetSurfaceUniforms(const SurfaceProgram& s, const FramePacket& p, bool shadows);
  // Each batch with its program (the plain surface one or its variant's),
  // whose frame uniforms are set when the pass first uses it.
  void DrawSurfaces(const FramePacket& p, const std::vector<DrawBatch>& batches, bool shadows, GLuint ownTexture);
  void DrawSky(const FramePacket& p);
  void DrawParticles(const FramePacket& p);

  Programs& programs_;
  bool gles_;
  MeshCache& meshes_;
  RenderTextureCache& renderTextures_;
  ShadowMap& shadowMap_;
  RenderStats* stats_ = nullptr;
  bool quick_ = false;
  InstanceBuffer instances_;
  VertexArray emptyVao_ = NewVertexArray();
  VertexArray particleVao_;
  Buffer particleVbo_, particleIbo_;
  std::size_t particleIndexQuads_ = 0;
};

}  // namespace sky::gl
