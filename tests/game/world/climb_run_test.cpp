// The real game, headless, scripted: walk from the plaza through the jump
// bonus by the spawn to the first tower, jump up onto its roof, get the win
// and the keep-height question, answer no.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

TEST(ClimbRun, FromThePlazaToTheFirstRoofAndTheQuestion) {
  fs::path dir = fs::temp_directory_path() /
                 ("skyhop_climb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Walk towards the first tower with a swerve through the jump bonus by the spawn.
  std::ofstream(dir / "climb.txt") << "0.5 axis Vertical 1\n"
                                      "0.5 axis Horizontal 0.6\n"
                                      "1.3 axis Horizontal -0.6\n"
                                      "2.1 axis Horizontal 0\n"
                                      "2.2 dump " << (dir / "start.json").string() << "\n"
                                   << "12.5 press Jump\n"
                                      "13.2 press Jump\n"
                                      "13.9 press Jump\n"
                                      "14.3 axis Vertical 0\n"
                                      "16.0 dump " << (dir / "question.json").string() << "\n"
                                   << "16.2 clickui ClimbCanvas/ConfirmationOverlay/Panel/NoButton\n"
                                      "16.5 quit\n";
  std::string cmd = std::string(SKYHOP_EXE) + " --headless --seed 3 --frames 1200 --data-dir '" +
                    (dir / "data").string() + "' --input '" + (dir / "climb.txt").string() + "' --dump-state '" +
                    (dir / "end.json").string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  std::stringstream out;
  out << std::ifstream(dir / "out.txt").rdbuf();
  ASSERT_EQ(WEXITSTATUS(status), 0) << out.str();
  auto read = [&](const char* f) { return nlohmann::json::parse(std::ifstream(dir / f)); };

  auto start = read("start.json");
  EXPECT_EQ(start["world"]["winZones"].size(), 12u);
  EXPECT_GT(start["world"]["heightBonusCount"].get<int>(), 10) << "the fill is under way";

  auto q = read("question.json");
  EXPECT_EQ(q["world"]["collected"]["jumpByPlayer"], 1) << "the jump bonus by the spawn";
  EXPECT_EQ(q["game"]["MaxJumpCount"], 4);
  EXPECT_EQ(q["world"]["collected"]["roofWinsByPlayer"], 1);
  EXPECT_EQ(q["game"]["Wins"], 1) << "the lowest roof is worth one win";
  EXPECT_TRUE(q["world"]["question"]["active"].get<bool>());
  EXPECT_EQ(q["world"]["question"]["text"].get<std::string>().rfind("<color=#00FF00>", 0), 0u);
  EXPECT_LT(std::abs(q["player"]["position"][2].get<double>() - 6), 12) << "back down on the plaza";
  EXPECT_NE(out.str().find("WinController: Отображено подтверждение сохранения высоты."), std::string::npos);

  auto end = read("end.json");
  EXPECT_FALSE(end["world"]["question"]["active"].get<bool>());
  EXPECT_EQ(end["game"]["MaxJumpHeight"], 100.0);
  EXPECT_EQ(end["world"]["collected"]["keepHeightNo"], 1);
  fs::remove_all(dir);
}

}  // namespace
