/*
 * Tracks which render textures are alive, with their size and a generation number, without
 * touching the GPU. Create enters an id in the world's table and returns a handle around a shared
 * lease; when the last owner lets go, the lease's destructor takes the id out again. Lookups go
 * through the table, so a released id reads as unknown. The static RenderTexture calls forward to
 * the current world and, without one, do nothing or return an empty result.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

namespace sky {
namespace {
int ClampSide(int v) { return std::clamp(v, 1, 4096); }
}  // namespace

namespace detail {
struct RenderTextureTable {
  struct Info {
    int width, height;
    std::uint64_t generation;
  };
  std::map<int, Info> textures;
  int next = 1;
  std::uint64_t generation = 1;
};

// One texture's ownership: the last handle that lets go releases the id.
struct RenderTextureLease {
  // Weak, so a handle that outlives its world doesn't keep the table alive; the destructor then
  // finds nothing to lock and skips the erase.
  std::weak_ptr<RenderTextureTable> table;
  int id = 0;
  RenderTextureLease(std::weak_ptr<RenderTextureTable> t, int i) : table(std::move(t)), id(i) {}
  // A copy's destructor would erase the id while the original still owns it.
  RenderTextureLease(const RenderTextureLease&) = delete;
  RenderTextureLease& operator=(const RenderTextureLease&) = delete;
  ~RenderTextureLease() {
    if (auto t = table.lock()) t->textures.erase(id);
  }
};
}  // namespace detail

int RenderTextureHandle::id() const { return lease_ ? lease_->id : 0; }

TextureRef RenderTextureHandle::ref() const {
  if (!lease_) return {};
  return TextureRef(static_cast<std::uint32_t>(lease_->id), lease_, lease_->table);
}

RenderTextures::RenderTextures(World&) : table_(std::make_shared<detail::RenderTextureTable>()) {}
RenderTextures::~RenderTextures() = default;

RenderTextureHandle RenderTextures::Create(int width, int height) {
  int id = table_->next++;
  // The generation counter is shared by the table's textures and raised first, so real generations
  // start at 2 and 0 is left to mean unknown.
  table_->textures[id] = {ClampSide(width), ClampSide(height), ++table_->generation};
  return RenderTextureHandle(std::make_shared<const detail::RenderTextureLease>(table_, id));
}

bool RenderTextures::Exists(int id) const { return table_->textures.count(id) != 0; }

std::size_t RenderTextures::count() const { return table_->textures.size(); }

bool RenderTextures::Holds(const RenderTextureHandle& texture) const {
  const detail::RenderTextureLease* lease = texture.lease();
  // Neither pointer ordered before the other means that both share one control block, so the same
  // table. This needs no lock and works for an expired pointer too.
  return lease && !lease->table.owner_before(table_) && !table_.owner_before(lease->table);
}

bool RenderTextures::Holds(const TextureRef& texture) const { return texture && texture.From(table_); }

bool RenderTextures::Size(const RenderTextureHandle& texture, int& width, int& height) const {
  // Ids count from 1 in each world, so the owner is checked before the bare id is looked up.
  return Holds(texture) && Size(texture.id(), width, height);
}

bool RenderTextures::Size(int id, int& width, int& height) const {
  auto it = table_->textures.find(id);
  if (it == table_->textures.end()) return false;
  width = it->second.width;
  height = it->second.height;
  return true;
}

void RenderTextures::Resize(int id, int width, int height) {
  auto it = table_->textures.find(id);
  if (it == table_->textures.end()) return;
  width = ClampSide(width);
  height = ClampSide(height);
  // Compared after clamping: asking for 5000 when the side is already 4096 changes nothing and
  // spares a rebuild.
  if (it->second.width == width && it->second.height == height) return;
  it->second = {width, height, ++table_->generation};
}

std::uint64_t RenderTextures::Generation(int id) const {
  auto it = table_->textures.find(id);
  return it == table_->textures.end() ? 0 : it->second.generation;
}

// With no world there are no textures: Create hands out none.
RenderTextureHandle RenderTexture::Create(int width, int height) {
  World* w = World::Current();
  return w ? Of(*w).Create(width, height) : RenderTextureHandle();
}
bool RenderTexture::Exists(int id) {
  World* w = World::Current();
  return w && Of(*w).Exists(id);
}
bool RenderTexture::Size(int id, int& width, int& height) {
  World* w = World::Current();
  return w && Of(*w).Size(id, width, height);
}
void RenderTexture::Resize(const RenderTextureHandle& texture, int width, int height) {
  if (World* w = World::Current()) Of(*w).Resize(texture, width, height);
}
std::uint64_t RenderTexture::Generation(int id) {
  World* w = World::Current();
  return w ? Of(*w).Generation(id) : 0;
}

}  // namespace sky
