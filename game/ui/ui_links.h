#pragma once
// Where the HUD and settings reach the analytics service (optional: every
// call is skipped while nothing is bound). The analytics manager binds
// itself when it claims its instance:
//   game::Link<game::IUiAnalytics>::Bind(this, *this);
#include <string>

#include "game/core/links.h"

namespace game {

class IUiAnalytics {
 public:
  virtual ~IUiAnalytics() = default;
  virtual void LogVolumeChanged(float musicVolume, float sfxVolume) = 0;
  virtual void LogSettingsChanged(const std::string& settingName, float value) = 0;
  virtual void LogGameRestart() = 0;
};

}  // namespace game
