#include "engine/render/screen.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/render/render_texture.h"

namespace sky {
namespace {
int gWidth = 1280, gHeight = 720;

struct TextureInfo {
  int width, height;
  std::uint64_t generation;
};
std::mutex gTexMutex;
std::map<int, TextureInfo> gTextures;
int gNextTexture = 1;
std::uint64_t gGeneration = 1;
int ClampSide(int v) { return std::clamp(v, 1, 4096); }
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
void Screen::SetSize(int width, int height) {
  if (width > 0 && height > 0) {
    gWidth = width;
    gHeight = height;
  }
}

int RenderTexture::Create(int width, int height) {
  std::lock_guard lock(gTexMutex);
  int id = gNextTexture++;
  gTextures[id] = {ClampSide(width), ClampSide(height), ++gGeneration};
  return id;
}

void RenderTexture::Release(int id) {
  std::lock_guard lock(gTexMutex);
  gTextures.erase(id);
}

bool RenderTexture::Exists(int id) {
  std::lock_guard lock(gTexMutex);
  return gTextures.count(id) != 0;
}

bool RenderTexture::Size(int id, int& width, int& height) {
  std::lock_guard lock(gTexMutex);
  auto it = gTextures.find(id);
  if (it == gTextures.end()) return false;
  width = it->second.width;
  height = it->second.height;
  return true;
}

void RenderTexture::Resize(int id, int width, int height) {
  std::lock_guard lock(gTexMutex);
  auto it = gTextures.find(id);
  if (it == gTextures.end()) return;
  width = ClampSide(width);
  height = ClampSide(height);
  if (it->second.width == width && it->second.height == height) return;
  it->second = {width, height, ++gGeneration};
}

std::uint64_t RenderTexture::Generation(int id) {
  std::lock_guard lock(gTexMutex);
  auto it = gTextures.find(id);
  return it == gTextures.end() ? 0 : it->second.generation;
}

}  // namespace sky
