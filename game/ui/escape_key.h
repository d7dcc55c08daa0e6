#pragma once
// Escape on desktop: closes whatever panel is on top, else opens or closes
// the settings panel.
//
//   1. The topmost screen canvas (by sorting order) that shows an active,
//      usable "CloseButton" (the panel kit's modal cards, the settings panel),
//      "ExitButton" (the rebirth card, the egg shops) or "CancelButton"
//      (confirmations): that button is clicked, as a mouse click would.
//   2. Nothing to close: the settings panel opens when the game HUD is shown,
//      the controls are the player's and no card is open over the HUD
//      (kit::ModalCardOpen). A question that must be answered (keep height,
//      offers) has no close button, so Escape leaves it alone.
// Phones have no Escape key: their back key is not routed here.
#include "engine/core/world.h"

namespace game {

class UIManager;

// What Escape did this time.
enum class EscapeResult { Nothing, ClosedPanel, OpenedSettings };

// Runs the rule above once (UIManager calls it when Escape goes down).
EscapeResult HandleEscape(sky::World& world, UIManager& ui);

}  // namespace game
