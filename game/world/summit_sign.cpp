/*
 * Polls the trophy reference each frame and picks the message from it, so nothing has to tell the
 * sign about a win.
 */
#include "game/world/summit_sign.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

void SignController::Start() {
  if (!signText)
    sky::Log::Error("SignController: signText не назначен в инспекторе.");
  else if (!winCupIcon)
    sky::Log::Error("SignController: winCupIcon не назначен в инспекторе.");
  else
    UpdateSignText();
}

void SignController::Update() {
  if (signText) UpdateSignText();
}

void SignController::UpdateSignText() {
  // Without a label the decoration stays too, even once the trophy is gone.
  if (!signText) return;
  // Called every frame: the text is copied in only when it changes.
  const std::string& text = winCupIcon ? winAwaitMessage : skyscraperConqueredMessage;
  if (signText->text() != text) signText->SetText(text);
  if (winCupIcon) return;
  if (animatedObject && !isAnimatedObjectDeleted) {
    world().Destroy(animatedObject.get());
    // This flag keeps later frames from asking for the destruction again.
    isAnimatedObjectDeleted = true;
    sky::Log::Info("SignController: Анимированный объект удалён со сцены.");
  }
}

}  // namespace game
