#pragma once
// What the bonuses and the roof reach in subsystems that plug in later: the
// analytics events of a pickup, the named common sounds, and the bot's body.
// Each is optional; an absent one is skipped (or logged where the bonus's
// rules say so).
//
// Analytics and sounds bind a link when they claim their instance:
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

// AudioManager.PlayCommonSound: "HeightBonus", "JumpBonus", "WinBonus".
class ICommonSounds {
 public:
  virtual ~ICommonSounds() = default;
  virtual void PlayCommonSound(const std::string& soundName) = 0;
};

// The bot's side of a pickup and of a roof win (amounts in world units).
class BotControllerBase : public sky::Component {
 public:
  virtual void IncreaseMaxJumpHeight(float amount) = 0;
  virtual void SetMaxJumpCount(int count) = 0;
  virtual void SetMaxJumpHeight(float height) = 0;
  virtual void IncreaseWins(int addWin) = 0;
};

// Helpers over the links (nothing happens while a link is unbound).
void PlayCommonSound(const std::string& soundName);
void LogHeightBonusAnalytics(float height);
void LogJumpsBonusAnalytics(int jumps);

}  // namespace game
