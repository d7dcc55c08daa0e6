/*
 * Keeps GPU objects in step with the CPU side by comparing keys and versions at draw time. A mesh
 * is found by its id and sent again when its version differs; a render texture is found by its id
 * and counts as usable once it has been drawn. Instance data goes up in one block, and each batch
 * then points the vertex array bound by the caller at its own part of it.
 */
#include "engine/render/gl/gpu_cache.h"

#include <algorithm>

#include "engine/render/render_texture.h"

namespace sky::gl {

// The returned pointer stays good while other meshes are added, since the map does not move its
// elements, but not past a Purge that drops this entry.
GpuMesh* MeshCache::Upload(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh || mesh->indices().empty()) return nullptr;
  GpuMesh& g = meshes_[mesh->id()];
  if (!g.vao) {
    g.vao = NewVertexArray();
    g.vbo = NewBuffer();
    g.ibo = NewBuffer();
    glBindVertexArray(g.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo.get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo.get());
    // Eight vec4 attributes cover the 32 floats of InstanceData and advance once per instance.
    // Their pointers are left to InstanceBuffer::Bind, which must run before the draw.
    for (GLuint a = 3; a <= 10; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    g.mesh = mesh;
  }
  if (g.version != mesh->version()) {
    // The vertex array has to be bound here: it holds the element buffer binding that the index
    // upload below writes through.
    glBindVertexArray(g.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(MeshVertex)),
                 mesh->vertices().data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    g.version = mesh->version();
    g.indexCount = static_cast<GLsizei>(mesh->indices().size());
  }
  return &g;
}

void MeshCache::Purge() {
  std::erase_if(meshes_, [](const auto& entry) { return entry.second.mesh.expired(); });
}

void InstanceBuffer::Upload(const FramePacket& p) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(p.instances.size(), 1) * sizeof(InstanceData)),
               p.instances.empty() ? nullptr : p.instances.data(), GL_STREAM_DRAW);
}

// The start is moved through the pointers because GL 3.3 and ES 3.0 have no base instance for
// draws. With `first` = 3 the base is 3 × 128 = 384 bytes, so attribute 3 reads at 384 and
// attribute 10 at 496.
void InstanceBuffer::Bind(std::uint32_t first) const {
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
  const GLsizei stride = sizeof(InstanceData);
  const std::size_t base = static_cast<std::size_t>(first) * sizeof(InstanceData);
  for (GLuint a = 0; a < 8; ++a)
    glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 16));
}

GLuint RenderTextureCache::TextureOf(int id) const {
  auto it = textures_.find(id);
  if (it == textures_.end() || !it->second.drawn) return 0;
  return it->second.target.color();
}

GLuint RenderTextureCache::TextureOf(const TextureRef& texture) const {
  return served_ && served_->Holds(texture) ? TextureOf(static_cast<int>(texture.id())) : 0;
}

void RenderTextureCache::Serve(const RenderTextures& textures) {
  // Worlds are told apart by the address of their RenderTextures.
  if (&textures == served_) return;
  textures_.clear();  // another world's ids
  served_ = &textures;
}

void RenderTextureCache::PurgeReleased(const RenderTextures& textures) {
  std::erase_if(textures_, [&textures](const auto& entry) { return !textures.Exists(entry.first); });
}

}  // namespace sky::gl
