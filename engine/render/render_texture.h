#pragma once
// Render textures: a texture a camera draws into (Camera::targetTexture) and
// that a material samples (mainTexture) or the UI shows (Image::renderTexture,
// UiDrawBatch::texture). Textures are made without a GL context and belong to
// one world (two worlds' ids never see each other); the renderer creates the
// GPU side lazily. A RenderTextureHandle owns its texture: copies share it,
// and the texture is released when the last copy goes (a camera that still
// draws into a texture keeps it alive). What only shows a texture holds a
// TextureRef (handle.ref()): it does not keep the texture, and once the
// texture is released it reads as none, so the UI never draws a stale one.
// The static calls act on World::Current().
#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/texture_ref.h"
#include "engine/core/world.h"

namespace sky {

namespace detail {
struct RenderTextureTable;
struct RenderTextureLease;
}  // namespace detail

// A shared, owning reference to one world's render texture. A default handle
// is no texture (id 0, false); a handle never outlives its world's table in a
// harmful way: once the world is gone it reads as its old id but owns nothing.
class RenderTextureHandle {
 public:
  RenderTextureHandle() = default;
  // The texture's id in its world (> 0), or 0 for no texture.
  int id() const;
  explicit operator bool() const { return lease_ != nullptr; }
  // The non-owning reference the UI shows this texture by (none for no texture).
  TextureRef ref() const;
  // Drops this owner (the texture goes when it was the last one).
  void Reset() { lease_.reset(); }
  // How many handles share the texture (0 for no texture).
  long owners() const { return lease_ ? lease_.use_count() : 0; }
  friend bool operator==(const RenderTextureHandle& a, const RenderTextureHandle& b) { return a.id() == b.id(); }

 private:
  friend class RenderTextures;
  const detail::RenderTextureLease* lease() const { return lease_.get(); }
  explicit RenderTextureHandle(std::shared_ptr<const detail::RenderTextureLease> lease) : lease_(std::move(lease)) {}
  std::shared_ptr<const detail::RenderTextureLease> lease_;
};

// One world's render textures.
class RenderTextures : public WorldSystem {
 public:
  explicit RenderTextures(World&);
  ~RenderTextures() override;
  // A new texture of this size in pixels (each side at least 1, at most 4096);
  // ids count up from 1 and are never handed out twice.
  RenderTextureHandle Create(int width, int height);
  bool Exists(int id) const;
  // False for an unknown id.
  bool Size(int id, int& width, int& height) const;
  // False for no texture and for another world's texture.
  bool Size(const RenderTextureHandle& texture, int& width, int& height) const;
  // True when the handle holds one of this world's textures.
  bool Holds(const RenderTextureHandle& texture) const;
  // True when the reference names one of this world's textures, still alive.
  bool Holds(const TextureRef& texture) const;
  void Resize(int id, int width, int height);
  void Resize(const RenderTextureHandle& texture, int width, int height) { Resize(texture.id(), width, height); }
  // Grows when the size changes (the renderer rebuilds the GPU side); 0 for an unknown id.
  std::uint64_t Generation(int id) const;
  // Textures alive (some handle still owns them).
  std::size_t count() const;

 private:
  std::shared_ptr<detail::RenderTextureTable> table_;
};

class RenderTexture {
 public:
  static RenderTextures& Of(World& world) { return world.System<RenderTextures>(); }
  // No texture (a default handle) when there is no current world.
  static RenderTextureHandle Create(int width, int height);
  static bool Exists(int id);
  static bool Size(int id, int& width, int& height);
  static void Resize(const RenderTextureHandle& texture, int width, int height);
  static std::uint64_t Generation(int id);
};

}  // namespace sky
