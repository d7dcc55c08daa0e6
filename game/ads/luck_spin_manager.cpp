/*
 * Carries a spin through four steps that different callers drive: the press asks for the
 * advertisement, its success callback starts the turn, Update notices that the wheel's tween has
 * ended, and the stop pays the reward and starts the cooldown coroutine. The flags adRequested_,
 * isSpinning and isCooldown each cover one stretch of that path, and the spin button's handler
 * refuses a press while one of them is set. Start has to run first, since it fetches the
 * controller and the sector angle that the later steps read. Opening and closing the panel is
 * separate from this path and only swaps it with the HUD.
 */
#include "game/ads/luck_spin_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "game/ads/cas_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_input_manager.h"

namespace game {

const char* RewardTypeName(RewardType type) {
  switch (type) {
    case RewardType::Wins: return "Wins";
    case RewardType::Jumps: return "Jumps";
    case RewardType::Height: return "Height";
  }
  return "Wins";
}

// Rounds up, so a countdown reads 00:01 until it has really run out: 0.2 gives "00:01" and 300
// gives "05:00". Hours appear only from 3600 on: 3725 splits into 1, 2 and 5 and gives "01:02:05".
std::string LuckSpinManager::FormatTime(float time) {
  const long t = static_cast<long>(std::ceil(time));
  const long minutes = (t % 3600) / 60, seconds = t % 60;
  if (t < 3600) return sky::Format("{0:D2}:{1:D2}", minutes, seconds);
  return sky::Format("{0:D2}:{1:D2}:{2:D2}", t / 3600, minutes, seconds);
}

void LuckSpinManager::Start() {
  luckSpinController = GetComponent<LuckSpinController>();
  if (!luckSpinController) {
    sky::Log::Error("LuckSpinController не найден на этом объекте.");
    return;
  }
  sectorsCount = static_cast<std::int32_t>(sectorRewards.size());
  // Eight rewards give 45 degrees each. With none the angle stays 0, for which SectorUnderPointer
  // answers -1 and ApplyReward pays nothing.
  anglePerSector = sectorsCount > 0 ? 360.0f / static_cast<float>(sectorsCount) : 0.0f;

  if (mainMenuSpinButton)
    mainMenuSpinButton->onClick.Add([this] { OnMainMenuSpinButtonClicked(); }, this);
  else
    sky::Log::Error("SpinButton в главном меню не назначен.");
  if (luckSpinExitButton)
    luckSpinExitButton->onClick.Add([this] { OnLuckSpinExitButtonClicked(); }, this);
  else
    sky::Log::Error("ExitButton в LuckSpin не назначен.");
  if (spinButton)
    spinButton->onClick.Add([this] { OnSpinButtonClicked(); }, this);
  else
    sky::Log::Error("SpinButton в LuckSpin не назначен.");

  // Only the direct children present at this moment are collected; a child added to the canvas
  // later is not picked up here, so opening the panel would leave it showing.
  if (gameCanvas)
    for (sky::Transform* child : gameCanvas->transform().children()) gameCanvasElements.emplace_back(&child->gameObject());

  if (spinCanvas) {
    spinCanvas->SetActive(false);
    sky::Log::Info("Spin Canvas скрыт при инициализации");
  } else {
    sky::Log::Error("spinCanvas не назначен в инспекторе");
  }
  if (timerUI) timerUI->SetActive(false);
  if (cooldownText) cooldownText->gameObject().SetActive(false);
  if (externalCooldownText) externalCooldownText->gameObject().SetActive(false);
  // A wheel that can never spin offers no spin (its own start-up said why).
  const bool canSpin = luckSpinController->SectorsValid();
  // StartSpin and ShowSpinButton also write `interactable`; with invalid sectors neither is
  // reached from a press, because the button's handler validates first.
  if (spinButton && !canSpin) spinButton->interactable = false;
  SetSpinWarningVisibility(!isCooldown && canSpin);
}

void LuckSpinManager::OpenLuckSpinUI() {
  sky::Log::Info("Попытка открыть LuckSpin UI");
  if (!spinCanvas) {
    sky::Log::Error("Spin Canvas не назначен в инспекторе");
    return;
  }
  sky::Log::Info("Активируем Spin Canvas");
  spinCanvas->SetActive(true);
  if (auto* in = PlayerInputManager::Instance()) {
    in->DisablePlayerControls();
    in->ResetJoystickAndCamera();
  }
  if (!gameCanvas) return;
  // The snapshot belongs to one opening: it is emptied and taken again, so closing puts back what
  // the HUD showed just before this call and nothing older.
  gameCanvasElementsActiveState.clear();
  for (const auto& element : gameCanvasElements) {
    if (!element) continue;
    // The element's own flag has to be recorded before it is switched off below, or closing would
    // restore everything as hidden. Kept elements are recorded too, so they also return to their
    // state at opening.
    gameCanvasElementsActiveState[element.get()] = element->activeSelf();
    const bool keep = std::any_of(elementsToKeepActive.begin(), elementsToKeepActive.end(),
                                  [&](const auto& k) { return k.get() == element.get(); });
    if (!keep) element->SetActive(false);
  }
}

void LuckSpinManager::OnLuckSpinExitButtonClicked() {
  sky::Log::Info("Закрытие LuckSpin UI");
  if (auto* in = PlayerInputManager::Instance()) {
    in->EnablePlayerControls();
    in->ResetJoystickAndCamera();
  }
  if (spinCanvas) {
    spinCanvas->SetActive(false);
    sky::Log::Info("Spin Canvas деактивирован");
  } else {
    sky::Log::Error("Spin Canvas не назначен в инспекторе");
  }
  if (gameCanvas) {
    for (const auto& element : gameCanvasElements) {
      if (!element) continue;
      // An element without a recorded state, as when the panel is closed without having been
      // opened, is left as it is.
      auto it = gameCanvasElementsActiveState.find(element.get());
      if (it != gameCanvasElementsActiveState.end()) element->SetActive(it->second);
    }
    sky::Log::Info("Состояние GameCanvas восстановлено");
  }
  if (tutorialNavigationAttemptedToActivate && tutorialNavigation) {
    tutorialNavigation->SetActive(true);
    // Cleared once honoured, so the next close does not activate the navigation again unless the
    // flag has been raised anew.
    tutorialNavigationAttemptedToActivate = false;
  }
}

void LuckSpinManager::OnSpinButtonClicked() {
  if (isCooldown) {
    sky::Log::Info("Кручение недоступно: активен кулдаун.");
    return;
  }
  if (!luckSpinController) return;
  // The first flag covers the time the advertisement is up, the second the turn itself; without
  // them a second press would ask for another advertisement before the first spin had paid.
  if (adRequested_ || isSpinning) return;
  // Checked before the advertisement is asked for: a wheel that would refuse
  // to turn must not spend one.
  if (!luckSpinController->ValidateSectors()) {
    sky::Log::Error("Невозможно начать кручение из-за некорректных данных секторов.");
    return;
  }
  StartCoroutine(ShowRewardedAd());
}

sky::Routine LuckSpinManager::ShowRewardedAd() {
  CASManager* cas = CASManager::Instance();
  if (!cas) {
    sky::Log::Error("LuckSpinManager: Ошибка показа рекламы");
    co_return;
  }
  adRequested_ = true;
  // The spin starts from the success callback, not after the await, so only a successful show
  // turns the wheel. Both callbacks lower the flag, and the line after the await lowers it again
  // for an ending that calls neither.
  co_await cas->ShowRewardedAd(
      [this] {
        adRequested_ = false;
        sky::Log::Info("LuckSpinManager: Реклама успешно показана");
        StartSpin();
      },
      [this] {
        adRequested_ = false;
        sky::Log::Error("LuckSpinManager: Ошибка показа рекламы");
      });
  adRequested_ = false;
}

// Once the controller accepts, the button stays uninteractable until ShowSpinButton turns it back
// on after the cooldown. That also covers the moment before Update first sees the tween and raises
// isSpinning.
void LuckSpinManager::StartSpin() {
  if (!luckSpinController) return;
  // A refused spin leaves the button usable.
  if (luckSpinController->Spin() && spinButton) spinButton->interactable = false;
}

// Detects the end of a spin as an edge: a running tween raises isSpinning, and the first update
// without one lowers it and completes the spin once. `wheel` therefore has to be the transform the
// controller turns, and any other tween on it would count as a spin too.
void LuckSpinManager::Update() {
  if (!wheel) return;
  if (sky::Tweens::IsTweening(*wheel)) {
    isSpinning = true;
  } else if (isSpinning) {
    isSpinning = false;
    OnSpinComplete();
  }
}

// Reads the reward from the angle the wheel stands at, not from the controller's drawn index. With
// eight sectors, entry 3 and 6 turns the wheel stops at 2160 − 135 = 2025 degrees; that is 225
// within a turn, plus half a sector 247.5, divided by 45 and floored 5, which is 8 − 3.
void LuckSpinManager::OnSpinComplete() {
  const float z = wheel ? wheel->localRotationZ : 0.0f;
  const std::int32_t index = SectorUnderPointer(z, anglePerSector);
  lastReward_ = index;
  ApplyReward(index);
  HideSpinButton();
  StartCooldown();
}

void LuckSpinManager::ApplyReward(std::int32_t sectorIndex) {
  if (sectorIndex < 0 || sectorIndex >= static_cast<std::int32_t>(sectorRewards.size())) return;
  const SectorReward& r = sectorRewards[static_cast<std::size_t>(sectorIndex)];
  // Counts each stop that maps to a reward entry, even when there is no GameManager to receive the
  // bonus.
  ++spinsPaid_;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  switch (r.rewardType) {
    case RewardType::Wins: gm->ApplyWinBonus(r.intValue); break;
    case RewardType::Jumps: gm->ApplyJumpBonus(r.intValue); break;
    case RewardType::Height: gm->ApplyHeightBonus(r.floatValue); break;
  }
}

void LuckSpinManager::StartCooldown() {
  // Raised before anything is shown, so from here on a press is refused until the coroutine lowers
  // it.
  isCooldown = true;
  cooldownEndTime = sky::Time::time() + cooldownDuration;
  ShowTimer();
  const std::string text = FormatTime(cooldownDuration);
  if (cooldownText) {
    cooldownText->gameObject().SetActive(true);
    cooldownText->SetText(text);
  }
  if (externalCooldownText) {
    externalCooldownText->gameObject().SetActive(true);
    externalCooldownText->SetText(text);
  }
  HideSpinButton();
  SetSpinWarningVisibility(false);
  StartCoroutine(CooldownRoutine());
}

// Measures against a fixed end time instead of summing frame steps, so uneven frames do not make
// it drift. A duration of zero or less skips the loop and goes straight to the clean-up below.
sky::Routine LuckSpinManager::CooldownRoutine() {
  sky::Log::Info("LuckSpinManager: Кулдаун запущен");
  const double end = sky::Time::time() + cooldownDuration;
  while (sky::Time::time() < end) {
    // Holds the seconds left for readers such as the state dump, and is set to 0 when the loop
    // ends.
    cooldownTimer = static_cast<float>(end - sky::Time::time());
    const std::string text = FormatTime(cooldownTimer);
    if (cooldownText) cooldownText->SetText(text);
    if (externalCooldownText) {
      externalCooldownText->gameObject().SetActive(true);
      externalCooldownText->SetText(text);
    }
    sky::Log::Info(sky::Format("Кулдаун активен. Осталось времени: {0}", cooldownTimer));
    co_await sky::NextFrame{};
  }
  sky::Log::Info("LuckSpinManager: Кулдаун завершён");
  isCooldown = false;
  cooldownTimer = 0;
  ShowSpinButton();
  HideTimer();
  if (cooldownText) cooldownText->gameObject().SetActive(false);
  if (externalCooldownText) externalCooldownText->gameObject().SetActive(false);
  sky::Log::Info("Пытаемся показать Warning после завершения кулдауна");
  // Needed besides the call inside ShowSpinButton, which returns before showing the warning when
  // there is no spin button.
  SetSpinWarningVisibility(true);
}

void LuckSpinManager::ShowSpinButton() {
  sky::Log::Info("ShowSpinButton вызван");
  if (!spinButton) {
    sky::Log::Error("spinButton не назначен.");
    return;
  }
  sky::Log::Info("Показываем кнопку спина");
  spinButton->gameObject().SetActive(true);
  spinButton->interactable = true;
  sky::Log::Info("Пытаемся показать Warning в ShowSpinButton");
  SetSpinWarningVisibility(true);
}

void LuckSpinManager::HideSpinButton() {
  if (!spinButton) {
    sky::Log::Error("spinButton не назначен.");
    return;
  }
  spinButton->gameObject().SetActive(false);
  SetSpinWarningVisibility(false);
}

void LuckSpinManager::ShowTimer() {
  if (timerUI)
    timerUI->SetActive(true);
  else
    sky::Log::Error("timerUI не назначен.");
}

void LuckSpinManager::HideTimer() {
  if (timerUI) timerUI->SetActive(false);
  if (externalCooldownText) externalCooldownText->gameObject().SetActive(false);
}

void LuckSpinManager::SetSpinWarningVisibility(bool isVisible) {
  if (warningImage) warningImage->gameObject().SetActive(isVisible);
}

}  // namespace game
