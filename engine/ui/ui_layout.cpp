#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui_internal.h"

namespace sky {

using ui_detail::NodeParts;

// Layout -------------------------------------------------------------------------

void UiSystem::LayoutChildren(const GameObject& go, std::vector<RectTransform*>& out) const {
  out.clear();
  for (Transform* ct : go.transform().children()) {
    const GameObject& c = ct->gameObject();
    if (!c.activeInHierarchy()) continue;
    const NodeParts& p = PartsOf(c);
    if (!p.rt) continue;
    if (p.element && p.element->ignoreLayout) continue;
    out.push_back(p.rt);
  }
}

Vec2 UiSystem::PreferredSizeOf(const GameObject& go) {
  const NodeParts p = PartsOf(go);
  Vec2 size = p.rt ? p.rt->sizeDelta : Vec2(0);
  if (p.layout) {
    size = p.layout->PreferredSize(*this);
  } else if (p.label) {
    size = {p.label->preferredWidth(), p.label->preferredHeight()};
  }
  if (p.element) {
    if (p.element->preferredWidth >= 0) size.x = p.element->preferredWidth;
    if (p.element->preferredHeight >= 0) size.y = p.element->preferredHeight;
    if (p.element->minWidth >= 0) size.x = std::max(size.x, p.element->minWidth);
    if (p.element->minHeight >= 0) size.y = std::max(size.y, p.element->minHeight);
  }
  return size;
}

// What the layout of one node reads, besides its parent's rectangle. The
// Transform's own position, rotation and scale place an element on screen
// but never change a layout, except for a scroll view's content and viewport.
void UiSystem::HashNode(const GameObject& go, std::uint64_t& hash, int depth) const {
  LayoutInputHash h{hash};
  const bool active = go.activeInHierarchy() && depth <= 64;
  h.Add(static_cast<std::uint64_t>(active ? 1 : 0));
  if (!active) {
    hash = h.value;
    return;
  }
  const NodeParts& p = PartsOf(go);
  h.Add(static_cast<std::uint64_t>((p.rt ? 1u : 0u) | (p.label ? 2u : 0u) | (p.layout ? 4u : 0u) |
                                   (p.fitter ? 8u : 0u) | (p.element ? 16u : 0u) | (p.slider ? 32u : 0u) |
                                   (p.scroll ? 64u : 0u)));
  if (const RectTransform* rt = p.rt) {
    h.Add(rt->anchorMin.x, rt->anchorMin.y, rt->anchorMax.x, rt->anchorMax.y, rt->pivot.x, rt->pivot.y);
    h.Add(rt->anchoredPosition.x, rt->anchoredPosition.y, rt->sizeDelta.x, rt->sizeDelta.y, rt->localRotationZ);
  }
  if (const Label* l = p.label) {
    h.Add(l->textVersion());
    h.Add(l->fontSize, l->lineSpacing, l->fontSizeMin, l->fontSizeMax);
    h.Add(static_cast<std::uint64_t>(static_cast<unsigned>(l->alignment) << 4 | (l->richText ? 1u : 0u) |
                                     (l->wrap ? 2u : 0u) | (l->bold ? 4u : 0u) | (l->autoSize ? 8u : 0u)));
  }
  if (const LayoutElement* e = p.element) {
    h.Add(e->minWidth, e->minHeight, e->preferredWidth, e->preferredHeight, e->flexibleWidth, e->flexibleHeight);
    h.Add(static_cast<std::uint64_t>(e->ignoreLayout ? 1 : 0));
  }
  if (p.layout) p.layout->HashInputs(h);
  if (const ContentSizeFitter* f = p.fitter)
    h.Add(static_cast<std::uint64_t>(static_cast<unsigned>(f->horizontalFit) << 4 | static_cast<unsigned>(f->verticalFit)));
  if (const Slider* s = p.slider) {
    h.Add(s->value(), s->minValue, s->maxValue);
    h.Add(static_cast<std::uint64_t>(static_cast<unsigned>(s->direction) << 1 | (s->wholeNumbers ? 1u : 0u)));
    h.Add(s->fillRect.get());
    h.Add(s->handleRect.get());
  }
  if (const ScrollRect* s = p.scroll) {
    h.Add(static_cast<std::uint64_t>((s->vertical ? 1u : 0u) | (s->horizontal ? 2u : 0u)));
    const RectTransform* view = s->viewport.get() ? s->viewport.get() : p.rt;
    const RectTransform* content = s->content.get();
    for (const RectTransform* r : {content, view}) {
      h.Add(r);
      if (!r) continue;
      const Transform& t = r->transform();
      const Vec3& lp = t.localPosition();
      const Vec3& ls = t.localScale();
      const Quat& q = t.localRotation();
      h.Add(lp.x, lp.y, ls.x, ls.y, q.z, q.w);
    }
  }
  const auto& kids = go.transform().children();
  h.Add(static_cast<std::uint64_t>(kids.size()));
  hash = h.value;
  for (const Transform* ct : kids) HashNode(ct->gameObject(), hash, depth + 1);
}

std::uint64_t UiSystem::LayoutInputs(const Canvas& c) const {
  LayoutInputHash h;
  const Rect root = RootGeom(c).local;
  h.Add(root.x, root.y, root.width, root.height);
  std::uint64_t v = h.value;
  HashNode(c.gameObject(), v, 0);
  return v;
}

void UiSystem::LayoutCanvas(Canvas& c) {
  GameObject& go = c.gameObject();
  Geom root = RootGeom(c);
  const NodeParts p = PartsOf(go);
  if (p.layout) p.layout->Arrange(*this, root.local);
  for (Transform* ct : go.transform().children()) LayoutNode(ct->gameObject(), root, 1);
  if (p.label) p.label->LayoutFor(root.local.width, root.local.height);
}

void UiSystem::UpdateLayout() {
  if (inLayout_) return;  // a listener called back from inside a layout
  inLayout_ = true;
  // Layout can call back into game code (scroll listeners), which may add or hide canvases.
  std::vector<Ref<Canvas>>& canvases = layoutScratch_;
  canvases.clear();
  for (const CanvasEntry& e : canvases_) canvases.emplace_back(e.canvas);
  auto entryOf = [&](const Canvas* c) -> CanvasEntry* {
    for (CanvasEntry& e : canvases_)
      if (e.canvas == c) return &e;
    return nullptr;
  };
  for (Ref<Canvas>& ref : canvases) {
    Canvas* c = ref.get();
    if (!c || !c->isActiveAndEnabled() || IsNested(*c)) continue;
    const CanvasEntry* entry = entryOf(c);
    if (!entry) continue;
    std::uint64_t inputs = LayoutInputs(*c);
    if (entry->laidOut && inputs == entry->inputs) continue;
    // Again while a pass still moves something a pass reads (a list
    // arranged before its rows had fitted their text, say).
    int passes = 0;
    while (passes < kLayoutPasses && ref) {
      LayoutCanvas(*c);
      ++passes;
      std::uint64_t after = LayoutInputs(*c);
      bool settled = after == inputs;
      inputs = after;
      if (settled) break;
    }
    layoutPasses_ += static_cast<std::uint64_t>(passes);
    if (CanvasEntry* e = entryOf(c)) {
      e->laidOut = true;
      e->inputs = inputs;
      e->passes += static_cast<std::uint64_t>(passes);
    }
  }
  canvases.clear();
  inLayout_ = false;
}

void UiSystem::LayoutNode(GameObject& go, const Geom& parent, int depth) {
  if (!go.activeInHierarchy() || depth > 64) return;
  const NodeParts p = PartsOf(go);
  if (p.fitter && p.rt) {
    Vec2 pref = PreferredSizeOf(go);
    if (p.fitter->horizontalFit != ContentSizeFitter::Fit::Unconstrained) p.rt->sizeDelta.x = pref.x;
    if (p.fitter->verticalFit != ContentSizeFitter::Fit::Unconstrained) p.rt->sizeDelta.y = pref.y;
  }
  if (p.slider) p.slider->UpdateVisuals();
  Geom g = ChildGeom(parent, p.rt, go.transform());
  if (p.layout) p.layout->Arrange(*this, g.local);
  if (p.label) p.label->LayoutFor(g.local.width, g.local.height);
  for (Transform* ct : go.transform().children()) LayoutNode(ct->gameObject(), g, depth + 1);
  if (p.scroll) p.scroll->KeepInBounds();
}

}  // namespace sky
