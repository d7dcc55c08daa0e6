/*
 * Runs the character choice from the moment its object is activated until it destroys itself.
 * Start takes away the banner, HUD and controls and wires both buttons to ApplyCharacter. That
 * method copies the chosen model's outfit to the player, gives everything back, saves, and removes
 * the screen and then the object. OnDestroy restores the HUD and controls as well, which covers
 * removal without a choice.
 */
#include "game/shop/start_shop_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/ads/cas_manager.h"
#include "game/core/player_input_manager.h"
#include "game/save/game_auto_save.h"
#include "game/save/game_save_manager.h"

namespace game {

void StartShopManager::Start() {
  if (auto* ads = CASManager::Instance()) ads->HideStickyBanner();
  if (gameCanvas) gameCanvas->SetActive(false);
  if (auto* input = PlayerInputManager::Instance()) input->DisablePlayerControls();
  StartCoroutine(DelayedHideGameCanvas());
  if (applyManButton) applyManButton->onClick.Add([this] { ApplyCharacter(boyModelPartsParent.get()); }, this);
  if (applyGirlButton) applyGirlButton->onClick.Add([this] { ApplyCharacter(girlModelPartsParent.get()); }, this);
  if (auto* analytics = Link<IAnalyticsManager>::Get()) analytics->LogGameReady(static_cast<float>(sky::Time::time()));
}

// Hides the HUD again a second after Start, in case it was switched on in between.
sky::Routine StartShopManager::DelayedHideGameCanvas() {
  co_await sky::WaitForSeconds(1);
  if (gameCanvas) gameCanvas->SetActive(false);
}

sky::Routine StartShopManager::DelayedDestroy() {
  // ApplyCharacter is still running when this routine starts, so the object has to outlive the
  // current frame's work.
  co_await sky::WaitForEndOfFrame();
  world().Destroy(&gameObject());
}

OutfitConfig StartShopManager::CollectOutfit(sky::GameObject* partsParent) const {
  if (!partsParent) {
    sky::Log::Error("StartShopManager: partsParent не назначен!");
    return {};
  }
  // The qualifier is needed: inside the class the plain name finds this member, not the free
  // function.
  return game::CollectOutfit(*partsParent);
}

void StartShopManager::ApplyOutfit(const OutfitConfig& outfitConfig) {
  if (!playerPartsParent) {
    sky::Log::Error("StartShopManager: playerPartsParent не назначен!");
    return;
  }
  game::ApplyOutfit(outfitConfig, *playerPartsParent);
}

void StartShopManager::ApplyCharacter(sky::GameObject* modelPartsParent) {
  chosen_ = true;
  // The look is applied before the save below, so the first file already holds the chosen outfit.
  ApplyOutfit(CollectOutfit(modelPartsParent));
  if (gameCanvas) gameCanvas->SetActive(true);
  if (auto* input = PlayerInputManager::Instance()) {
    input->EnablePlayerControls();
    input->ResetJoystickAndCamera();
  }
  if (auto* autoSave = GameAutoSave::Instance()) autoSave->EnableAutoSave();
  if (auto* save = GameSaveManager::Instance()) {
    // On disk before the game goes on: from now on the next launch loads it.
    if (save->SaveGame(false)) save->FlushWrites();
  }
  if (auto* ads = CASManager::Instance()) ads->ShowStickyBanner();
  if (startShopUI) {
    sky::Log::Info("Удаляем Start Shop UI");
    world().Destroy(startShopUI.get());
  }
  StartCoroutine(DelayedDestroy());
}

void StartShopManager::OnDestroy(bool sceneUnloading) {
  // When the whole scene goes, the HUD and controls are left alone.
  if (sceneUnloading) return;
  if (auto* input = PlayerInputManager::Instance()) input->EnablePlayerControls();
  if (gameCanvas) gameCanvas->SetActive(true);
}

}  // namespace game
