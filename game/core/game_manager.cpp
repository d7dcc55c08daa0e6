/*
 * Holds the player's counters and pushes changes to whichever HUDs are bound. Start restores a
 * save or shows the start shop, then prepares the portal and the HUD and launches the growth
 * routine; Update polls the character for its height, take-offs and landings. Wins can open the
 * portal, while height bonuses, resets and growth all go through UpdateMaxJumpHeight. Links are
 * fetched at each use and not stored, so a partner may come or go between calls.
 */
#include "game/core/game_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/player_controller.h"

namespace game {
namespace {
constexpr const char* kNoPlayerUi = "GameManager: PlayerUIManager.Instance не найден.";
constexpr const char* kNoUi = "GameManager: UIManager.Instance не найден.";
}  // namespace

void GameManager::Awake() { ClaimInstance(*this); }

void GameManager::Start() {
  // 1. Load the save file, or offer the first-launch character choice.
  if (auto* save = Link<IGameSaveManager>::Get()) {
    // A save that cannot be loaded takes the new-game path: the start shop stays,
    // autosave stays off (so nothing overwrites the backup), and the game is not reported ready.
    if (save->HasSaveFile() && save->LoadGame()) {
      // JumpsLeft is not stored: a relaunch stands on the ground with the
      // whole run of the restored MaxJumpCount ahead (not the scene's count).
      JumpsLeft = MaxJumpCount;
      if (auto* shop = world().FindObjectOfType<StartShopBase>(true)) world().Destroy(&shop->gameObject());
      if (auto* autoSave = Link<IGameAutoSave>::Get()) autoSave->EnableAutoSave();
      if (auto* analytics = Link<IAnalyticsManager>::Get())
        analytics->LogGameReady(static_cast<float>(sky::Time::time()));
    } else {
      ShowStartShop();
    }
  }
  // 2. Without the character there is nothing to track.
  if (!playerController) {
    // Returning here also skips the portal, the HUD refresh and the growth routine; the save or
    // the start shop has been dealt with by then.
    sky::Log::Error("GameManager: PlayerController не назначен в Inspector.");
    return;
  }
  // 3. The portal starts closed.
  if (!portalController) {
    sky::Log::Error("GameManager: PortalController должен быть назначен в Inspector.");
  } else {
    portalController->gameObject().SetActive(true);
    // OpenPortal acts only while this flag is false. The win threshold is not tested here but on
    // the next AddWin or ApplyWinBonus.
    portalController->isOpen = false;
    if (portalController->sparkleScript)
      portalController->sparkleScript->DeactivateSparkle();
    else
      sky::Log::Warning("GameManager: PortalController.sparkleScript не назначен.");
  }
  // 4. A loaded game shows its counters.
  auto* ui = Link<IUIManager>::Get();
  auto* save = Link<IGameSaveManager>::Get();
  if (ui && save && save->HasSaveFile()) {
    ui->UpdateMaxJumpHeight(MaxJumpHeight);
    ui->UpdateMaxJumpCount(MaxJumpCount);
    ui->UpdateWins(Wins);
    ui->UpdateJumpSettingsTexts(MaxJumpCount, MaxJumpHeight);
  }
  // 5. The HUD above the character.
  if (auto* pui = Link<IPlayerUIManager>::Get()) {
    pui->UpdateJumpsLeft(JumpsLeft);
    pui->UpdateCurrentHeight(currentHeight_);
  } else {
    sky::Log::Error(kNoPlayerUi);
  }
  // 6. Automatic growth.
  UpdatePetMultiplier();
  autoIncreaseRoutine = StartCoroutine(AutoIncreaseMaxJumpHeight());
}

float GameManager::CurrentHeight() const {
  return playerController ? playerController->CurrentYPosition() * 100.0f : currentHeight_;
}

void GameManager::Update() {
  if (!playerController) return;
  // A CurrentYPosition of 2.5 becomes 250 game metres. The stored copy is what CurrentHeight falls
  // back on once the character is gone.
  currentHeight_ = playerController->CurrentYPosition() * 100.0f;
  if (auto* pui = Link<IPlayerUIManager>::Get()) pui->UpdateCurrentHeight(currentHeight_);
  TrackJumpSession(playerController->isGrounded);
}

void GameManager::OnDestroy(bool) {
  // The growth loop never ends by itself, so it is stopped before the instance is released.
  if (autoIncreaseRoutine) StopCoroutine(autoIncreaseRoutine);
  autoIncreaseRoutine = {};
  ReleaseInstance(*this);
}

// Compares this frame's grounded state with the last one, so only a change acts. Landing refills
// the jumps from the current MaxJumpCount: with 1 of 3 left, touching down gives 3 again. As
// previousIsGrounded starts true, a first frame on the ground refills nothing.
void GameManager::TrackJumpSession(bool grounded) {
  if (grounded && !previousIsGrounded) {
    isJumpSessionActive = false;
    UpdateJumpsLeft(MaxJumpCount);
  } else if (!grounded && previousIsGrounded) {
    StartJumpSession();
  }
  previousIsGrounded = grounded;
}

void GameManager::StartJumpSession() { isJumpSessionActive = true; }

void GameManager::AddWin() {
  Wins += 1;
  OnWinsChanged.Invoke(Wins);
  if (auto* ui = Link<IUIManager>::Get()) {
    ui->UpdateWins(Wins);
    ui->PlayWinBonusEffects();
  }
  // A win costs the height gained so far, which ApplyWinBonus leaves alone.
  ResetMaxJumpHeight();
  if (Wins >= WinsToOpenPortal) OpenPortal();
}

void GameManager::ApplyWinBonus(int additionalWins) {
  Wins += additionalWins;
  OnWinsChanged.Invoke(Wins);
  if (auto* ui = Link<IUIManager>::Get()) {
    ui->UpdateWins(Wins);
    ui->PlayWinBonusEffects();
  }
  // A bonus can step over the threshold, hence >=: with 2 wins and a threshold of 3, a bonus of 5
  // gives 7 and still opens the portal.
  if (Wins >= WinsToOpenPortal) OpenPortal();
}

// Raises the maximum first, then refills from it, even in mid-air: with 1 of 3 jumps left, a bonus
// of 2 gives 5 of 5.
void GameManager::ApplyJumpBonus(int additionalJumps, bool showEffects) {
  MaxJumpCount += additionalJumps;
  JumpsLeft = MaxJumpCount;
  if (auto* ui = Link<IUIManager>::Get()) {
    ui->UpdateMaxJumpCount(MaxJumpCount);
    ui->UpdateJumpsLeftDuringJump(JumpsLeft, MaxJumpCount);
  } else {
    sky::Log::Error(kNoUi);
  }
  if (auto* pui = Link<IPlayerUIManager>::Get())
    pui->UpdateJumpsLeft(JumpsLeft);
  else
    sky::Log::Error(kNoPlayerUi);
  if (showEffects) {
    if (auto* pui = Link<IPlayerUIManager>::Get()) pui->ShowJumpBonusMessage(additionalJumps);
    if (auto* ui = Link<IUIManager>::Get()) ui->PlayJumpBonusEffects(additionalJumps);
  }
}

// Here showEffects gates only the main HUD's effects; the message above the character appears
// either way, unlike in ApplyJumpBonus.
void GameManager::ApplyHeightBonus(float amount, bool showEffects) {
  UpdateMaxJumpHeight(MaxJumpHeight + amount);
  if (auto* pui = Link<IPlayerUIManager>::Get())
    pui->ShowHeightBonusMessage(amount);
  else
    sky::Log::Error(kNoPlayerUi);
  if (showEffects)
    if (auto* ui = Link<IUIManager>::Get()) ui->PlayHeightBonusEffects(amount);
}

void GameManager::UpdateJumpsLeft(int jumpsLeft) {
  JumpsLeft = jumpsLeft;
  if (auto* pui = Link<IPlayerUIManager>::Get())
    pui->UpdateJumpsLeft(JumpsLeft);
  else
    sky::Log::Error(kNoPlayerUi);
}

void GameManager::UpdateMaxJumpHeight(float newMaxJumpHeight) {
  MaxJumpHeight = newMaxJumpHeight;
  if (auto* ui = Link<IUIManager>::Get())
    ui->UpdateMaxJumpHeight(MaxJumpHeight);
  else
    sky::Log::Error(kNoUi);
}

void GameManager::UpdateMaxJumpCount(int newMaxJumpCount) {
  MaxJumpCount = newMaxJumpCount;
  if (auto* ui = Link<IUIManager>::Get())
    ui->UpdateMaxJumpCount(MaxJumpCount);
  else
    sky::Log::Error(kNoUi);
}

// Passes the arguments to the HUD for display only; the counters keep their values.
void GameManager::UpdateJumpSettingsTexts(int maxJumpCount, float maxJumpHeight) {
  if (auto* ui = Link<IUIManager>::Get())
    ui->UpdateJumpSettingsTexts(maxJumpCount, maxJumpHeight);
  else
    sky::Log::Error("GameManager: UIManager.Instance is null.");
}

// The counter drops to 100 at once; the animation that follows is display only and takes its
// duration from the HUD.
void GameManager::ResetMaxJumpHeight() {
  UpdateMaxJumpHeight(kResetMaxJumpHeight);
  if (auto* ui = Link<IUIManager>::Get())
    ui->AnimateResetMaxJumpHeight(kResetMaxJumpHeight, ui->resetHeightDuration());
}

void GameManager::OpenPortal() {
  if (portalController && !portalController->isOpen)
    portalController->OpenPortal();
  else
    sky::Log::Warning("GameManager: PortalController не назначен или портал уже открыт.");
}

// Adds up the multipliers of the equipped pets under the character's "Pets" child. Without a
// character, that child or an equipped pet the result is 0, which adds nothing to the growth.
void GameManager::UpdatePetMultiplier() {
  float sum = 0;
  if (playerController) {
    if (sky::Transform* pets = playerController->transform().Find("Pets")) {
      pets->gameObject().GetComponentsInChildren<PetControllerBase>(pets_, true);
      for (auto* pet : pets_)
        if (pet->petEquiped) sum += pet->petMultiplier;
      // Drops the pointers, which may not outlive the pets, but keeps the buffer's capacity.
      pets_.clear();
    }
  }
  petMultiplier = sum;
}

void GameManager::ShowStartShop() {
  if (auto* shop = world().FindObjectOfType<StartShopBase>(true))
    shop->gameObject().SetActive(true);
  else
    sky::Log::Error("GameManager: StartShopManager не найден на сцене!");
}

sky::Routine GameManager::AutoIncreaseMaxJumpHeight() {
  for (;;) {
    co_await sky::WaitForSeconds(autoIncreaseInterval);
    // Tested after the wait, so a missing character still suspends the loop on each turn instead
    // of spinning it.
    if (!playerController) continue;
    UpdatePetMultiplier();
    // The multiplier is added, not multiplied: equipped pets of 2.5 and 4 with the default 10
    // raise the maximum by 16.5.
    float increment = petMultiplier + static_cast<float>(autoMaxJumpHeightIncrement);
    UpdateMaxJumpHeight(MaxJumpHeight + increment);
    if (auto* ui = Link<IUIManager>::Get()) ui->ShowHeightIncrement(increment);
  }
}

}  // namespace game
