// One headless run of the real game with an input script: walk, three jumps
// and a refused fourth, the landing that refills the jumps, one automatic
// growth step, then the state dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/json.h"
#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/text_file.h"

namespace {

using sky::testing::ReadFile;

TEST(SkyhopRun, WalkThreeJumpsARefusedFourthAndTheCounters) {
  namespace fs = std::filesystem;
  const sky::testing::ScratchFolder scratch("run");
  const fs::path& dir = scratch.path();
  {
    std::ofstream script(dir / "play.txt");
    script << "# choose a character, walk towards the first tower, then jump three times and once more\n"
              "0.2 clickui StartShop/StartShopCanvas/Card/BoyButton\n"
              "0.5 axis Vertical 1\n"
              "2.0 axis Vertical 0\n"
              "2.5 press Jump\n"
              "2.8 press Jump\n"
              "3.1 press Jump\n"
              "3.4 press Jump\n";
  }
  const sky::testing::CommandResult run = sky::testing::RunHeadlessGame(
      SKYHOP_EXE, dir / "data",
      {"--frames", "480", "--seed", "7", "--input", (dir / "play.txt").string(), "--dump-state",
       (dir / "dump.json").string(), "--log", (dir / "log.txt").string()},
      dir / "out.txt");
  ASSERT_EQ(run.code, 0) << run.output;

  std::string log = ReadFile(dir / "log.txt");
  const std::string refused = "Jump not executed. Max jump count reached or cooldown active.";
  std::size_t first = log.find(refused);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(refused, first + 1), std::string::npos) << "refused more than once";

  sky::Result<sky::Json> parsed = sky::ParseJson(ReadFile(dir / "dump.json"));
  ASSERT_TRUE(parsed) << parsed.reason;
  const sky::Json& dump = parsed.value;
  const auto& game = dump.at("game");
  EXPECT_EQ(game.at("MaxJumpCount"), 3);
  EXPECT_EQ(game.at("JumpsLeft"), 3);  // refilled on landing
  EXPECT_EQ(game.at("Wins"), 0);
  EXPECT_FLOAT_EQ(game.at("MaxJumpHeight").get<float>(), 1010);  // one automatic step in 8 s
  EXPECT_EQ(game.at("playerName"), "Glimvault007");
  const auto& player = dump.at("player");
  EXPECT_TRUE(player.at("grounded").get<bool>());
  EXPECT_EQ(player.at("jumpCount"), 0);
  EXPECT_LT(player.at("position")[2].get<float>(), 0.0f);  // walked towards the tower (-z)
  EXPECT_NEAR(game.at("CurrentHeight").get<float>(), player.at("position")[1].get<float>() * 100, 1.0f);
  EXPECT_TRUE(dump.at("camera").contains("distance"));
}

}  // namespace
