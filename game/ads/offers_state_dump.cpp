// The offers' keys of the state dump: "offers", "interstitials", "wheel".
#include "engine/core/state_dump.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/core/tween.h"
#include "game/ads/interstitial_ads_manager.h"
#include "game/ads/luck_spin_manager.h"
#include "game/ads/offers_setup.h"
#include "game/ads/reward_offer_zone.h"

namespace game {
namespace {

using Json = sky::StateDump::Json;

bool Shown(const sky::GameObject* go) { return go && go->activeInHierarchy(); }

// Reports the guard that the zones of one class share. activeBonus is dereferenced only while the
// guard is taken; otherwise "zone" stays null.
template <class Z>
Json Guard() {
  Json j = {{"taken", Z::GuardTaken()}, {"zone", nullptr}};
  if (Z::GuardTaken()) j["zone"] = Z::activeBonus->gameObject().name();
  return j;
}

// Puts both kinds of zone in one list under the same keys, although the two classes name their
// bonus fields differently; "kind" tells them apart.
Json Offers(sky::World& w) {
  Json zones = Json::array();
  for (auto* z : w.FindObjectsOfType<BonusReward>())
    zones.push_back({{"name", z->gameObject().name()}, {"kind", "rewarded"}, {"wins", z->rewardWinBonus},
                     {"jumps", z->rewardJumpBonus}, {"position", sky::StateDump::Vec(z->transform().position())}});
  for (auto* z : w.FindObjectsOfType<InAppBonus>())
    zones.push_back({{"name", z->gameObject().name()}, {"kind", "shop"}, {"wins", z->inappWinBonus},
                     {"jumps", z->inappJumpBonus}, {"position", sky::StateDump::Vec(z->transform().position())}});
  // Null means that neither panel is up, while an empty string means a panel is up without a
  // readable label. If both were shown, the shop's question would be reported, as it is checked
  // last.
  Json question = nullptr;
  for (const char* path : {"OffersCanvas/AdOffer", "OffersCanvas/ShopOffer"}) {
    sky::GameObject* panel = w.Find(path);
    if (!Shown(panel)) continue;
    auto* label = w.Find(std::string(path) + "/Card/Question");
    question = label && label->GetComponent<sky::Label>() ? label->GetComponent<sky::Label>()->text() : "";
  }
  return {{"zones", zones},
          {"rewarded", Guard<BonusReward>()},
          {"shop", Guard<InAppBonus>()},
          {"question", question},
          {"shopOverlay", Shown(w.Find("OffersCanvas/ShopOverlay"))}};
}

Json Interstitials(sky::World& w) {
  InterstitialAdsManager* m = InterstitialAdsManager::Instance();
  // The key is still written, with null, when there is no manager.
  if (!m) return nullptr;
  // The text is reported only while the countdown image is really on screen, so wording left over
  // from an earlier countdown does not show up in the dump.
  const bool counting = m->countdownImage && m->countdownImage->gameObject().activeInHierarchy();
  return {{"cooldown", m->interstitialCooldown},
          {"lastShown", m->lastInterstitialTime},
          {"timeUntilNext", m->GetTimeUntilNextAd()},
          {"canShow", m->CanShowInterstitial()},
          {"countdown", counting},
          {"countdownText", counting && m->countdownText ? Json(m->countdownText->text()) : Json(nullptr)},
          {"isShowingAd", m->isShowingAd},
          {"attempt", m->attemptInProgress()},
          {"zones", w.FindObjectsOfType<AdTriggerZone>().size()}};
}

// Gathers the wheel's state from the manager and, where there is one, its controller.
// "chosenSector" and the index in "lastReward" count in opposite directions: with eight sectors a
// drawn 3 is paid as 5, so unequal numbers are expected.
Json Wheel(sky::World& w) {
  LuckSpinManager* m = w.FindObjectOfType<LuckSpinManager>(true);
  if (!m) return nullptr;
  LuckSpinController* c = m->luckSpinController.get();
  Json last = nullptr;
  const int i = m->lastRewardIndex();
  // The index is -1 before the first stop, so "lastReward" stays null until a stop has matched a
  // reward entry.
  if (i >= 0 && i < static_cast<int>(m->sectorRewards.size())) {
    const SectorReward& r = m->sectorRewards[static_cast<std::size_t>(i)];
    last = {{"index", i}, {"type", RewardTypeName(r.rewardType)}, {"intValue", r.intValue},
            {"floatValue", r.floatValue}};
  }
  // "spinning" also asks the tween system, because the manager's flag is raised only by its next
  // Update after the turn begins. "cooldownLeft" and "cooldownText" are tied to isCooldown, so
  // outside a cooldown they read 0 and null whatever the fields still hold.
  return {{"open", m->panelOpen()},
          {"spinning", m->isSpinning || (m->wheel && sky::Tweens::IsTweening(*m->wheel))},
          {"angle", m->wheel ? m->wheel->localRotationZ : 0.0f},
          {"sectors", m->sectorRewards.size()},
          {"chosenSector", c ? c->chosenSector() : -1},
          {"lastReward", last},
          {"spinsPaid", m->spinsPaid()},
          {"cooldown", m->isCooldown},
          {"cooldownLeft", m->isCooldown ? m->cooldownTimer : 0.0f},
          {"cooldownText", m->isCooldown && m->cooldownText ? Json(m->cooldownText->text()) : Json(nullptr)},
          // The HUD button's own state, whether or not the open panel hides the HUD.
          {"externalCooldownText", m->externalCooldownText && m->externalCooldownText->gameObject().activeSelf()
                                       ? Json(m->externalCooldownText->text())
                                       : Json(nullptr)},
          {"spinButton",
           {{"visible", m->spinButton && Shown(&m->spinButton->gameObject())},
            {"interactable", m->spinButton && m->spinButton->interactable}}},
          {"warning", m->warningImage && m->warningImage->gameObject().activeSelf()}};
}

}  // namespace

// Each section has its own key and is computed when the dump calls the function, so the values are
// those of that moment.
void RegisterOffersStateDump(sky::StateDump& dump) {
  dump.Register("offers", [](sky::World& w, Json& out) { out["offers"] = Offers(w); });
  dump.Register("interstitials", [](sky::World& w, Json& out) { out["interstitials"] = Interstitials(w); });
  dump.Register("wheel", [](sky::World& w, Json& out) { out["wheel"] = Wheel(w); });
}

}  // namespace game
