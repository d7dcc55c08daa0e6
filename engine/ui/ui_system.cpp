#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui_internal.h"
#include "engine/ui/ui_atlas.h"

namespace sky {

using ui_detail::AtlasCache;

UiSystem::UiSystem(World& world) : world_(world) {}
UiSystem::~UiSystem() = default;

void UiSystem::SetScreenSize(int w, int h) { screen_ = {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))}; }
void UiSystem::SetWorldCamera(const Mat4& vp) { viewProj_ = vp; }
const UiAtlas& UiSystem::atlas() const { return atlasCache().atlas(); }

ui_detail::AtlasCache& UiSystem::atlasCache() const {
  // Made on first use: a world that draws no UI never pays for its 4 MB.
  if (!atlas_) atlas_ = std::make_unique<AtlasCache>();
  return *atlas_;
}

void UiSystem::Register(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::Unregister(Canvas* c) { std::erase(canvases_, c); }

void UiSystem::OnSceneUnloaded() {
  pointers_.clear();
  focused_ = nullptr;
}

void UiSystem::OnPhase(FramePhase phase) {
  if (phase == FramePhase::AfterLateUpdate) UpdateLayout();
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
  struct Entry {
    Canvas* c;
    bool world;
    float depth;
    int order;
    std::size_t index;
  };
  std::vector<Entry> e;
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    if (!c->isActiveAndEnabled()) continue;
    bool nested = false;
    for (Transform* t = c->transform().parent(); t && !nested; t = t->parent())
      if (auto* pc = t->gameObject().GetComponent<Canvas>(); pc && pc->isActiveAndEnabled()) nested = true;
    if (nested) continue;
    bool world = c->renderMode == Canvas::Mode::WorldSpace;
    float depth = 0;
    if (world) depth = (viewProj_ * Vec4(c->transform().position(), 1)).w;
    e.push_back({c, world, depth, c->sortingOrder, static_cast<std::size_t>(c->gameObject().instanceId())});
  }
  std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
    if (a.world != b.world) return a.world;  // world canvases first (below)
    if (a.world) return a.depth > b.depth;   // far first
    if (a.order != b.order) return a.order < b.order;
    return a.index < b.index;  // equal orders: in creation order
  });
  std::vector<Canvas*> out;
  out.reserve(e.size());
  for (auto& x : e) out.push_back(x.c);
  return out;
}

}  // namespace sky
