#pragma once
// AnalyticsManager turns the game's moments into named events with typed
// parameters for the event service (event_service.h): the one place that
// knows the events' wire names. The other subsystems reach it through their
// own small links (IAnalyticsManager, IUiAnalytics, IWorldAnalytics,
// IClimbingAnalytics, IAdsAnalytics, ITutorialAnalytics, IPetsAnalytics), which it binds when
// it claims its instance; without it in the game every call is skipped.
//
// It survives scene reloads (a reloaded scene's copy destroys itself). Time
// trackers hold game seconds since the application started: keys
// "character_selection" and "tutorial_step_{0}". An elapsed time whose start
// was never recorded is 0.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/singleton.h"
#include "game/ads/ads_analytics.h"
#include "game/analytics/event_service.h"
#include "game/core/links.h"
#include "game/pets/pets_analytics.h"
#include "game/tutorial/tutorial_analytics.h"
#include "game/ui/ui_links.h"
#include "game/world/climbing_shortcut.h"
#include "game/world/world_links.h"

namespace game {

// A custom event's value: text, double, 64-bit or 32-bit integer, float, or
// anything else (skipped), or nothing (skipped).
struct OtherValue {};
using CustomValue =
    std::variant<std::monostate, std::string, double, std::int64_t, std::int32_t, float, OtherValue>;

class AnalyticsManager : public sky::Component,
                         public sky::Singleton<AnalyticsManager>,
                         public IAnalyticsManager,
                         public IUiAnalytics,
                         public IWorldAnalytics,
                         public IClimbingAnalytics,
                         public IAdsAnalytics,
                         public ITutorialAnalytics,
                         public IPetsAnalytics {
 public:
  std::map<std::string, float> _timeTrackers;

  // Where events go; null: they are counted and dropped.
  void SetService(std::shared_ptr<IEventService> service) { service_ = std::move(service); }
  IEventService* service() const { return service_.get(); }

  void LogGameReady(float loadTime) override;
  void StartCharacterSelection();
  void LogCharacterSelected(const std::string& characterId);
  void LogNameChanged(const std::string& newName);
  void StartTutorialStep(int stepIndex) override;
  void LogTutorialStepComplete(int stepIndex) override;
  void LogHeightBonus(float height) override;
  void LogJumpsBonus(int jumps) override;
  void LogWinsBonus(int wins);
  void LogPetObtained(const std::string& petName) override;
  void LogUIEvent(const std::string& uiElement, const std::string& action);
  void LogWheelSpin(const std::string& prizeType, const std::string& prizeValue);
  void LogCustomization(const std::vector<std::pair<std::string, std::string>>& outfit);
  void LogVolumeChanged(float musicVolume, float sfxVolume) override;
  void LogSettingsChanged(const std::string& setting, float value) override;
  void LogGameRestart() override;
  void LogGameExit();
  void LogCustomEvent(const std::string& eventName,
                      const std::optional<std::vector<std::pair<std::string, CustomValue>>>& parameters);
  void LogClimbingReward(bool accepted, const std::string& objectName) override;
  void LogBonusReward(int jumps, int wins, bool accepted) override;
  void LogAdEvent(const std::string& adType, const std::string& adAction, const std::string& placement);
  void LogInterstitialAd(const std::string& action, const std::string& placement) override;
  void LogRewardedAd(const std::string& action, const std::string& placement);

  // This run's events (for the state dump).
  int eventsSent() const { return sent_; }
  const std::string& lastEvent() const { return last_; }

  void Awake() override;

 private:
  void Send(const std::string& name, std::vector<EventParam> params = {});
  float Elapsed(const std::string& key) const;
  static float Now();

  std::shared_ptr<IEventService> service_;
  int sent_ = 0;
  std::string last_;
};

}  // namespace game
