// The game's subsystems build the same city whatever order they are added in.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "engine/core/state_dump.h"
#include "game/ads/platform/ad_network.h"
#include "game/city/city_scene.h"
#include "game/save/game_restart_manager.h"
#include "engine/audio/audio.h"
#include "game/ads/platform/ad_screen_panel.h"
#include "tests/support/game_test_context.h"
#include "tests/support/scratch_folder.h"

namespace skyhop {
namespace {

class ExtensionOrder : public sky::testing::GameTestContext {
 protected:
  // A first launch of the city with the extensions in this order, 3 s in:
  // the subsystems' dump keys, and every object with its path and whether it is active.
  nlohmann::json Run(const std::vector<game::CityExtension>& extensions) {
    ResetWorld();
    data_.reset();  // one folder per run: a data folder is one game's
    data_.emplace("order", sky::testing::DataFolder::Config::Here);
    game::AdNetwork::Of(world()).SetMode(game::AdNetworkMode::Instant);

    game::CityOptions options;
    options.extensions = extensions;
    game::RegisterCityScenes(world(), options);
    world().LoadScene("City");
    StepSeconds(3);

    nlohmann::json out = sky::StateDump::Collect(world());  // sorted keys: order-free
    std::vector<std::string> objects;
    for (auto& o : world().objects())
      objects.push_back(o->path() + (o->activeInHierarchy() ? " (active)" : ""));
    std::sort(objects.begin(), objects.end());
    out["objects"] = objects;
    return out;
  }

 private:
  std::optional<sky::testing::DataFolder> data_;
};

TEST_F(ExtensionOrder, ShuffledOrdersBuildTheSameGame) {
  const std::vector<game::CityExtension> game = GameCityOptions().extensions;
  ASSERT_GE(game.size(), 3u);
  const nlohmann::json expected = Run(game);
  ASSERT_TRUE(expected.contains("game"));
  ASSERT_TRUE(expected.contains("hud"));

  std::vector<game::CityExtension> reversed(game.rbegin(), game.rend());
  std::vector<std::vector<game::CityExtension>> orders{reversed};
  std::mt19937 shuffle(7);
  for (int i = 0; i < 3; ++i) {
    auto order = game;
    std::shuffle(order.begin(), order.end(), shuffle);
    orders.push_back(order);
  }
  for (const auto& order : orders) {
    std::string names;
    for (const auto& e : order) names += e.name + " ";
    SCOPED_TRACE(names);
    const nlohmann::json got = Run(order);
    // Only the objects that differ, when any do.
    std::vector<std::string> missing, extra;
    const auto want = expected["objects"].get<std::vector<std::string>>();
    const auto have = got["objects"].get<std::vector<std::string>>();
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(missing));
    std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty() && extra.empty())
        << "missing: " << nlohmann::json(missing).dump() << "\nextra: " << nlohmann::json(extra).dump();
    for (auto& [key, value] : expected.items())
      if (key != "objects") {
        EXPECT_EQ(got[key], value) << key;
      }
  }
}

}  // namespace
}  // namespace skyhop

namespace skyhop {
namespace {

// The advertisement screen survives restarts; its buttons click once however often the game restarted.
TEST_F(ExtensionOrder, ARestartAddsNoClickSoundToASurvivingButton) {
  Run(GameCityOptions().extensions);
  auto* screen = world().FindObjectOfType<game::AdScreenPanel>(true);
  ASSERT_TRUE(screen && screen->closeButton);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(game::GameRestartManager::Instance());
    game::GameRestartManager::Instance()->RestartGame();
    StepSeconds(1);
  }
  sky::AudioLog::Clear();
  screen->closeButton->onClick.Invoke();
  StepFrames(1);
  EXPECT_EQ(sky::AudioLog::Count("ButtonClick"), 1);
}

}  // namespace
}  // namespace skyhop
