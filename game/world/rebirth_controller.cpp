/*
 * Carries out the rebirth trade, from a click or a watched advertisement to the refreshed screen.
 * ApplyRebirth and ApplyFreeRebirth both go through Rebirth, which changes the GameManager's
 * figures and the station's own; they then redraw through UpdateInfoText and top up the jump
 * bonuses. The ready state follows the wins event subscribed to in Start, while the information
 * text is polled in Update as long as it is shown. Button references must be set before Start,
 * since listeners are attached only there; OnDestroy removes them and the subscription.
 */
#include "game/world/rebirth_controller.h"

#include <cmath>
#include <limits>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/ads/cas_manager.h"
#include "game/core/game_manager.h"
#include "game/core/links.h"
#include "game/core/player_controller.h"
#include "game/world/jump_bonus.h"
#include "game/world/world_links.h"

namespace game {
namespace {
constexpr const char* kNoGameManager = "RebirthController: GameManager.Instance is null.";
constexpr float kMetres = 100;  // game metres per metre shown
}  // namespace

// The sum is formed in 64 bits, where two 32-bit values cannot overflow, and only then clamped:
// 2147483647 + 5 stays 2147483647.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

// Casting NaN or a float outside the 32-bit range is undefined behaviour, so both are caught
// before the cast. The limits are compared as doubles, which hold them exactly; 50.9 gives 50 and
// -2.7 gives -2.
std::int32_t TruncateToInt32(float value) {
  if (std::isnan(value)) return 0;
  double t = std::trunc(static_cast<double>(value));
  if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

float SaturatingAdd(float a, float b) {
  float sum = a + b;
  if (std::isfinite(sum)) return sum;
  // A NaN operand, or infinities of opposite sign, make the sum NaN; the first operand is then
  // returned unchanged, so callers pass the value to keep as `a`.
  if (std::isnan(sum)) return a;
  return sum > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
}

void RebirthController::OnEnable() { Link<ISaveRebirth>::Bind(this, *this); }

void RebirthController::OnDisable() { Link<ISaveRebirth>::Unbind(this); }

void RebirthController::Start() {
  if (rebirthUI) rebirthUI->SetActive(false);
  if (rebirthBonusObject) rebirthBonusObject->SetActive(true);
  Attach(applyButton, &RebirthController::ApplyRebirth);
  Attach(exitButton, &RebirthController::HideRebirthUI);
  Attach(getFreeRebirthButton, &RebirthController::ShowRewardedAdForRebirth);
  Attach(openRebirthUIButton, &RebirthController::ShowRebirthUI);
  if (freeRebirthCooldown > 0)
    StartCoroutine(UpdateFreeRebirthTimer());
  else if (freeRebirthTimerText)
    freeRebirthTimerText->gameObject().SetActive(false);
  if (auto* gm = GameManager::Instance()) {
    winsSubscription_ = gm->OnWinsChanged.Add([this](int wins) { UpdateRebirthReadyState(wins); }, this);
    subscribed_ = true;
    // A loaded game's wins arrive without the event: show the ready state now.
    UpdateRebirthReadyState(gm->Wins);
  }
}

// Stores the listener's id beside its button, since DetachAll needs the pair to remove it. A
// missing button is skipped, which lets the optional ones stay unset.
void RebirthController::Attach(const sky::Ref<sky::Button>& button, void (RebirthController::*fn)()) {
  if (!button) return;
  int id = button->onClick.Add([this, fn] { (this->*fn)(); }, this);
  listeners_.push_back({button, id});
}

void RebirthController::DetachAll() {
  for (auto& l : listeners_)
    if (auto* b = l.button.get()) b->onClick.Remove(l.id);
  listeners_.clear();
}

void RebirthController::OnDestroy(bool) {
  DetachAll();
  if (subscribed_)
    if (auto* gm = GameManager::Instance()) gm->OnWinsChanged.Remove(winsSubscription_);
  subscribed_ = false;
  Link<ISaveRebirth>::Unbind(this);
}

void RebirthController::Update() {
  if (infoText && infoText->gameObject().activeSelf()) UpdateInfoText();
}

void RebirthController::OnTriggerEnter(sky::GameObject& other) {
  if (other.CompareTag("Player")) OnPlayerEnteredStation();
}

void RebirthController::OnTriggerExit(sky::GameObject& other) {
  if (other.CompareTag("Player")) OnPlayerLeftStation();
}

void RebirthController::OnPlayerEnteredStation() {
  UpdateInfoText();
  if (infoText) infoText->gameObject().SetActive(true);
}

void RebirthController::OnPlayerLeftStation() {
  if (infoText) infoText->gameObject().SetActive(false);
}

void RebirthController::ShowRebirthUI() {
  if (rebirthUI) rebirthUI->SetActive(true);
  UpdateInfoText();
}

void RebirthController::HideRebirthUI() {
  if (rebirthUI) rebirthUI->SetActive(false);
}

// Works out readiness from the current wins and writes the panel, the button and the badge along
// with the information text. Without a GameManager, wins and step count as 0. Only the information
// text is cached, through shownInfo_; the other labels are set on each call.
void RebirthController::UpdateInfoText() {
  GameManager* gm = GameManager::Instance();
  const std::int32_t wins = gm ? gm->Wins : 0;
  const bool ready = wins >= winsForRebirth;
  if (applyButton) applyButton->interactable = ready;
  if (rebirthReadyImage) rebirthReadyImage->gameObject().SetActive(ready);
  const float bonusShown = rebirthBonus / kMetres;
  const std::int64_t missing = static_cast<std::int64_t>(winsForRebirth) - wins;
  // The label pointer is part of the key, so another label assigned to infoText gets its text even
  // when the figures are the same. Once ready, 0 is stored as missing, so further wins cause no
  // rewrite.
  const ShownInfo info{infoText.get(), ready, ready ? 0 : missing, bonusShown};
  if (infoText && !(info == shownInfo_)) {
    shownInfo_ = info;
    if (!ready) {
      infoText->SetText(sky::Format("You need\n {0} more wins\n to get REBIRTH +{1}m/per second\n to grow jump height",
                                    missing, bonusShown));
    } else {
      infoText->SetText(sky::Format("You can REBIRTH\n +{0}m/per second \n to grow jump height", bonusShown));
    }
  }
  const float step = gm ? static_cast<float>(gm->autoMaxJumpHeightIncrement) : 0.0f;
  if (currentAutoIncrementText) currentAutoIncrementText->SetText(sky::Format("+{0}m/s", step / kMetres));
  if (nextAutoIncrementText)
    nextAutoIncrementText->SetText(sky::Format("+{0}m/s", (rebirthBonus + step) / kMetres));
  if (currentRebirthCountText) currentRebirthCountText->SetText(sky::Format("{0}", rebirthCount));
  if (nextRebirthCountText)
    nextRebirthCountText->SetText(sky::Format("{0}", static_cast<std::int64_t>(rebirthCount) + 1));
  if (winsForRebirthText) winsForRebirthText->SetText(sky::Format("{0}", winsForRebirth));
}

void RebirthController::UpdateRebirthReadyState(std::int32_t currentWins) {
  const bool ready = currentWins >= winsForRebirth;
  if (rebirthReadyImage) rebirthReadyImage->gameObject().SetActive(ready);
  if (applyButton) applyButton->interactable = ready;
}

// Without a GameManager it returns false before changing anything, so callers stop short of the
// cooldown and the top-up. It does not redraw the station's labels: both callers run
// UpdateInfoText afterwards, when price and bonus are already raised.
bool RebirthController::Rebirth() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    sky::Log::Error(kNoGameManager);
    return false;
  }
  rebirthCount = SaturatingAdd(rebirthCount, 1);
  PlayCommonSound("RebirthBonus");
  // The step must grow before the bonus does, or this rebirth would pay out the next one's amount:
  // step 10 with bonus 50 gives 60, and only then does the bonus become 60. A fraction is cut from
  // the step but kept in the bonus.
  gm->autoMaxJumpHeightIncrement = SaturatingAdd(gm->autoMaxJumpHeightIncrement, TruncateToInt32(rebirthBonus));
  rebirthBonus = SaturatingAdd(rebirthBonus, rebirthBonusIncrement);
  gm->Wins = 0;
  gm->MaxJumpCount = 1;
  gm->MaxJumpHeight = 100;
  gm->UpdateJumpsLeft(1);
  if (auto* player = PlayerController::Instance()) player->ResetState();
  if (auto* ui = Link<IUIManager>::Get()) {
    ui->UpdateWins(gm->Wins);
    ui->UpdateMaxJumpCount(gm->MaxJumpCount);
    ui->UpdateMaxJumpHeight(gm->MaxJumpHeight);
    ui->UpdateJumpSettingsTexts(gm->MaxJumpCount, gm->MaxJumpHeight);
  }
  winsForRebirth = SaturatingAdd(winsForRebirth, winsIncrementStep);
  return true;
}

