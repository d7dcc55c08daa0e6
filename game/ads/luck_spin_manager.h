#pragma once
// The luck wheel's panel and rules. The HUD button opens the panel (the rest
// of the HUD hides, the controls go off); the spin button asks for a
// rewarded advertisement and, once it was watched, spins the wheel; when the
// wheel stops, the sector under the pointer pays its reward through
// GameManager and a cooldown of `cooldownDuration` (300 s of game time)
// starts, counted down on the panel and on the label outside it. The panel
// may be closed during a spin; the reward is still paid when the wheel stops.
//
// What a spin costs: the sectors are validated before the advertisement is
// asked for, so a wheel that cannot spin never spends one; a refused spin
// leaves the spin button usable. A wheel with invalid sectors (none at all,
// say) offers no spin: its button is not interactable from the start.
//
// Reading the stop: the wheel stops at k × 360 − a × s for probability entry
// a, which reads back as reward entry (n − a) mod n. Reward entry 0 goes with
// probability entry 0 and entry i ≥ 1 with probability entry n − i: the two
// lists run in opposite directions around the wheel. Reward amounts: Wins and
// Jumps from `intValue`, Height from `floatValue` in game metres (500 = 5 m).
// The cooldown is not stored: after every start a spin is available.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/ads/luck_spin_controller.h"

namespace game {

enum class RewardType { Wins = 0, Jumps = 1, Height = 2 };
const char* RewardTypeName(RewardType type);

struct SectorReward {
  std::string sectorName;  // for designers
  RewardType rewardType = RewardType::Wins;
  std::int32_t intValue = 0;
  float floatValue = 0;
};

class LuckSpinManager : public sky::Component {
 public:
  sky::Ref<LuckSpinController> luckSpinController;  // set at start: the one on this object
  sky::Ref<sky::RectTransform> wheel;
  std::vector<SectorReward> sectorRewards;
  sky::Ref<sky::GameObject> spinCanvas;
  sky::Ref<sky::Button> mainMenuSpinButton;
  sky::Ref<sky::Button> luckSpinExitButton;
  sky::Ref<sky::Image> warningImage;
  sky::Ref<sky::GameObject> timerUI;
  sky::Ref<sky::Label> cooldownText;
  sky::Ref<sky::Label> externalCooldownText;
  sky::Ref<sky::Button> spinButton;
  sky::Ref<sky::GameObject> gameCanvas;
  std::vector<sky::Ref<sky::GameObject>> gameCanvasElements;
  std::map<const sky::GameObject*, bool> gameCanvasElementsActiveState;
  std::vector<sky::Ref<sky::GameObject>> elementsToKeepActive;
  float cooldownDuration = 300;  // seconds of game time
  sky::Ref<sky::GameObject> tutorialNavigation;
  bool tutorialNavigationAttemptedToActivate = false;
  std::int32_t sectorsCount = 0;
  float anglePerSector = 0;
  bool isSpinning = false;
  bool isCooldown = false;
  float cooldownTimer = 0;
  double cooldownEndTime = 0;

  void OnMainMenuSpinButtonClicked() { OpenLuckSpinUI(); }
  void OpenLuckSpinUI();
  void OnLuckSpinExitButtonClicked();
  void OnSpinButtonClicked();
  sky::Routine ShowRewardedAd();
  void StartSpin();
  void OnSpinComplete();
  void ApplyReward(std::int32_t sectorIndex);
  void StartCooldown();
  sky::Routine CooldownRoutine();
  void ShowSpinButton();
  void HideSpinButton();
  void ShowTimer();
  void HideTimer();
  void SetSpinWarningVisibility(bool isVisible);
  static std::string FormatTime(float time);

  // For the HUD and the state dump.
  bool panelOpen() const { return spinCanvas && spinCanvas->activeSelf(); }
  // The sector index the last stop read back, -1 before any.
  std::int32_t lastRewardIndex() const { return lastReward_; }
  int spinsPaid() const { return spinsPaid_; }
  bool adRequested() const { return adRequested_; }

  void Start() override;
  void Update() override;

 private:
  std::int32_t lastReward_ = -1;
  int spinsPaid_ = 0;
  bool adRequested_ = false;
};

}  // namespace game
