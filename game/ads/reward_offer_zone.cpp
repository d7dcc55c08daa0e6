/*
 * Runs the zones that offer the player wins and jumps, either for watching an advertisement or
 * through a timed shop overlay. Walking in takes a guard, hides the HUD and opens the question;
 * the yes button starts the zone's coroutine, while the no button or walking out declines. The
 * guard marks which zone is being answered, so handlers that can be called on several zones check
 * it before acting. The shared template holds this flow, and the two concrete zones supply the
 * question's text and what a yes leads to.
 */
#include "game/ads/reward_offer_zone.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/ads/ads_analytics.h"
#include "game/ads/cas_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_input_manager.h"

namespace game {

template <class Self>
bool OfferZone<Self>::IsPlayer(const sky::GameObject& other) const {
  // Both conditions must hold: another object carrying the player's tag doesn't trigger the zone.
  return other.CompareTag("Player") && player.get() == &other;
}

template <class Self>
std::string OfferZone<Self>::RewardLabel() const {
  // With 3 wins and 5 jumps the label has four lines, starting with "+ 3 wins"; with 3 wins alone
  // it is just "+ 3".
  const int w = wins(), j = jumps();
  if (w > 0 && j > 0) return sky::Format("+ {0} wins\n + {1} jumps\n Finish city\n Open portal", w, j);
  if (w > 0) return sky::Format("+ {0}", w);
  if (j > 0) return sky::Format("+ {0}", j);
  return {};
}

template <class Self>
void OfferZone<Self>::SetUp() {
  // One missing reference is enough to stop here, before any button listener is added.
  if (!player || !overlay() || !confirmationOverlay || !yesButton || !noButton || !confirmationText || !rewardText) {
    sky::Log::Error(std::string(logTag()) + ": Не все ссылки установлены в инспекторе.");
    return;
  }
  overlay()->SetActive(false);
  confirmationOverlay->SetActive(false);
  Self* self = static_cast<Self*>(this);
  // The listeners hold a raw pointer to this zone, and the buttons may outlive it, so the ids are
  // kept for OnDestroy to remove them.
  yesListener_ = yesButton->onClick.Add([self] { self->OnYesButtonClicked(); }, this);
  noListener_ = noButton->onClick.Add([self] { self->OnNoButtonClicked(); }, this);
  // Without a bonus the label keeps the text it already has.
  if (wins() > 0 || jumps() > 0) rewardText->SetText(RewardLabel());
}

template <class Self>
void OfferZone<Self>::ShowHud() const {
  if (mainGameCanvas) mainGameCanvas->SetActive(true);
}

template <class Self>
void OfferZone<Self>::GiveControlsBack() {
  if (auto* in = PlayerInputManager::Instance()) {
    in->EnablePlayerControls();
    in->ResetJoystickAndCamera();
  }
}

template <class Self>
void OfferZone<Self>::Pay() const {
  // Each bonus is applied only when positive, so a zone offering just one kind leaves the other
  // untouched. Without a game manager nothing is paid.
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (wins() > 0) gm->ApplyWinBonus(wins());
  if (jumps() > 0) gm->ApplyJumpBonus(jumps(), true);
}

template <class Self>
void OfferZone<Self>::OnTriggerEnter(sky::GameObject& other) {
  // While the guard is taken, a further entry changes nothing, so an open question isn't replaced.
  if (!IsPlayer(other) || GuardTaken()) return;
  if (mainGameCanvas) mainGameCanvas->SetActive(false);
  adInProgress = true;
  activeBonus = static_cast<Self*>(this);
  if (wins() <= 0 && jumps() <= 0) return;  // nothing to offer: the guard waits for the way out
  if (confirmationOverlay) confirmationOverlay->SetActive(true);
  if (confirmationText) confirmationText->SetText(Question());
}

template <class Self>
void OfferZone<Self>::OnTriggerExit(sky::GameObject& other) {
  // Leaving counts as a no. This is also how a zone with nothing to offer gives back the guard and
  // the HUD.
  if (IsPlayer(other) && GuardTaken()) OnNoButtonClicked();
}

template <class Self>
void OfferZone<Self>::OnNoButtonClicked() {
  // A shared panel runs every attached zone's handler: only the holder answers.
  if (!holdsGuard()) return;
  OnDeclined();
  ShowHud();
  if (confirmationOverlay) confirmationOverlay->SetActive(false);
  FreeGuard();
}

template <class Self>
void OfferZone<Self>::OnDestroy(bool sceneUnloading) {
  if (yesButton && yesListener_) yesButton->onClick.Remove(yesListener_);
  if (noButton && noListener_) noButton->onClick.Remove(noListener_);
  // A zone that isn't the holder must leave the guard and the panel alone, as they may be serving
  // another zone's question.
  if (!holdsGuard()) return;
  FreeGuard();
  // Gone with its question open (not by a scene reload, which takes the panel
  // too): nobody could answer it, so close it and give the HUD back.
  if (!sceneUnloading) {
    if (confirmationOverlay) confirmationOverlay->SetActive(false);
    ShowHud();
  }
}

// The template's bodies live in this source file, so it has to be instantiated here for each zone
// type; a new type needs its own line or it won't link.
template class OfferZone<BonusReward>;
template class OfferZone<InAppBonus>;

// BonusReward ----------------------------------------------------------------

void BonusReward::Start() { SetUp(); }

// Asked for only after OnTriggerEnter has found at least one positive bonus, so the last branch
// can take jumps for granted.
std::string BonusReward::Question() const {
  const int w = rewardWinBonus, j = rewardJumpBonus;
  if (w > 0 && j > 0)
    return sky::Format("Do you want to add {0} wins + {1} jumps\n to finish city and open portal for viewing ads?", w, j);
  if (w > 0) return sky::Format("Do you want to add {0} wins for viewing ads?", w);
  return sky::Format("Do you want to add {0} jumps for viewing ads?", j);
}

void BonusReward::OnDeclined() {
  if (auto* a = AdsAnalytics()) a->LogBonusReward(rewardJumpBonus, rewardWinBonus, false);
}

void BonusReward::OnYesButtonClicked() {
  if (!holdsGuard()) return;
  // Records the player's consent before the advertisement is requested, so the entry says nothing
  // about whether it was watched.
  if (auto* a = AdsAnalytics()) a->LogBonusReward(rewardJumpBonus, rewardWinBonus, true);
  if (confirmationOverlay) confirmationOverlay->SetActive(false);
  StartCoroutine(ShowRewardedAd());
}

sky::Routine BonusReward::ShowRewardedAd() {
  CASManager* cas = CASManager::Instance();
  if (!cas) {
    // The guard stays taken and the HUD hidden until the player walks out.
    sky::Log::Error("BonusReward: CASManager не найден!");
    co_return;
  }
  // Exactly one of the two outcomes pays. Both bring back the HUD and the controls and release the
  // guard, which lets the next offer open.
  co_await cas->ShowRewardedAd(
      [this] {
        sky::Log::Info("BonusReward: Реклама успешно показана");
        ShowHud();
        Pay();
        sky::Log::Info("BonusReward: Награда выдана");
        ReleaseGuard();
        GiveControlsBack();
      },
      [this] {
        sky::Log::Error("BonusReward: Ошибка показа рекламы");
        GiveControlsBack();
        ShowHud();
        ReleaseGuard();
      });
}

// InAppBonus -----------------------------------------------------------------

void InAppBonus::Start() { SetUp(); }

std::string InAppBonus::Question() const {
  const int w = inappWinBonus, j = inappJumpBonus;
  if (w > 0 && j > 0) return sky::Format("Do you want to buy {0} wins + {1} jumps?", w, j);
  if (w > 0) return sky::Format("Do you want to buy {0} wins?", w);
  return sky::Format("Do you want to buy {0} jumps?", j);
}

void InAppBonus::OnYesButtonClicked() {
  if (!holdsGuard()) return;
  if (confirmationOverlay) confirmationOverlay->SetActive(false);
  StartCoroutine(ShowShop());
}

sky::Routine InAppBonus::ShowShop() {
  if (shopOverlay) shopOverlay->SetActive(true);
  // The overlay takes the screen: the phone's controls go under it until the grant gives them back.
  if (auto* in = PlayerInputManager::Instance()) in->DisablePlayerControls();
  // The wait is in real seconds, and the coroutine resumes here to close the overlay and hand over
  // to GrantReward.
  co_await sky::WaitForSecondsRealtime(shopDuration);
  if (shopOverlay) shopOverlay->SetActive(false);
  GrantReward();
}

// Ends the shop path: it undoes what entering and ShowShop changed, namely the hidden HUD, the
// taken guard and the disabled controls, and applies the bonus.
void InAppBonus::GrantReward() {
  ShowHud();
  Pay();
  sky::Log::Info("Complete");
  ReleaseGuard();
  GiveControlsBack();
}

}  // namespace game
