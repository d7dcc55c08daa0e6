#pragma once
// What every interactive widget shares: press tints and the interactable test.
#include "engine/core/color.h"
#include "engine/core/component.h"

namespace sky {

// Press tints for a widget's target image.
struct ColorTints {
  Color normal = Color::White();
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

// True when the widget and every CanvasGroup above it allow interaction.
bool IsInteractableInHierarchy(const Component& c, bool ownFlag);

}  // namespace sky
