#include "game/world/win_controller.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "game/ads/cas_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_input_manager.h"
#include "game/world/climb_stats.h"
#include "game/world/world_links.h"

namespace game {
namespace {
constexpr const char* kMissingReferences = "WinController: Не все ссылки установлены в инспекторе.";

// The keep-height answer is known: saves record the real height again.
void AnswerKnown() {
  if (auto* gm = GameManager::Instance()) gm->keepHeightAnswerPending = false;
}
}  // namespace

bool WinController::HasQuestion() const { return confirmationOverlay && yesButton && noButton && confirmationText; }

void WinController::Start() {
  logLine_.reserve(128);  // the entry line with a tag: made in play, never growing then
  if (!teleportLocation) sky::Log::Error("WinController: teleportLocation не назначен в Inspector.");
  if (!HasQuestion()) {
    sky::Log::Error(kMissingReferences);
    return;
  }
  if (!mainGameCanvas) {
    sky::Log::Error("WinController: mainGameCanvas не назначен в инспекторе.");
    return;
  }
  if (!winValueText) {
    sky::Log::Error("WinController: winValueText не назначен в Inspector.");
    return;
  }
  UpdateWinValueText();
  confirmationOverlay->SetActive(false);
}

void WinController::UpdateWinValueText() {
  if (winValueText) winValueText->SetText(sky::Format("{0}", winValue));
}

void WinController::OnTriggerEnter(sky::GameObject& other) {
  logLine_.assign("WinController: В триггер вошёл коллайдер с тегом ");
  logLine_ += other.tag();
  sky::Log::Info(logLine_);
  if (spent_) return;  // a single-use zone already won: as good as gone
  if (other.CompareTag("Player")) {
    sky::Log::Info("WinController: Обнаружен игрок.");
    if (!adInProgress) StartCoroutine(HandleWinInteraction(&other));
  } else if (other.CompareTag("Bot")) {
    sky::Log::Info("WinController: Обнаружен бот.");
    HandleBotInteraction(other);
  }
}

sky::Routine WinController::HandleWinInteraction(sky::Ref<sky::GameObject> playerObj) {
  adInProgress = true;
  GameManager* gm = GameManager::Instance();
  if (gm) gm->ApplyWinBonus(winValue);
  if (playerObj) TeleportPlayer(*playerObj);
  PlayWinAnimation();
  ClimbStats::Of(world()).roofWinsByPlayer++;
  if (!HasQuestion()) {
    // The win counts; with no panel to ask on, the controls stay with the player.
    sky::Log::Error(kMissingReferences);
    adInProgress = false;
    if (oneTimeWin) SpendOneTimeZone();
    co_return;
  }
  if (auto* in = PlayerInputManager::Instance()) {
    in->DisablePlayerControls();
    in->ResetJoystickAndCamera();
  }
  // Keys held on the way up are let go as the phone's stick is: the character
  // waits on the plaza while the question is open instead of walking on behind
  // it (a key pressed again still walks it, as under any overlay).
  world().System<sky::InputSystem>().ReleaseAll();
  if (gm) gm->keepHeightAnswerPending = true;
  float height = gm ? gm->MaxJumpHeight : 0.0f;
  confirmationText->SetText(sky::Format("<color=#00FF00>{0:F1}m", height / 100));
  AttachAnswers();
  confirmationOverlay->SetActive(true);
  sky::Log::Info("WinController: Отображено подтверждение сохранения высоты.");
  co_await sky::WaitUntil([this] { return !confirmationOverlay || !confirmationOverlay->activeSelf(); });
  DetachAnswers();
  adInProgress = false;
  if (oneTimeWin) SpendOneTimeZone();
}

void WinController::AttachAnswers() {
  DetachAnswers();
  if (!yesButton || !noButton) return;
  yesAttached_ = yesButton;
  noAttached_ = noButton;
  yesListener_ = yesButton->onClick.Add([this] { OnYesButtonClicked(); }, this);
  noListener_ = noButton->onClick.Add([this] { OnNoButtonClicked(); }, this);
}

void WinController::DetachAnswers() {
  if (auto* b = yesAttached_.get(); b && yesListener_) b->onClick.Remove(yesListener_);
  if (auto* b = noAttached_.get(); b && noListener_) b->onClick.Remove(noListener_);
  yesListener_ = noListener_ = 0;
  yesAttached_ = nullptr;
  noAttached_ = nullptr;
}

void WinController::GiveControlsBack() {
  if (auto* in = PlayerInputManager::Instance()) {
    in->EnablePlayerControls();
    in->ResetJoystickAndCamera();
  }
}

void WinController::OnYesButtonClicked() {
  sky::Log::Info("WinController: Пользователь нажал Yes.");
  if (confirmationOverlay) confirmationOverlay->SetActive(false);
  ClimbStats::Of(world()).keepHeightYes++;
  StartCoroutine(ShowRewardedAd());
}

sky::Routine WinController::ShowRewardedAd() {
  CASManager* cas = CASManager::Instance();
  if (!cas) {
    sky::Log::Error("WinController: CASManager не найден!");
    AnswerKnown();
    if (auto* gm = GameManager::Instance()) gm->ResetMaxJumpHeight();
    GiveControlsBack();
    co_return;
  }
  // The answers touch nothing of this zone: they stay valid if it is gone.
  co_await cas->ShowRewardedAd(
      [] {
        sky::Log::Info("WinController: Реклама успешно показана");
        sky::Log::Info("WinController: Сохраняем текущую высоту прыжка.");
        AnswerKnown();
        GiveControlsBack();
      },
      [] {
        sky::Log::Error("WinController: Ошибка показа рекламы");
        AnswerKnown();
        if (auto* gm = GameManager::Instance()) gm->ResetMaxJumpHeight();
        GiveControlsBack();
      });
}

void WinController::OnNoButtonClicked() {
  sky::Log::Info("WinController: Пользователь нажал No.");
  if (confirmationOverlay) confirmationOverlay->SetActive(false);
  ClimbStats::Of(world()).keepHeightNo++;
  AnswerKnown();
  if (auto* gm = GameManager::Instance()) gm->ResetMaxJumpHeight();
  GiveControlsBack();
}

void WinController::HandleBotInteraction(sky::GameObject& botObj) {
  auto* bot = botObj.GetComponent<BotControllerBase>();
  if (!bot) {
    sky::Log::Error("WinController: Объект с тегом 'Bot' не содержит компонента BotController.");
    return;
  }
  bot->SetMaxJumpCount(1);
  bot->SetMaxJumpHeight(2);
  bot->IncreaseWins(winValue);
  TeleportPlayer(botObj);
  ClimbStats::Of(world()).roofWinsByBots++;
  if (oneTimeWin) SpendOneTimeZone();
}

void WinController::SpendOneTimeZone() {
  if (adInProgress) {
    // The player's question is open on this zone: it goes once answered.
    spent_ = true;
    return;
  }
  spent_ = true;
  world().Destroy(&gameObject());
}

void WinController::TeleportPlayer(sky::GameObject& obj) {
  if (!teleportLocation) {
    sky::Log::Error("WinController: teleportLocation не назначен в Inspector.");
    return;
  }
  sky::Vec3 to = teleportLocation->transform().position();
  if (auto* mover = obj.GetComponent<sky::CharacterController>()) {
    mover->SetEnabled(false);
    obj.transform().SetPosition(to);
    mover->SetEnabled(true);
  } else {
    obj.transform().SetPosition(to);
  }
}

void WinController::PlayWinAnimation() {
  if (!winAnimationUITemplate) {
    sky::Log::Error("WinController: winAnimationUITemplate не назначен.");
    return;
  }
  if (!mainGameCanvas) {
    sky::Log::Error("WinController: mainGameCanvas не назначен в инспекторе.");
    return;
  }
  PlayCommonSound("WinBonus");
  world().Instantiate(*winAnimationUITemplate, mainGameCanvas.get()).PlayAnimation();
}

void WinController::OnDestroy(bool sceneUnloading) {
  DetachAnswers();
  // Gone with the question still open (not by a scene reload, which takes the
  // panel too): nobody could answer it, so close it and give the controls back.
  if (adInProgress && !sceneUnloading) {
    adInProgress = false;
    if (confirmationOverlay) confirmationOverlay->SetActive(false);
    AnswerKnown();
    GiveControlsBack();
  }
}

}  // namespace game