void RebirthController::TopUpJumpBonuses() {
  if (auto* spawner = JumpBonusSpawnManager::Instance()) spawner->StartSpawnAfterRebirth();
}

void RebirthController::ApplyRebirth() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    sky::Log::Error(kNoGameManager);
    return;
  }
  if (gm->Wins < winsForRebirth) return;
  if (!Rebirth()) return;
  HideRebirthUI();
  UpdateInfoText();
  TopUpJumpBonuses();
}

bool RebirthController::FreeRebirthAvailable() const {
  return freeRebirthCooldown <= 0 || sky::Time::time() >= nextFreeRebirthTime;
}

void RebirthController::ShowRewardedAdForRebirth() {
  if (!FreeRebirthAvailable()) return;
  if (!CASManager::Instance()) {
    sky::Log::Error("RebirthController: CASManager не найден!");
    return;
  }
  StartCoroutine(ShowRewardedAd());
}

sky::Routine RebirthController::ShowRewardedAd() {
  CASManager* cas = CASManager::Instance();
  if (!cas) co_return;
  // The rebirth hangs on the success callback; the failure callback only logs, so figures and
  // cooldown stay as they were.
  co_await cas->ShowRewardedAd(
      [this] {
        sky::Log::Info("RebirthController: Реклама успешно показана");
        ApplyFreeRebirth();
      },
      [] { sky::Log::Error("RebirthController: Ошибка показа рекламы"); });
}

