#pragma once
// The advertisement test world plus what the offers need: the game state, a
// player, the HUD canvas, and an analytics double behind the ads' link.
#include <string>
#include <vector>

#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_analytics.h"
#include "game/core/game_manager.h"
#include "game/core/player_controller.h"
#include "game/core/player_input_manager.h"
#include "tests/game/ads/ads_test_support.h"

namespace game::testing {

struct AnalyticsDouble : sky::Component, IAdsAnalytics {
  std::vector<std::string> events;  // "interstitial start", "bonus 3 2 accepted"
  void Awake() override { Link<IAdsAnalytics>::Bind(this, *this); }
  void LogInterstitialAd(const std::string& action, const std::string& placement) override {
    events.push_back("interstitial " + action + " " + placement);
  }
  void LogBonusReward(int jumps, int wins, bool accepted) override {
    events.push_back("bonus " + std::to_string(jumps) + " " + std::to_string(wins) +
                     (accepted ? " accepted" : " declined"));
  }
};

class OffersTest : public AdsTest {
 public:
  GameManager* game = nullptr;
  PlayerInputManager* input = nullptr;
  AnalyticsDouble* analytics = nullptr;
  sky::GameObject* player = nullptr;
  sky::GameObject* hud = nullptr;

  // The pieces every offer test has; call again after ResetWorld.
  void MakeStage() {
    game = &world().CreateObject("GameManager").AddComponent<GameManager>();
    input = &world().CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
    analytics = &world().CreateObject("Analytics").AddComponent<AnalyticsDouble>();
    player = &world().CreateObject("Player");
    player->SetTag("Player");
    hud = &world().CreateObject("GameCanvas");
  }

  sky::Button& MakeButton(const std::string& name, sky::GameObject* parent) {
    auto& go = world().CreateObject(name, parent);
    go.AddComponent<sky::RectTransform>();
    go.AddComponent<sky::Image>();
    return go.AddComponent<sky::Button>();
  }
};

}  // namespace game::testing
