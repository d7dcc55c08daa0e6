#pragma once
// The GPU copies of what the scene is made of: meshes (uploaded when first
// drawn and again when their version changes, dropped once the mesh is gone),
// the frame's per-instance data, and the render textures' framebuffers.
// Internal to the renderer: needs a current GL context.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/frame_builder.h"
#include "engine/render/gl/gl_handle.h"
#include "engine/render/gl/targets.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"

namespace sky::gl {

struct GpuMesh {
  std::weak_ptr<Mesh> mesh;
  VertexArray vao;
  Buffer vbo, ibo;
  std::uint64_t version = 0;
  GLsizei indexCount = 0;
};

class MeshCache {
 public:
  // The mesh's GPU copy, up to date; null for a missing or empty mesh.
  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
  // Frees the copies of meshes that no longer exist.
  void Purge();

 private:
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
};

// The frame's InstanceData, read through vertex attributes 3…10.
class InstanceBuffer {
 public:
  void Upload(const FramePacket& p);
  // Points the bound vertex array's instance attributes at instance `first`.
  void Bind(std::uint32_t first) const;

 private:
  Buffer vbo_ = NewBuffer();
};

struct GpuRenderTexture {
  RenderTarget target;
  std::uint64_t generation = 0;
  bool drawn = false;
  bool failed = false;  // its framebuffer could not be made (tried again when it is resized)
};

class RenderTextureCache {
 public:
  // The GPU side of texture `id` (made on first use).
  GpuRenderTexture& operator[](int id) { return textures_[id]; }
  // The colour texture of a render texture drawn at least once, else 0.
  GLuint TextureOf(int id) const;
  // The same for a reference, 0 when it is released or not the served world's.
  GLuint TextureOf(const TextureRef& texture) const;
  // Drawing `textures`' world from now on: another world's GPU sides go.
  void Serve(const RenderTextures& textures);
  // Frees the GPU side of textures whose ids were released.
  void PurgeReleased(const RenderTextures& textures);

 private:
  std::unordered_map<int, GpuRenderTexture> textures_;
  const RenderTextures* served_ = nullptr;  // read only within the frame that served it
};

}  // namespace sky::gl
