#pragma once
// The rebirth station: trade every win for a larger step of the automatic
// growth of the maximum jump height, for good.
//
// A paid rebirth needs `winsForRebirth` wins (10 at first) and takes all of
// them. It adds `rebirthBonus` (50 game metres = 0.5 m at first, truncated to
// whole game metres) to GameManager.autoMaxJumpHeightIncrement, raises
// `rebirthBonus` by `rebirthBonusIncrement` (10) and the price by
// `winsIncrementStep` (5), and puts the player back at the start: 0 wins, one
// jump per run, 100 game metres of jump height, one jump left. Prices run
// 10, 15, 20, ...; with the base step of 10 the automatic step becomes 60,
// 120, 190, ... game metres after the first, second, third rebirth. After
// every rebirth the jump bonuses are topped up (JumpBonusSpawnManager).
//
// A free rebirth for a watched rewarded advertisement does the same without
// the price check (wins still go to 0, the price still rises), leaves the
// panel open, and starts the cooldown of `freeRebirthCooldown` (300 s of game
// time; 0 or less: no cooldown and no timer label). The cooldown is not
// stored: every start offers a free rebirth at once. A failed or skipped
// advertisement changes nothing.
//
// Sums saturate: a price, a growth step or a count that would pass the
// 32-bit range stays at its largest value, and a growth bonus stays finite.
// The save's hook refuses non-finite bonuses (the field keeps its value).
//
// Presence: the player entering the station's own trigger sees `infoText`
// (refreshed every frame while shown); stepping onto the pad (a child trigger
// with RebirthBonusCollider) opens `rebirthUI`, stepping off closes it.
// `openRebirthUIButton` (the HUD's) opens it from anywhere.
//
// Texts: "You need\n {0} more wins\n to get REBIRTH +{1}m/per second\n to grow
// jump height" below the price, "You can REBIRTH\n +{0}m/per second \n to grow
// jump height" from it; "+{0}m/s" for the current and next growth per step;
// the free timer as "{0:00}:{1:00}" (whole minutes, whole seconds), empty when
// a free rebirth is available. Heights on labels are game metres / 100.
//
// The stored values go through the save's ISaveRebirth hook, bound while the
// station is active.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/save/save_hooks.h"

namespace game {

class RebirthController : public sky::Component, public ISaveRebirth {
 public:
  std::int32_t winsForRebirth = 10;
  std::int32_t winsIncrementStep = 5;
  float rebirthBonus = 50;           // game metres
  float rebirthBonusIncrement = 10;  // game metres
  std::int32_t rebirthCount = 0;
  sky::Ref<sky::Label> infoText;
  sky::Ref<sky::Label> rebirthUIText;  // the panel's title; not written here
  sky::Ref<sky::Label> currentAutoIncrementText;
  sky::Ref<sky::Label> nextAutoIncrementText;
  sky::Ref<sky::Label> currentRebirthCountText;
  sky::Ref<sky::Label> nextRebirthCountText;
  sky::Ref<sky::Label> winsForRebirthText;
  sky::Ref<sky::GameObject> rebirthBonusObject;
  sky::Ref<sky::GameObject> rebirthUI;
  sky::Ref<sky::Image> rebirthReadyImage;
  sky::Ref<sky::Button> applyButton;
  sky::Ref<sky::Button> exitButton;
  sky::Ref<sky::Button> getFreeRebirthButton;  // optional
  sky::Ref<sky::Button> openRebirthUIButton;   // optional
  float freeRebirthCooldown = 300;             // seconds of game time
  sky::Ref<sky::Label> freeRebirthTimerText;   // optional
  double nextFreeRebirthTime = 0;              // game time

  void ShowRebirthUI();
  void HideRebirthUI();
  void ApplyRebirth();
  void ShowRewardedAdForRebirth();
  void ApplyFreeRebirth();
  void UpdateInfoText();
  void UpdateRebirthReadyState(std::int32_t currentWins);
  // Whether a free rebirth may be requested now.
  bool FreeRebirthAvailable() const;

  // The station's own trigger (the information text).
  void OnPlayerEnteredStation();
  void OnPlayerLeftStation();

  // ISaveRebirth
  RebirthValues GetRebirthValues() const override;
  void SetRebirthValues(const RebirthValues& values) override;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sky::GameObject& other) override;
  void OnTriggerExit(sky::GameObject& other) override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  // The rebirth itself, without the price check or the jump bonus top-up.
  bool Rebirth();
  void TopUpJumpBonuses();
  void Attach(const sky::Ref<sky::Button>& button, void (RebirthController::*fn)());
  void DetachAll();
  void RefreshFreeRebirthTimer();
  sky::Routine ShowRewardedAd();
  sky::Routine UpdateFreeRebirthTimer();

  // What the information text shows now, so a steady frame does not format it again.
  struct ShownInfo {
    const sky::Label* label = nullptr;
    bool ready = false;
    std::int64_t missing = 0;
    float bonus = 0;
    bool operator==(const ShownInfo&) const = default;
  };
  ShownInfo shownInfo_;

  struct Listener {
    sky::Ref<sky::Button> button;
    int id = 0;
  };
  std::vector<Listener> listeners_;
  int winsSubscription_ = 0;
  bool subscribed_ = false;
};

// The pad's trigger, a child of the station: stepping on opens the panel,
// stepping off closes it. Finds its RebirthController on its own object or a
// parent before the first frame.
class RebirthBonusCollider : public sky::Component {
 public:
  sky::Ref<RebirthController> rebirthController;

  void Start() override;
  void OnTriggerEnter(sky::GameObject& other) override;
  void OnTriggerExit(sky::GameObject& other) override;
};

// Saturating arithmetic of the rebirth (exposed for its tests).
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);
// Truncates toward zero into the 32-bit range; NaN gives 0.
std::int32_t TruncateToInt32(float value);
// a + b, staying finite (at the largest real of the sign) when it would not be.
float SaturatingAdd(float a, float b);

}  // namespace game
