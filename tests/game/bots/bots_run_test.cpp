// The real game, headless, for ten minutes of game time with nobody at the
// controls: the bots spawn, climb, win on the roofs of more than one tower, and
// one of them leads the wins board.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(BotsRun, InTenMinutesBotsWinOnSeveralRoofsAndOneLeadsTheWinsBoard) {
  const sky::testing::ScratchFolder scratch("bots_run");
  const fs::path& dir = scratch.path();
  // 18000 frames of 1/30 s: ten minutes.
  const sky::testing::CommandResult run = sky::testing::RunHeadlessGame(
      SKYHOP_EXE, dir / "data",
      {"--seed", "4", "--fixed-dt", "0.0333333", "--frames", "18000", "--dump-state", (dir / "end.json").string()},
      dir / "out.txt");
  ASSERT_EQ(run.code, 0) << run.output;
  nlohmann::json end;
  std::ifstream(dir / "end.json") >> end;
  EXPECT_NEAR(end["time"].get<double>(), 600.0, 1.0);
  const auto& bots = end["bots"];
  EXPECT_GE(bots["count"].get<int>(), 5);
  EXPECT_GE(bots["totalWins"].get<int>(), 1);
  EXPECT_GE(end["world"]["collected"]["roofWinsByBots"].get<int>(), 3);
  std::set<std::string> roofs;  // towers climbed in the bots' current passes
  for (const auto& bot : bots["list"])
    for (const auto& tower : bot["conquered"]) roofs.insert(tower.get<std::string>());
  EXPECT_GE(roofs.size(), 2u);
  EXPECT_TRUE(bots["navMesh"]["available"].get<bool>());
  bool found = false;
  for (const auto& board : end["leaderboards"]) {
    if (board["type"] != "Wins") continue;
    found = true;
    ASSERT_FALSE(board["rows"].empty());
    const auto& top = board["rows"][0];
    EXPECT_FALSE(top["isPlayer"].get<bool>());
    EXPECT_GE(std::stoi(top["score"].get<std::string>()), 1);
    int players = 0;
    for (const auto& row : board["rows"]) players += row["isPlayer"].get<bool>();
    EXPECT_EQ(players, 1);
  }
  EXPECT_TRUE(found);
}

}  // namespace
