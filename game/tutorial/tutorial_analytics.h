#pragma once
// What the tutorial tells analytics. The analytics manager binds it when it
// claims its instance:
//   game::Link<game::ITutorialAnalytics>::Bind(this, *this);
// Until then (or without analytics in the game) the tutorial skips the calls.
#include "game/core/links.h"

namespace game {

class ITutorialAnalytics {
 public:
  virtual ~ITutorialAnalytics() = default;
  // Step `stepIndex` begins (the first frame, and after each completed step).
  virtual void StartTutorialStep(int stepIndex) = 0;
  // Step `stepIndex`'s point was reached.
  virtual void LogTutorialStepComplete(int stepIndex) = 0;
};

inline ITutorialAnalytics* TutorialAnalytics() { return Link<ITutorialAnalytics>::Get(); }

}  // namespace game
