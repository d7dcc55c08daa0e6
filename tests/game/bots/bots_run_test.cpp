// The real game, headless, for ten minutes of game time with nobody at the
// controls: the bots spawn, climb, win on the roofs of more than one tower, and
// one of them leads the wins board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

TEST(BotsRun, InTenMinutesBotsWinOnSeveralRoofsAndOneLeadsTheWinsBoard) {
  fs::path dir = fs::temp_directory_path() /
                 ("skyhop_bots_run_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // 18000 frames of 1/30 s: ten minutes.
  std::string cmd = std::string(SKYHOP_EXE) + " --headless --seed 4 --fixed-dt 0.0333333 --frames 18000 --data-dir '" +
                    (dir / "data").string() + "' --dump-state '" + (dir / "end.json").string() + "' > '" +
                    (dir / "out.txt").string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  std::stringstream out;
  out << std::ifstream(dir / "out.txt").rdbuf();
  ASSERT_EQ(WEXITSTATUS(status), 0) << out.str();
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
  fs::remove_all(dir);
}

}  // namespace
