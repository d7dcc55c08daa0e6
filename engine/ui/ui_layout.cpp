/*
 * Brings sizes, child placement and text up to date for the canvas trees. UpdateLayout starts at
 * each active root canvas, and LayoutNode walks down from there, since a child's rectangle depends
 * on its parent's finished one. Within a node the order matters: its own size first, then its
 * geometry, its children's placement and its text, then the children, and scroll bounds last.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui_internal.h"

namespace sky {

using ui_detail::NodeParts;
using ui_detail::RectOf;
using ui_detail::Scan;

// Layout -------------------------------------------------------------------------

void UiSystem::LayoutChildren(const GameObject& go, std::vector<RectTransform*>& out) {
  out.clear();
  for (Transform* ct : go.transform().children()) {
    GameObject& c = ct->gameObject();
    if (!c.activeInHierarchy()) continue;
    RectTransform* rt = RectOf(c);
    if (!rt) continue;
    if (auto* le = c.GetComponent<LayoutElement>(); le && le->isActiveAndEnabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
}

// A layout group decides the size before a label does, and sizeDelta serves when there is neither.
// A LayoutElement then overrides each axis; its negative values count as unset.
Vec2 UiSystem::PreferredSizeOf(const GameObject& go) {
  NodeParts p = Scan(go);
  Vec2 size = p.rt ? p.rt->sizeDelta : Vec2(0);
  bool haveX = false, haveY = false;
  if (p.layout) {
    size = p.layout->PreferredSize(*this);
    haveX = haveY = true;
  } else if (p.label) {
    size = {p.label->preferredWidth(), p.label->preferredHeight()};
    haveX = haveY = true;
  }
  if (p.element) {
    if (p.element->preferredWidth >= 0) size.x = p.element->preferredWidth, haveX = true;
    if (p.element->preferredHeight >= 0) size.y = p.element->preferredHeight, haveY = true;
    // The minimum is applied last and wins: a label 80 wide with a preferred width of 120 and a
    // minimum of 150 gives 150.
    if (p.element->minWidth >= 0) size.x = std::max(size.x, p.element->minWidth);
    if (p.element->minHeight >= 0) size.y = std::max(size.y, p.element->minHeight);
  }
  (void)haveX;
  (void)haveY;
  return size;
}

// Layout -------------------------------------------------------------------------

void UiSystem::UpdateLayout() {
  // Layout can call back into game code (scroll listeners), which may add or hide canvases.
  std::vector<Ref<Canvas>> canvases(canvases_.begin(), canvases_.end());
  for (Ref<Canvas>& ref : canvases) {
    Canvas* c = ref.get();
    // Callbacks from a canvas laid out earlier in this loop may have destroyed or disabled this
    // one.
    if (!c || !c->isActiveAndEnabled()) continue;
    GameObject& go = c->gameObject();
    // Only root canvases start a walk; nested ones are part of their parent's.
    bool nested = false;
    for (Transform* t = go.transform().parent(); t && !nested; t = t->parent())
      if (auto* pc = t->gameObject().GetComponent<Canvas>(); pc && pc->isActiveAndEnabled()) nested = true;
    if (nested) continue;
    Geom root = RootGeom(*c);
    NodeParts p = Scan(go);
    // The root is handled here, not in LayoutNode, because its rectangle comes from RootGeom and
    // not from anchors. The group arranges the children before the walk reads their rectangles.
    if (p.layout) p.layout->Arrange(*this, root.local);
    for (Transform* ct : go.transform().children()) LayoutNode(ct->gameObject(), root, 1);
    if (p.label) p.label->LayoutFor(root.local.width, root.local.height);
  }
  layoutFrame_ = world_.time().frameCount;
}

void UiSystem::LayoutNode(GameObject& go, const Geom& parent, int depth) {
  // The canvas's children start at depth 1, so nodes more than 64 levels below it are left as they
  // are.
  if (!go.activeInHierarchy() || depth > 64) return;
  NodeParts p = Scan(go);
  // The fitter has to write sizeDelta before ChildGeom reads it, or the node would be laid out
  // with its old size.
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
  // Runs after the children, when fitters inside the content have set its size for this pass.
  if (p.scroll) p.scroll->KeepInBounds();
}

}  // namespace sky
