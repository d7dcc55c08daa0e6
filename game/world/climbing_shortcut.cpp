/*
 * Runs a trigger zone's question and the advertisement that follows it. Entering starts a routine
 * that opens the panel and waits for it to close; the buttons' handlers close it, which ends that
 * routine, and start a second one for the advertisement. The callbacks of that second routine
 * restore the HUD and controls and may teleport the player. `adInProgress` and the stored routine
 * handle mark the time in which leaving the zone can still cancel.
 */
#include "game/world/climbing_shortcut.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "game/ads/cas_manager.h"
#include "game/core/player_input_manager.h"

namespace game {
namespace {
constexpr const char* kNoPoint = "ClimbingBonusController: climbingTeleportLocation is not assigned in the Inspector.";
constexpr const char* kQuestion = "Do you want to climb the skyscraper by watching an ad?";
}  // namespace

// A missing teleport point is only logged, and TeleportPlayer tests it again. Missing panel parts
// leave `ready_` false, so the zone never opens a question it couldn't finish. `mainGameCanvas`
// isn't required.
void ClimbingBonusController::Start() {
  if (!climbingTeleportLocation) sky::Log::Error(kNoPoint);
  if (!adOverlay || !confirmationOverlay || !yesButton || !noButton || !confirmationText) {
    sky::Log::Error("ClimbingBonusController: Not all references are set in the Inspector.");
    return;
  }
  adOverlay->SetActive(false);
  confirmationOverlay->SetActive(false);
  ready_ = true;
}

// While a question is open, further entries are ignored, so a second routine can't attach the
// answers again.
void ClimbingBonusController::OnTriggerEnter(sky::GameObject& other) {
  if (!other.CompareTag("Player") || adInProgress) return;
  if (!ready_) return;  // the panel is incomplete (logged at start-up)
  currentInteractionRoutine = StartCoroutine(HandleBonusInteraction(&other));
}

sky::Routine ClimbingBonusController::HandleBonusInteraction(sky::Ref<sky::GameObject>) {
  adInProgress = true;
  ShowHud(false);
  confirmationText->SetText(kQuestion);
  AttachAnswers();
  confirmationOverlay->SetActive(true);
  // Waits for the panel to close, not for a particular answer, and also ends if the panel object
  // is gone. The HUD stays hidden afterwards; the advertisement's outcome brings it back.
  co_await sky::WaitUntil([this] { return !confirmationOverlay || !confirmationOverlay->activeSelf(); });
  DetachAnswers();
  currentInteractionRoutine = {};
  adInProgress = false;
}

// Acts only while the question routine is waiting; once an answer is given, leaving no longer
// cancels anything. Stopping the routine skips its last lines, so the same clean-up is done here.
void ClimbingBonusController::OnTriggerExit(sky::GameObject& other) {
  if (!other.CompareTag("Player") || !adInProgress || !currentInteractionRoutine) return;
  StopCoroutine(currentInteractionRoutine);
  currentInteractionRoutine = {};
  adInProgress = false;
  DetachAnswers();
  if (confirmationOverlay && confirmationOverlay->activeSelf()) confirmationOverlay->SetActive(false);
  if (adOverlay && adOverlay->activeSelf()) adOverlay->SetActive(false);
  ShowHud(true);
}

// Old listeners are removed first, so one click can't run a handler twice. The buttons used are
// remembered, so removal reaches the right ones even if the public fields change meanwhile.
void ClimbingBonusController::AttachAnswers() {
  DetachAnswers();
  yesAttached_ = yesButton;
  noAttached_ = noButton;
  yesListener_ = yesButton->onClick.Add([this] { OnYesButtonClicked(); }, this);
  noListener_ = noButton->onClick.Add([this] { OnNoButtonClicked(); }, this);
}

// Can be called repeatedly: cleared ids and buttons that no longer exist are skipped.
void ClimbingBonusController::DetachAnswers() {
  if (auto* b = yesAttached_.get(); b && yesListener_) b->onClick.Remove(yesListener_);
  if (auto* b = noAttached_.get(); b && noListener_) b->onClick.Remove(noListener_);
  yesListener_ = noListener_ = 0;
  yesAttached_ = nullptr;
  noAttached_ = nullptr;
}

void ClimbingBonusController::ShowHud(bool shown) {
  if (mainGameCanvas) mainGameCanvas->SetActive(shown);
}

void ClimbingBonusController::GiveControlsBack() {
  if (auto* in = PlayerInputManager::Instance()) {
    in->EnablePlayerControls();
    in->ResetJoystickAndCamera();
  }
}

void ClimbingBonusController::OnYesButtonClicked() {
  if (auto* a = Link<IClimbingAnalytics>::Get()) a->LogClimbingReward(true, gameObject().name());
  // Closing the panel is what lets HandleBonusInteraction finish; the advertisement runs in a
  // routine of its own.
  if (confirmationOverlay) confirmationOverlay->SetActive(false);
  StartCoroutine(ShowRewardedAd(true));
}

void ClimbingBonusController::OnNoButtonClicked() {
  if (auto* a = Link<IClimbingAnalytics>::Get()) a->LogClimbingReward(false, gameObject().name());
  if (confirmationOverlay) confirmationOverlay->SetActive(false);
  StartCoroutine(ShowRewardedAd(false));
}

void ClimbingBonusController::FailedAdvertisement() {
  GiveControlsBack();
  ShowHud(true);
  adInProgress = false;
}

sky::Routine ClimbingBonusController::ShowRewardedAd(bool saveClimbingHeight) {
  CASManager* cas = CASManager::Instance();
  if (!cas) {
    sky::Log::Error("ClimbingBonusController: CASManager не найден!");
    // Nothing will answer: give the screen back as a failed advertisement does.
    FailedAdvertisement();
    co_return;
  }
  // Only a "yes" leads to the teleport, but both answers restore the HUD and controls.
  // GiveControlsBack is static, so it needs nothing from a zone that the grant has just marked for
  // removal.
  co_await cas->ShowRewardedAd(
      [this, saveClimbingHeight] {
        sky::Log::Info("ClimbingBonusController: Реклама успешно показана");
        ShowHud(true);
        if (saveClimbingHeight) {
          sky::Log::Info("ClimbingBonusController: Сохраняем текущую высоту подъема");
          GrantBonusAndTeleport(world().FindWithTag("Player"), true);
        } else {
          sky::Log::Info("ClimbingBonusController: Сброс текущей высоты подъема");
        }
        GiveControlsBack();
      },
      [this] {
        sky::Log::Error("ClimbingBonusController: Ошибка показа рекламы");
        FailedAdvertisement();
      });
}

void ClimbingBonusController::GrantBonusAndTeleport(sky::GameObject* playerObj, bool) {
  // Returning here also keeps a one-time zone in place, so a climb that found no player doesn't
  // use it up.
  if (!playerObj) {
    sky::Log::Error("ClimbingBonusController: объект с тегом \"Player\" не найден; подъём отменён.");
    return;
  }
  TeleportPlayer(*playerObj);
  if (oneTimeBonus) world().Destroy(&gameObject());
}

void ClimbingBonusController::TeleportPlayer(sky::GameObject& obj) {
  if (!climbingTeleportLocation) {
    sky::Log::Error(kNoPoint);
    return;
  }
  sky::Vec3 to = climbingTeleportLocation->transform().position();
  if (auto* mover = obj.GetComponent<sky::CharacterController>()) {
    // The position is written while the mover is off, so the mover can't treat the jump as
    // movement or undo it.
    mover->SetEnabled(false);
    obj.transform().SetPosition(to);
    mover->SetEnabled(true);
  } else {
    obj.transform().SetPosition(to);
  }
}

void ClimbingBonusController::OnDestroy(bool sceneUnloading) {
  // Comes before the unload check because the buttons could outlive this zone, and their listeners
  // call into it.
  DetachAnswers();
  if (sceneUnloading) return;
  if (confirmationOverlay && confirmationOverlay->activeSelf()) {
    // Nobody could answer a question of a zone that is gone.
    confirmationOverlay->SetActive(false);
    ShowHud(true);
  }
  adInProgress = false;
}

}  // namespace game
