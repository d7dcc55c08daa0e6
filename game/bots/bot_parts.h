#pragma once
// The bot's three small companions.
//
// BotAnimator: the player's animator (same parameters, idle variations every
// 2-5 s with a 0.5 s blend); only its missing-animator error differs.
// BotDestroy: removes a bot that has fallen below `yThreshold` (-50 units).
// BotAI: tells whoever listens that its bot is gone. Listeners are tied to
// their owner: one whose owner has been destroyed is never called, and a scene
// unload tells nobody (the spawner goes with the scene).
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/player_animator.h"

namespace game {

class BotAnimator : public PlayerAnimator {
 public:
  void Awake() override;
};

class BotDestroy : public sky::Component {
 public:
  float yThreshold = -50;
  void Update() override;
};

class BotAI : public sky::Component {
 public:
  sky::Event<> onBotDestroyed;
  void OnDestroy(bool sceneUnloading) override;
};

}  // namespace game
