#pragma once
// Reward offer zones: places in the city that offer wins and extra jumps.
// Walking in hides the HUD and asks a yes/no question; walking out, or no,
// closes it. Two kinds, built the same way:
//   - BonusReward: yes requests a rewarded advertisement; only a watched one
//     pays (wins first, then jumps, with their usual messages and effects);
//   - InAppBonus: a purchase-style offer; yes shows the shop overlay for 2 s
//     of real time, then pays. Nothing is charged; it always succeeds.
// The player's controls stay on while the question is open.
//
// Texts (w wins, j jumps; the label is the zone's permanent sign):
//   w and j  label "+ {w} wins\n + {j} jumps\n Finish city\n Open portal"
//            BonusReward "Do you want to add {w} wins + {j} jumps\n to finish city and open portal for viewing ads?"
//            InAppBonus  "Do you want to buy {w} wins + {j} jumps?"
//   only w   "+ {w}"; "Do you want to add {w} wins for viewing ads?"; "Do you want to buy {w} wins?"
//   only j   "+ {j}"; "Do you want to add {j} jumps for viewing ads?"; "Do you want to buy {j} jumps?"
//   neither  label left as it is; the zone hides the HUD and asks nothing
//
// The guard: each kind has one (`adInProgress`, `activeBonus`) shared by its
// zones, so at most one offer of a kind is open. Zones may share one question
// panel and its buttons (every zone attaches its handlers at start): only the
// zone holding the guard answers a click, logs it and pays, and it frees the
// guard only while it is still the holder. A guard whose holder is gone (its
// zone destroyed, the scene reloaded by a restart) reads as free.
// The guard is freed with the player still in the zone; the offer opens
// again only after the player has left and come back.
//
// BonusReward reports each answer ("bonus_reward_used") through
// `Link<IAdsAnalytics>`; the call is skipped while analytics is absent.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace game {

// What both kinds share; `Self` gives each kind its own guard.
template <class Self>
class OfferZone : public sky::Component {
 public:
  sky::Ref<sky::GameObject> player;
  sky::Ref<sky::GameObject> confirmationOverlay;
  sky::Ref<sky::Button> yesButton, noButton;
  sky::Ref<sky::Label> confirmationText;
  sky::Ref<sky::Label> rewardText;
  sky::Ref<sky::GameObject> mainGameCanvas;

  // The guard of this kind.
  static inline bool adInProgress = false;
  static inline sky::Ref<Self> activeBonus;

  // Taken, by a zone that still exists.
  static bool GuardTaken() {
    if (adInProgress && !activeBonus) FreeGuard();
    return adInProgress;
  }
  static void FreeGuard() {
    adInProgress = false;
    activeBonus = nullptr;
  }
  bool holdsGuard() const { return GuardTaken() && activeBonus.get() == this; }

  void OnNoButtonClicked();

  void OnTriggerEnter(sky::GameObject& other) override;
  void OnTriggerExit(sky::GameObject& other) override;
  void OnDestroy(bool sceneUnloading) override;

 protected:
  // The kind's own parts.
  virtual sky::GameObject* overlay() const = 0;
  virtual int wins() const = 0;
  virtual int jumps() const = 0;
  virtual std::string Question() const = 0;
  virtual const char* logTag() const = 0;  // "rewardBonus" / "InAppBonus"
  virtual void OnDeclined() {}          // before the guard is looked at

  // Start-up: references, hidden panels, the buttons, the label.
  void SetUp();
  // Wins, then jumps, through GameManager (each with its message and effects).
  void Pay() const;
  // Controls and camera back after the offer.
  static void GiveControlsBack();
  void ShowHud() const;
  void ReleaseGuard() const {
    if (holdsGuard()) FreeGuard();
  }
  bool IsPlayer(const sky::GameObject& other) const;
  std::string RewardLabel() const;

  int yesListener_ = 0, noListener_ = 0;
};

class BonusReward : public OfferZone<BonusReward> {
 public:
  sky::Ref<sky::GameObject> adOverlay;  // hidden at start
  std::int32_t rewardJumpBonus = 0;
  std::int32_t rewardWinBonus = 0;

  void OnYesButtonClicked();
  sky::Routine ShowRewardedAd();
  void Start() override;

 protected:
  sky::GameObject* overlay() const override { return adOverlay.get(); }
  int wins() const override { return rewardWinBonus; }
  int jumps() const override { return rewardJumpBonus; }
  std::string Question() const override;
  const char* logTag() const override { return "rewardBonus"; }
  void OnDeclined() override;
};

class InAppBonus : public OfferZone<InAppBonus> {
 public:
  sky::Ref<sky::GameObject> shopOverlay;  // shown for `shopDuration` on yes
  std::int32_t inappJumpBonus = 0;
  std::int32_t inappWinBonus = 0;
  static constexpr float shopDuration = 2;  // seconds of real time

  void OnYesButtonClicked();
  sky::Routine ShowShop();
  void GrantReward();
  void Start() override;

 protected:
  sky::GameObject* overlay() const override { return shopOverlay.get(); }
  int wins() const override { return inappWinBonus; }
  int jumps() const override { return inappJumpBonus; }
  std::string Question() const override;
  const char* logTag() const override { return "InAppBonus"; }
};

}  // namespace game