void RebirthController::ApplyFreeRebirth() {
  if (!Rebirth()) return;
  UpdateInfoText();
  // Counted from the moment the reward is granted, not from the request: granted at 120 s with a
  // cooldown of 300, the next one is free from 420 s. It must be set before the refresh below,
  // which reads it to show the timer and lock the button.
  if (freeRebirthCooldown > 0) nextFreeRebirthTime = sky::Time::time() + freeRebirthCooldown;
  RefreshFreeRebirthTimer();
  TopUpJumpBonuses();
}

void RebirthController::RefreshFreeRebirthTimer() {
  if (!freeRebirthTimerText || freeRebirthCooldown <= 0) return;
  double r = nextFreeRebirthTime - sky::Time::time();
  if (r > 0) {
    // Both parts round down: 125.7 s left gives 2 and 5, shown as 02:05. During the last fraction
    // of a second the label reads 00:00 with the button still locked.
    auto minutes = static_cast<std::int64_t>(std::floor(r / 60));
    auto seconds = static_cast<std::int64_t>(std::floor(std::fmod(r, 60.0)));
    freeRebirthTimerText->SetText(sky::Format("{0:00}:{1:00}", minutes, seconds));
    if (getFreeRebirthButton) getFreeRebirthButton->interactable = false;
  } else {
    freeRebirthTimerText->SetText("");
    if (getFreeRebirthButton) getFreeRebirthButton->interactable = true;
  }
}

// Polling once a second is also what unlocks the button when the cooldown ends, so that can come
// up to about a second late.
sky::Routine RebirthController::UpdateFreeRebirthTimer() {
  for (;;) {
    RefreshFreeRebirthTimer();
    co_await sky::WaitForSeconds(1);
  }
}

RebirthValues RebirthController::GetRebirthValues() const {
  return {rebirthCount, winsForRebirth, winsIncrementStep, rebirthBonus, rebirthBonusIncrement};
}

// Only stores the values; labels and badge follow at the next UpdateInfoText or
// UpdateRebirthReadyState.
void RebirthController::SetRebirthValues(const RebirthValues& v) {
  rebirthCount = v.rebirthCount;
  winsForRebirth = v.winsForRebirth;
  winsIncrementStep = v.winsIncrementStep;
  if (std::isfinite(v.rebirthBonus)) rebirthBonus = v.rebirthBonus;
  if (std::isfinite(v.rebirthBonusIncrement)) rebirthBonusIncrement = v.rebirthBonusIncrement;
}

void RebirthBonusCollider::Start() {
  if (!rebirthController) rebirthController = GetComponentInParent<RebirthController>(true);
}

void RebirthBonusCollider::OnTriggerEnter(sky::GameObject& other) {
  if (rebirthController && other.CompareTag("Player")) rebirthController->ShowRebirthUI();
}

void RebirthBonusCollider::OnTriggerExit(sky::GameObject& other) {
  if (rebirthController && other.CompareTag("Player")) rebirthController->HideRebirthUI();
}

}  // namespace game
