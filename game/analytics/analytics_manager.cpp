/*
 * Turns calls from the game into named events with typed parameters. Every event leaves through
 * Send, which counts it, remembers its name and passes it to the service if one is set. Durations
 * take two calls: a Start method stores the current time in _timeTrackers, and the matching Log
 * method gets the difference through Elapsed.
 */
#include "game/analytics/analytics_manager.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace game {
namespace {
// Shared by the start and the completion of a step, so both use the same key: step 3 gives
// "tutorial_step_3".
std::string StepKey(int stepIndex) { return "tutorial_step_" + std::to_string(stepIndex); }
const char* Status(bool accepted) { return accepted ? "accepted" : "declined"; }
}  // namespace

void AnalyticsManager::Awake() {
  // A copy that fails to claim the instance leaves here, before the links, so they keep pointing
  // at the first one.
  if (!ClaimInstance(*this)) return;
  world().DontDestroyOnLoad(gameObject());
  Link<IAnalyticsManager>::Bind(this, *this);
  Link<IUiAnalytics>::Bind(this, *this);
  Link<IWorldAnalytics>::Bind(this, *this);
  Link<IClimbingAnalytics>::Bind(this, *this);
  Link<IAdsAnalytics>::Bind(this, *this);
  Link<ITutorialAnalytics>::Bind(this, *this);
  Link<IPetsAnalytics>::Bind(this, *this);
}

// Trackers are floats, whose step grows with the value: beyond 131072 s, about 36 hours, times are
// only told apart by 1/64 s.
float AnalyticsManager::Now() { return static_cast<float>(sky::Time::time()); }

// A start at 12.5 read at 20 gives 7.5. The entry is not erased, so a second read without a new
// start measures from the same moment.
float AnalyticsManager::Elapsed(const std::string& key) const {
  const float now = Now();  // read first: an absent key yields now again, so 0
  auto it = _timeTrackers.find(key);
  return now - (it == _timeTrackers.end() ? now : it->second);
}

void AnalyticsManager::Send(const std::string& name, std::vector<EventParam> params) {
  // Counted before the service is looked at, so the state dump's figures also move when no service
  // is set.
  ++sent_;
  last_ = name;
  if (service_) service_->LogEvent(name, params, sky::Time::time());
}

void AnalyticsManager::LogGameReady(float loadTime) {
  Send("game_ready", {EventParam::Real("load_time_seconds", loadTime)});
}

// Starting again overwrites the earlier time, so the selection time runs from the latest start.
void AnalyticsManager::StartCharacterSelection() { _timeTrackers["character_selection"] = Now(); }

void AnalyticsManager::LogCharacterSelected(const std::string& characterId) {
  Send("character_selected", {EventParam::Text("character_id", characterId),
                              EventParam::Real("selection_time", Elapsed("character_selection"))});
}

void AnalyticsManager::LogNameChanged(const std::string& newName) {
  Send("name_changed", {EventParam::Text("new_name", newName)});
}

void AnalyticsManager::StartTutorialStep(int stepIndex) { _timeTrackers[StepKey(stepIndex)] = Now(); }

void AnalyticsManager::LogTutorialStepComplete(int stepIndex) {
  Send("tutorial_step_complete", {EventParam::Integer("step_index", stepIndex),
                                  EventParam::Real("completion_time", Elapsed(StepKey(stepIndex)))});
}

void AnalyticsManager::LogHeightBonus(float height) { Send("height_bonus_collected", {EventParam::Real("height", height)}); }
void AnalyticsManager::LogJumpsBonus(int jumps) { Send("jumps_bonus_collected", {EventParam::Integer("jumps", jumps)}); }
void AnalyticsManager::LogWinsBonus(int wins) { Send("wins_bonus_collected", {EventParam::Integer("wins", wins)}); }
void AnalyticsManager::LogPetObtained(const std::string& petName) { Send("pet_obtained", {EventParam::Text("pet_name", petName)}); }

