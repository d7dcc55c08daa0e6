// A scripted run writes the game's moments to the local event log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/json.h"
#include "game/analytics/event_log.h"
#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"

namespace skyhop {
namespace {

namespace fs = std::filesystem;

TEST(AnalyticsRun, AMinuteOfPlayLogsTheGameReadyAndTheBonusWithTheirParameters) {
  const sky::testing::ScratchFolder scratch("analytics_run");
  const fs::path& dir = scratch.path();
  auto run = [&](const std::string& script, int frames) {
    const sky::testing::CommandResult r =
        sky::testing::RunScriptedGame(SKYHOP_EXE, dir, "s", script, {"--seed", "5", "--frames", std::to_string(frames)});
    return std::make_pair(r.code, r.output);
  };
  // The first launch chooses a character, which writes the first save; the second loads it
  // (the game is ready) and swerves through the jump bonus by the spawn.
  auto [code1, out1] = run("0.05 clickui StartShop/StartShopCanvas/Card/BoyButton\n", 10);
  ASSERT_EQ(code1, 0) << out1;
  auto [code2, out2] = run("0.5 axis Vertical 1\n0.5 axis Horizontal 0.6\n1.3 axis Horizontal -0.6\n"
                           "2.1 axis Horizontal 0\n2.2 axis Vertical 0\n",
                           60 * 60);
  ASSERT_EQ(code2, 0) << out2;

  const auto events = game::EventLog::Read((dir / "data" / game::EventLog::kFileName).string());
  // The last of a name: the first launch's start shop reports its own game_ready.
  auto find = [&](const char* name) -> const sky::Json* {
    const sky::Json* found = nullptr;
    for (const auto& e : events)
      if (e["name"] == name) found = &e;
    return found;
  };
  const sky::Json* ready = find("game_ready");
  ASSERT_TRUE(ready) << out2;
  EXPECT_EQ((*ready)["params"][0]["name"], "load_time_seconds");
  EXPECT_EQ((*ready)["params"][0]["kind"], "real");
  const sky::Json* bonus = find("jumps_bonus_collected");
  ASSERT_TRUE(bonus) << out2;
  EXPECT_EQ((*bonus)["params"][0].dump(), R"({"name":"jumps","kind":"integer","value":1})");
  EXPECT_EQ((*ready)["run"], (*bonus)["run"]) << "one launch, one run id";
  EXPECT_NE(out2.find("Firebase initialized successfully!"), std::string::npos);
}

}  // namespace
}  // namespace skyhop
