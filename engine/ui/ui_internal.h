#pragma once
// Shared by the UI system's routing, layout and drawing.
#include "engine/core/game_object.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace sky::ui_detail {
// The UI components of one object, found in one pass over its components.
struct NodeParts {
  RectTransform* rt = nullptr;
  const Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  bool mask = false;
  Image* image = nullptr;
  Label* label = nullptr;
  LayoutGroup* layout = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutElement* element = nullptr;
  Slider* slider = nullptr;
  ScrollRect* scroll = nullptr;
  bool handler = false;  // has a component that takes pointer events
};

inline NodeParts Scan(const GameObject& go) {
  NodeParts p;
  for (const auto& c : go.components()) {
    auto* ub = dynamic_cast<UiBehaviour*>(c.get());
    if (!ub) {
      if (c->isActiveAndEnabled()) p.handler = true;
      continue;
    }
    switch (ub->uiKind()) {
      case UiBehaviour::Kind::RectTransform: p.rt = static_cast<RectTransform*>(ub); break;
      case UiBehaviour::Kind::Canvas: if (ub->isActiveAndEnabled()) p.canvas = static_cast<Canvas*>(ub); break;
      case UiBehaviour::Kind::CanvasGroup: if (ub->isActiveAndEnabled()) p.group = static_cast<CanvasGroup*>(ub); break;
      case UiBehaviour::Kind::RectMask: if (ub->isActiveAndEnabled()) p.mask = true; break;
      case UiBehaviour::Kind::Image: if (ub->isActiveAndEnabled() && !p.image) p.image = static_cast<Image*>(ub); break;
      case UiBehaviour::Kind::Label: if (ub->isActiveAndEnabled() && !p.label) p.label = static_cast<Label*>(ub); break;
      case UiBehaviour::Kind::LayoutGroup: if (ub->isActiveAndEnabled()) p.layout = static_cast<LayoutGroup*>(ub); break;
      case UiBehaviour::Kind::SizeFitter: if (ub->isActiveAndEnabled()) p.fitter = static_cast<ContentSizeFitter*>(ub); break;
      case UiBehaviour::Kind::LayoutElement: if (ub->isActiveAndEnabled()) p.element = static_cast<LayoutElement*>(ub); break;
      case UiBehaviour::Kind::Slider:
        if (ub->isActiveAndEnabled()) p.slider = static_cast<Slider*>(ub);
        p.handler = p.handler || ub->isActiveAndEnabled();
        break;
      case UiBehaviour::Kind::ScrollRect:
        if (ub->isActiveAndEnabled()) p.scroll = static_cast<ScrollRect*>(ub);
        p.handler = p.handler || ub->isActiveAndEnabled();
        break;
      default:
        if (ub->isActiveAndEnabled()) p.handler = true;
        break;
    }
  }
  return p;
}

inline RectTransform* RectOf(const GameObject& go) {
  for (const auto& c : go.components())
    if (auto* ub = dynamic_cast<UiBehaviour*>(c.get()); ub && ub->uiKind() == UiBehaviour::Kind::RectTransform)
      return static_cast<RectTransform*>(ub);
  return nullptr;
}

}  // namespace sky::ui_detail