void AnalyticsManager::LogUIEvent(const std::string& uiElement, const std::string& action) {
  Send("ui_interaction", {EventParam::Text("ui_element", uiElement), EventParam::Text("action", action)});
}

void AnalyticsManager::LogWheelSpin(const std::string& prizeType, const std::string& prizeValue) {
  Send("wheel_spin", {EventParam::Text("prize_type", prizeType), EventParam::Text("prize_value", prizeValue)});
}

// Parameter names come from the caller here, one per outfit pair and in the given order. An empty
// outfit still sends the event, without parameters.
void AnalyticsManager::LogCustomization(const std::vector<std::pair<std::string, std::string>>& outfit) {
  std::vector<EventParam> params;
  for (const auto& [key, value] : outfit) params.push_back(EventParam::Text(key, value));
  Send("player_customization", std::move(params));
}

void AnalyticsManager::LogVolumeChanged(float musicVolume, float sfxVolume) {
  Send("volume_changed", {EventParam::Real("music_volume", musicVolume), EventParam::Real("sfx_volume", sfxVolume)});
}

void AnalyticsManager::LogSettingsChanged(const std::string& setting, float value) {
  Send("settings_changed", {EventParam::Text("setting", setting), EventParam::Real("value", value)});
}

void AnalyticsManager::LogGameRestart() { Send("game_restart"); }
void AnalyticsManager::LogGameExit() { Send("game_exit"); }

void AnalyticsManager::LogCustomEvent(
    const std::string& eventName, const std::optional<std::vector<std::pair<std::string, CustomValue>>>& parameters) {
  // No list and an empty list give the same result: the event goes out with no parameters.
  if (!parameters) {
    Send(eventName);
    return;
  }
  std::vector<EventParam> params;
  for (const auto& [key, value] : *parameters) {
    // get_if matches the exact type held, so the order of the branches does not change the
    // outcome. Both integer widths become Integer, and double and float both become Real. A
    // skipped value drops only its own parameter: an int32 "a" and an OtherValue "b" send the
    // event with "a" alone.
    if (auto* s = std::get_if<std::string>(&value)) params.push_back(EventParam::Text(key, *s));
    else if (auto* d = std::get_if<double>(&value)) params.push_back(EventParam::Real(key, *d));
    else if (auto* l = std::get_if<std::int64_t>(&value)) params.push_back(EventParam::Integer(key, *l));
    else if (auto* i = std::get_if<std::int32_t>(&value)) params.push_back(EventParam::Integer(key, *i));
    else if (auto* f = std::get_if<float>(&value)) params.push_back(EventParam::Real(key, *f));
    // absent or of another kind: skipped
  }
  Send(eventName, std::move(params));
}

void AnalyticsManager::LogClimbingReward(bool accepted, const std::string& objectName) {
  Send("reward_climbing_used", {EventParam::Text("status", Status(accepted)), EventParam::Text("object_name", objectName)});
}

// The amounts are sent for a declined offer too, so the event shows what was turned down.
void AnalyticsManager::LogBonusReward(int jumps, int wins, bool accepted) {
  Send("bonus_reward_used", {EventParam::Integer("jumps", jumps), EventParam::Integer("wins", wins),
                             EventParam::Text("status", Status(accepted))});
}

// Common shape of the ad events. The two methods below only fix the ad_type, which keeps its
// spelling the same for each kind.
void AnalyticsManager::LogAdEvent(const std::string& adType, const std::string& adAction, const std::string& placement) {
  Send("ad_event", {EventParam::Text("ad_type", adType), EventParam::Text("action", adAction),
                    EventParam::Text("placement", placement)});
}

void AnalyticsManager::LogInterstitialAd(const std::string& action, const std::string& placement) {
  LogAdEvent("interstitial", action, placement);
}

void AnalyticsManager::LogRewardedAd(const std::string& action, const std::string& placement) {
  LogAdEvent("rewarded", action, placement);
}

}  // namespace game
