#pragma once
// Shared by the UI system's routing, layout and drawing.
#include "engine/core/game_object.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace sky::ui_detail {

// The UI components of one object, found in one pass over its components.
// The UI system keeps them per object (UiSystem::PartsOf) until a UI
// component is enabled, disabled or destroyed anywhere in its world.
struct NodeParts {
  RectTransform* rt = nullptr;
  const Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  bool mask = false;
  bool drag = false;  // a ScrollRect, Slider, Joystick or InputField takes its drags
  Image* image = nullptr;
  Label* label = nullptr;
  LayoutGroup* layout = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutElement* element = nullptr;
  Slider* slider = nullptr;
  ScrollRect* scroll = nullptr;
  InputField* field = nullptr;
};

inline NodeParts Scan(const GameObject& go) {
  NodeParts p;
  for (const auto& c : go.components()) {
    auto* ub = dynamic_cast<UiBehaviour*>(c.get());
    if (!ub) continue;
    const bool on = ub->isActiveAndEnabled();
    switch (ub->uiKind()) {
      case UiBehaviour::Kind::RectTransform: p.rt = static_cast<RectTransform*>(ub); break;
      case UiBehaviour::Kind::Canvas: if (on) p.canvas = static_cast<Canvas*>(ub); break;
      case UiBehaviour::Kind::CanvasGroup: if (on) p.group = static_cast<CanvasGroup*>(ub); break;
      case UiBehaviour::Kind::RectMask: if (on) p.mask = true; break;
      case UiBehaviour::Kind::Image: if (on && !p.image) p.image = static_cast<Image*>(ub); break;
      case UiBehaviour::Kind::Label: if (on && !p.label) p.label = static_cast<Label*>(ub); break;
      case UiBehaviour::Kind::LayoutGroup: if (on) p.layout = static_cast<LayoutGroup*>(ub); break;
      case UiBehaviour::Kind::SizeFitter: if (on) p.fitter = static_cast<ContentSizeFitter*>(ub); break;
      case UiBehaviour::Kind::LayoutElement: if (on) p.element = static_cast<LayoutElement*>(ub); break;
      case UiBehaviour::Kind::Slider:
        if (on) p.slider = static_cast<Slider*>(ub), p.drag = true;
        break;
      case UiBehaviour::Kind::ScrollRect:
        if (on) p.scroll = static_cast<ScrollRect*>(ub), p.drag = true;
        break;
      case UiBehaviour::Kind::InputField:
        // The field is found by its label even while disabled (its text is still drawn).
        if (!p.field) p.field = static_cast<InputField*>(ub);
        if (on) p.drag = true;
        break;
      case UiBehaviour::Kind::Joystick:
        if (on) p.drag = true;
        break;
      default:
        break;
    }
  }
  return p;
}

// Whether an object has a component that takes pointer events: any enabled
// component other than the passive visual and layout ones. Read at each event
// (game components come and go without the UI system hearing of it).
inline bool HasHandler(const GameObject& go) {
  for (const auto& c : go.components()) {
    auto* ub = dynamic_cast<UiBehaviour*>(c.get());
    if ((!ub || !ub->passive()) && c->isActiveAndEnabled()) return true;
  }
  return false;
}

inline RectTransform* RectOf(const GameObject& go) {
  for (const auto& c : go.components())
    if (auto* ub = dynamic_cast<UiBehaviour*>(c.get()); ub && ub->uiKind() == UiBehaviour::Kind::RectTransform)
      return static_cast<RectTransform*>(ub);
  return nullptr;
}

}  // namespace sky::ui_detail
