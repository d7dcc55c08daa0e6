#include "game/ui/escape_key.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/core/player_input_manager.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// The nearest canvas at or above `go`.
const sky::Canvas* CanvasOf(const sky::GameObject& go) {
  for (const sky::Transform* t = &go.transform(); t; t = t->parent())
    if (const auto* c = t->gameObject().GetComponent<sky::Canvas>()) return c;
  return nullptr;
}

bool ClosesAPanel(const sky::Button& b) {
  const std::string& name = b.gameObject().name();
  const bool closes =
      name == "CloseButton" || name == "ExitButton" || name == "CancelButton" || name == "NoButton";
  return closes && b.isActiveAndEnabled() &&
         b.gameObject().activeInHierarchy() && sky::IsInteractableInHierarchy(b, b.interactable);
}

}  // namespace

EscapeResult HandleEscape(sky::World& world, UIManager& ui) {
  if (sky::UiSystem::Of(world).FieldTookKey(sky::UiKey::Escape)) return EscapeResult::EndedEdit;
  sky::Button* top = nullptr;
  int topOrder = 0;
  for (sky::Button* b : world.FindObjectsOfType<sky::Button>()) {
    if (!ClosesAPanel(*b)) continue;
    const sky::Canvas* canvas = CanvasOf(b->gameObject());
    if (!canvas || canvas->renderMode != sky::Canvas::Mode::ScreenSpace) continue;
    if (!top || canvas->sortingOrder >= topOrder) {
      top = b;
      topOrder = canvas->sortingOrder;
    }
  }
  if (top) {
    top->Click();
    return EscapeResult::ClosedPanel;
  }
  const bool hudShown = ui.GameCanvas && ui.GameCanvas->activeInHierarchy();
  const PlayerInputManager* input = PlayerInputManager::Instance();
  if (!hudShown || (input && !input->controlsEnabled) || !ui.SettingCanvas || ui.SettingCanvas->activeSelf())
    return EscapeResult::Nothing;
  if (kit::ModalCardOpen(world)) return EscapeResult::Nothing;  // never under an open card
  ui.ToggleSettingsMenu();
  return EscapeResult::OpenedSettings;
}

}  // namespace game
