#pragma once
// Render textures: an id a camera draws into (Camera::targetTexture) and that
// the UI shows (UiDrawBatch::texture) or a material samples (mainTexture).
// Ids are made without a GL context; the renderer creates the GPU side lazily.
#include <cstdint>

namespace sky {

class RenderTexture {
 public:
  // A new id (> 0) for a texture of this size in pixels (each side at least 1, at most 4096).
  static int Create(int width, int height);
  static void Release(int id);
  static bool Exists(int id);
  // False for an unknown id.
  static bool Size(int id, int& width, int& height);
  static void Resize(int id, int width, int height);
  // Grows when the size changes (the renderer rebuilds the GPU side).
  static std::uint64_t Generation(int id);
};

}  // namespace sky
