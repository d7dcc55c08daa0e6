#include "engine/render/screen.h"

#include <algorithm>

#include "engine/render/render_texture.h"

namespace sky {
namespace {
int ClampSide(int v) { return std::clamp(v, 1, 4096); }
}  // namespace

void ScreenSize::Set(int w, int h) {
  if (w > 0 && h > 0) {
    width = w;
    height = h;
  }
}

int Screen::width() { return World::Current() ? Of(*World::Current()).width : ScreenSize::kDefaultWidth; }
int Screen::height() { return World::Current() ? Of(*World::Current()).height : ScreenSize::kDefaultHeight; }
void Screen::SetSize(int width, int height) {
  if (World* w = World::Current()) Of(*w).Set(width, height);
}

int RenderTextures::Create(int width, int height) {
  int id = next_++;
  textures_[id] = {ClampSide(width), ClampSide(height), ++generation_};
  return id;
}

void RenderTextures::Release(int id) { textures_.erase(id); }

bool RenderTextures::Exists(int id) const { return textures_.count(id) != 0; }

bool RenderTextures::Size(int id, int& width, int& height) const {
  auto it = textures_.find(id);
  if (it == textures_.end()) return false;
  width = it->second.width;
  height = it->second.height;
  return true;
}

void RenderTextures::Resize(int id, int width, int height) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  width = ClampSide(width);
  height = ClampSide(height);
  if (it->second.width == width && it->second.height == height) return;
  it->second = {width, height, ++generation_};
}

std::uint64_t RenderTextures::Generation(int id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? 0 : it->second.generation;
}

// With no world there are no textures: Create hands out nothing (0).
int RenderTexture::Create(int width, int height) {
  World* w = World::Current();
  return w ? Of(*w).Create(width, height) : 0;
}
void RenderTexture::Release(int id) {
  if (World* w = World::Current()) Of(*w).Release(id);
}
bool RenderTexture::Exists(int id) {
  World* w = World::Current();
  return w && Of(*w).Exists(id);
}
bool RenderTexture::Size(int id, int& width, int& height) {
  World* w = World::Current();
  return w && Of(*w).Size(id, width, height);
}
void RenderTexture::Resize(int id, int width, int height) {
  if (World* w = World::Current()) Of(*w).Resize(id, width, height);
}
std::uint64_t RenderTexture::Generation(int id) {
  World* w = World::Current();
  return w ? Of(*w).Generation(id) : 0;
}

}  // namespace sky
