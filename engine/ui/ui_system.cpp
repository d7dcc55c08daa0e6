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
  for (const CanvasEntry& e : canvases_)
    if (e.canvas == c) return;
  canvases_.push_back({c});
}
void UiSystem::Unregister(Canvas* c) {
  std::erase_if(canvases_, [c](const CanvasEntry& e) { return e.canvas == c; });
}

std::uint64_t UiSystem::layoutPassesOf(const Canvas& canvas) const {
  for (const CanvasEntry& e : canvases_)
    if (e.canvas == &canvas) return e.passes;
  return 0;
}

const ui_detail::NodeParts& UiSystem::PartsOf(const GameObject& go) const {
  // Entries of destroyed objects stay until the map outgrows the limit; the
  // next components change then drops every stale entry at once.
  constexpr std::size_t kPartsKept = 4096;
  if (parts_.size() > kPartsKept && partsPrunedAt_ != componentsVersion_) {
    std::erase_if(parts_, [this](const auto& kv) { return kv.second.version != componentsVersion_; });
    partsPrunedAt_ = componentsVersion_;
  }
  PartsEntry& e = parts_[&go];
  if (e.version != componentsVersion_) {
    e.parts = ui_detail::Scan(go);
    e.version = componentsVersion_;
  }
  return e.parts;
}

void UiSystem::OnSceneUnloaded() {
  pointers_.clear();
  focused_ = nullptr;
}

void UiSystem::OnPhase(FramePhase phase) {
  if (phase == FramePhase::AfterLateUpdate) UpdateLayout();
  if (phase == FramePhase::EndOfFrame) keysTaken_ = 0;
}

// Only root canvases start a walk; nested ones are part of their parent's.
bool UiSystem::IsNested(const Canvas& c) const {
  for (Transform* t = c.transform().parent(); t; t = t->parent())
    if (const Canvas* pc = PartsOf(t->gameObject()).canvas; pc && pc->isActiveAndEnabled()) return true;
  return false;
}

void UiSystem::SortedCanvases(std::vector<Canvas*>& out) const {
  auto& e = sortScratch_;
  e.clear();
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i].canvas;
    if (!c->isActiveAndEnabled() || IsNested(*c)) continue;
    bool world = c->renderMode == Canvas::Mode::WorldSpace;
    float depth = 0;
    if (world) depth = (viewProj_ * Vec4(c->transform().position(), 1)).w;
    e.push_back({c, world, depth, c->sortingOrder, i});
  }
  // A total order (ties in registration order), so no stable sort and its buffer.
  std::sort(e.begin(), e.end(), [](const SortEntry& a, const SortEntry& b) {
    if (a.world != b.world) return a.world;  // world canvases first (below)
    if (a.world) {
      if (a.depth != b.depth) return a.depth > b.depth;  // far first
    } else {
      if (a.order != b.order) return a.order < b.order;
      std::uint64_t ia = a.c->gameObject().instanceId(), ib = b.c->gameObject().instanceId();
      if (ia != ib) return ia < ib;  // equal orders: in creation order
    }
    return a.index < b.index;
  });
  out.clear();
  for (auto& x : e) out.push_back(x.c);
}

}  // namespace sky
