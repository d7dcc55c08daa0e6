#pragma once
// Render textures: an id a camera draws into (Camera::targetTexture) and that
// the UI shows (UiDrawBatch::texture) or a material samples (mainTexture).
// Ids are made without a GL context and belong to one world (two worlds'
// ids never see each other); the renderer creates the GPU side lazily.
// The static calls act on World::Current()'s textures.
#include <cstdint>
#include <map>

#include "engine/core/world.h"

namespace sky {

// One world's render textures.
class RenderTextures : public WorldSystem {
 public:
  explicit RenderTextures(World&) {}
  // A new id (> 0) for a texture of this size in pixels (each side at least 1, at most 4096).
  int Create(int width, int height);
  void Release(int id);
  bool Exists(int id) const;
  // False for an unknown id.
  bool Size(int id, int& width, int& height) const;
  void Resize(int id, int width, int height);
  // Grows when the size changes (the renderer rebuilds the GPU side); 0 for an unknown id.
  std::uint64_t Generation(int id) const;

 private:
  struct Info {
    int width, height;
    std::uint64_t generation;
  };
  std::map<int, Info> textures_;
  int next_ = 1;
  std::uint64_t generation_ = 1;
};

class RenderTexture {
 public:
  static RenderTextures& Of(World& world) { return world.System<RenderTextures>(); }
  static int Create(int width, int height);
  static void Release(int id);
  static bool Exists(int id);
  static bool Size(int id, int& width, int& height);
  static void Resize(int id, int width, int height);
  static std::uint64_t Generation(int id);
};

}  // namespace sky
