/*
 * Keeps a portal shut until enough wins are counted, then lets it move the player to a target
 * object. Update polls the count while closed and calls OpenPortal, which may also be called from
 * outside; isOpen makes repeated calls harmless, and nothing here sets it back. Touches matter
 * only once it is open and has a destination.
 */
#include "game/world/portal_controller.h"

#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "game/core/game_manager.h"
#include "game/world/bonus_visuals.h"

namespace game {
namespace {
constexpr const char* kNoSparkle = "PortalController: BonusSparkle не назначен.";
constexpr const char* kComingSoon = "NEW LOCATION\nCOMING SOON!!!";
}  // namespace

void PortalController::SetSparkle(bool on) {
  auto* sparkle = dynamic_cast<BonusSparkle*>(sparkleScript.get());
  if (!sparkleScript) {
    sky::Log::Warning(kNoSparkle);
    return;
  }
  // Switching on needs the BonusSparkle type, while switching off goes through the base; a script
  // of another type is therefore left alone when the portal opens.
  if (on && sparkle)
    sparkle->ActivateSparkle();
  else if (!on)
    sparkleScript->DeactivateSparkle();
}

void PortalController::Start() {
  SetSparkle(false);
  if (isDestinationAvailable && !teleportLocation)
    sky::Log::Error("PortalController: Включена телепортация, но teleportLocation не назначен в Inspector.");
  UpdatePortalStatusText();
}

void PortalController::UpdatePortalStatusText() {
  if (!portalStatusText) {
    sky::Log::Error("PortalController: portalStatusText не назначен в Inspector.");
    return;
  }
  if (!GameManager::Instance()) {
    sky::Log::Error("PortalController: GameManager.Instance is null.");
    portalStatusText->SetText("The portal status is unavailable.");
    return;
  }
  if (portalStatusText->text() != kComingSoon) portalStatusText->SetText(kComingSoon);  // called every frame
}

void PortalController::Update() {
  if (isOpen) return;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // Reaching the threshold is enough: with 5 wins needed, 4 keep the portal closed and 5 open it.
  if (gm->Wins < gm->WinsToOpenPortal)
    UpdatePortalStatusText();
  else
    OpenPortal();
}

void PortalController::OpenPortal() {
  if (isOpen) return;
  isOpen = true;
  SetSparkle(true);
  UpdatePortalStatusText();
}

void PortalController::OnTriggerEnter(sky::GameObject& other) {
  if (isOpen && isDestinationAvailable && other.CompareTag("Player")) TeleportPlayer(other);
}

void PortalController::TeleportPlayer(sky::GameObject& player) {
  // Repeats the caller's test because this method is public.
  if (!isDestinationAvailable) return;
  if (!teleportLocation) {
    sky::Log::Error("PortalController: teleportLocation не назначен в Inspector.");
    return;
  }
  auto* mover = player.GetComponent<sky::CharacterController>();
  if (!mover) {
    sky::Log::Error("PortalController: у игрока нет CharacterController.");
    return;
  }
  // Both checks come before this, so an early return never leaves the player with the mover off.
  mover->SetEnabled(false);
  player.transform().SetPosition(teleportLocation->transform().position());
  mover->SetEnabled(true);
}

}  // namespace game
