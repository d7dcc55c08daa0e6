// The world's layout does not depend on what the player did: player-driven
// draws (footstep variants, idle switches) come from their own streams.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "engine/core/state_dump.h"
#include "game/ads/platform/ad_network.h"
#include "game/city/city_scene.h"
#include "game/core/player_animator.h"
#include "game/core/player_audio.h"
#include "tests/support/game_test_context.h"
#include "tests/support/scratch_folder.h"

namespace skyhop {
namespace {

class PlayerDraws : public sky::testing::GameTestContext {
 protected:
  // A first launch of the whole game, 3 s in (the bonuses are all placed by
  // then), with `extraDraws` footsteps and idle restarts every frame.
  nlohmann::json World(int extraDraws) {
    ResetWorld();
    data_.reset();  // one folder per run: a data folder is one game's
    data_.emplace("draws", sky::testing::DataFolder::Config::Here);
    game::AdNetwork::Of(world()).SetMode(game::AdNetworkMode::Instant);
    game::RegisterCityScenes(world(), GameCityOptions());
    world().LoadScene("City");
    for (int frame = 0; frame < 180; ++frame) {
      auto* audio = world().FindObjectOfType<game::PlayerAudio>();
      auto* animator = world().FindObjectOfType<game::PlayerAnimator>();
      for (int i = 0; i < extraDraws; ++i) {
        if (audio) audio->PlayFootstep();
        if (animator) {  // standing still again schedules the next idle switch
          animator->SetIdle(false);
          animator->SetIdle(true);
        }
      }
      StepFrames(1);
    }
    return sky::StateDump::Collect(world())["world"];
  }

 private:
  std::optional<sky::testing::DataFolder> data_;
};

TEST_F(PlayerDraws, ExtraFootstepsAndIdleSwitchesLeaveTheBonusLayoutUnchanged) {
  const nlohmann::json quiet = World(0);
  ASSERT_FALSE(quiet.is_null());
  EXPECT_EQ(World(3), quiet);
}

}  // namespace
}  // namespace skyhop
