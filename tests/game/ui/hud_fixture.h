/*
 * Gives a test a running HUD in one call: Build() creates the player, then the optional
 * GameManager, then the HUD, and runs one frame so everything has started. Tests then act through
 * `hud`, `player` and `gm` and step frames to see the effect. The main audio mixer is shared by
 * the whole process, so it is reset before and after each test to keep volumes from leaking into
 * the next. Fixtures that override SetUp() or TearDown() must call these versions too.
 */
#pragma once
// A world with the whole HUD built as the city builds it, a game state and a
// character whose height and grounded flag the test sets by hand.
#include <memory>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/state_dump.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/ui/ui.h"
#include "game/core/game_manager.h"
#include "game/core/player_animator.h"
#include "game/core/player_audio.h"
#include "game/core/player_controller.h"
#include "game/core/player_input_manager.h"
#include "game/ui/audio_manager.h"
#include "game/ui/hud_builder.h"
#include "game/ui/hud_state_dump.h"
#include "game/ui/hud_panels.h"
#include "game/ui/player_ui_manager.h"
#include "game/ui/settings_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/support/game_test_context.h"

namespace game::testing {

struct HudOptions {
  // When false, no GameManager is created and `gm` stays null, so such a test must not use it.
  bool gameManager = true;
  float playerY = 0;
  // Called after the HUD is built, before its first frame.
  std::function<void(Hud&)> beforeStart;
};

class HudTest : public sky::testing::GameTestContext {
 protected:
  void SetUp() override {
    sky::AudioMixer::Main().Reset();
    sky::AudioLog::Clear();
  }
  void TearDown() override { sky::AudioMixer::Main().Reset(); }

  void Build(const HudOptions& o = {}) {
    auto& p = world().CreateObject("Player");
    p.transform().SetPosition({0, o.playerY, 0});
    player = &p.AddComponent<PlayerController>();
    // Disabled so the controller can't move the player away from the height a test sets with
    // SetHeight().
    player->SetEnabled(false);  // the test moves it
    player->isGrounded = true;
    if (o.gameManager) {
      gm = &world().CreateObject("GameManager").AddComponent<GameManager>();
      gm->playerController = player;
    }
    hud = BuildHud(world(), HudRefs{&p});
    AddClickSounds(world());
    RegisterHudStateDump(sky::StateDump::Of(world()));
    // The last chance to change the HUD before its components run; after the StepFrames() below
    // they have had their first frame.
    if (o.beforeStart) o.beforeStart(hud);
    StepFrames(1);
  }

  void SetHeight(float worldY) { player->transform().SetPosition({0, worldY, 0}); }
  static float ScaleOf(const sky::Ref<sky::Label>& l) { return l->transform().localScale().x; }
  static bool Shown(const sky::Ref<sky::Label>& l) { return l->gameObject().activeInHierarchy(); }
  // Compares all four channels, alpha included, each within eps, since a colour reached by a fade
  // rarely matches exactly.
  static bool Near(const sky::Color& a, const sky::Color& b, float eps = 1e-3f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
  }

  PlayerController* player = nullptr;
  GameManager* gm = nullptr;
  Hud hud;
};

}  // namespace game::testing
