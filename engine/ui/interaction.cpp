/*
 * Climbs from the widget's own object to the root; a CanvasGroup that is not interactable refuses,
 * and ignoreParentGroups ends the climb early.
 */
#include "engine/ui/interaction.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace sky {

bool IsInteractableInHierarchy(const Component& c, bool ownFlag) {
  if (!ownFlag) return false;
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().GetComponent<CanvasGroup>()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

}  // namespace sky
