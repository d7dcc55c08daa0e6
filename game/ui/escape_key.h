#pragma once
// Escape (on a phone, its back key): closes whatever panel is on top, else
// opens the settings panel.
//
//   0. An Escape that a focused text field took (it cancelled the edit: the
//      nickname field in the outfit shop) does nothing more; the next Escape
//      goes on below.
//   1. The topmost screen canvas (by sorting order) that shows an active,
//      usable "CloseButton" (the panel kit's modal cards, the settings panel),
//      "ExitButton" (the rebirth card, the egg shops), "CancelButton"
//      (confirmations) or "NoButton" (the keep-height question, the reward
//      offers, the climbing shortcut: Escape answers NO): that button is
//      clicked, as a mouse click would.
//   2. Nothing to close: the settings panel opens when the game HUD is shown,
//      the controls are the player's and no card is open over the HUD
//      (kit::ModalCardOpen). A card with none of these buttons (the
//      character choice) is left alone.
// The same rule on both control schemes: the back key closes the card the
// player sees, as Escape does on a desktop.
#include "engine/core/world.h"

namespace game {

class UIManager;

// What Escape did this time.
enum class EscapeResult { Nothing, EndedEdit, ClosedPanel, OpenedSettings };

// Runs the rule above once (UIManager calls it when Escape goes down).
EscapeResult HandleEscape(sky::World& world, UIManager& ui);

}  // namespace game
