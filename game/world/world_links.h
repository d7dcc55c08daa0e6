#pragma once
// What the bonuses and the roof reach in subsystems that plug in later: the
// analytics events of a pickup and the bot's body.
// Each is optional; an absent one is skipped (or logged where the bonus's
// rules say so).
//
// Analytics binds a link when it claims its instance:
//   game::Link<game::IWorldAnalytics>::Bind(this, *this);
// A bot's body derives its BotController from BotControllerBase, so a bonus
// or a roof finds it on the bot's object with GetComponent.
#include <string>

#include "engine/core/component.h"
#include "game/core/links.h"

namespace game {

class IWorldAnalytics {
 public:
  virtual ~IWorldAnalytics() = default;
  virtual void LogHeightBonus(float height) = 0;  // "height_bonus_collected", game metres
  virtual void LogJumpsBonus(int jumps) = 0;      // "jumps_bonus_collected"
};

// The bot's side of a pickup and of a roof win (amounts in world units).
class BotControllerBase : public sky::Component {
 public:
  virtual void IncreaseMaxJumpHeight(float amount) = 0;
  virtual void SetMaxJumpCount(int count) = 0;
  virtual void SetMaxJumpHeight(float height) = 0;
  virtual void IncreaseWins(int addWin) = 0;
};

// AudioManager.PlayCommonSound, skipped without an AudioManager.
void PlayCommonSound(const std::string& soundName);
// Analytics events, skipped while the link is unbound.
void LogHeightBonusAnalytics(float height);
void LogJumpsBonusAnalytics(int jumps);

}  // namespace game
