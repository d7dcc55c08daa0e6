// The real game, headless, scripted: walk from the plaza through the jump
// bonus by the spawn to the first tower, jump up onto its roof, get the win
// and the keep-height question, answer no.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct Answer {
  const char* button;
  double heightAfter;  // MaxJumpHeight after the answer
  const char* counter;
};

class ClimbRun : public ::testing::TestWithParam<Answer> {};

TEST_P(ClimbRun, FromThePlazaToTheFirstRoofAndTheQuestion) {
  const Answer& answer = GetParam();
  const sky::testing::ScratchFolder scratch("climb_" + std::string(answer.button));
  const fs::path& dir = scratch.path();
  // Walk towards the first tower with a swerve through the jump bonus by the spawn.
  std::ofstream(dir / "climb.txt") << "0.2 clickui StartShop/StartShopCanvas/Card/BoyButton\n"  // the first launch's choice
                                      "0.5 axis Vertical 1\n"
                                      "0.5 axis Horizontal 0.6\n"
                                      "1.3 axis Horizontal -0.6\n"
                                      "2.1 axis Horizontal 0\n"
                                      "2.2 dump " << (dir / "start.json").string() << "\n"
                                   << "12.5 press Jump\n"
                                      "13.2 press Jump\n"
                                      "13.9 press Jump\n"
                                      "14.3 axis Vertical 0\n"
                                      "16.0 dump " << (dir / "question.json").string() << "\n"
                                   << "16.2 clickui ClimbCanvas/ConfirmationOverlay/Panel/" << answer.button << "\n"
                                   << "16.5 quit\n";
  const sky::testing::CommandResult run = sky::testing::RunHeadlessGame(
      SKYHOP_EXE, dir / "data",
      {"--seed", "3", "--frames", "1200", "--input", (dir / "climb.txt").string(), "--dump-state",
       (dir / "end.json").string()},
      dir / "out.txt");
  ASSERT_EQ(run.code, 0) << run.output;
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
  EXPECT_NE(run.output.find("WinController: Отображено подтверждение сохранения высоты."), std::string::npos);

  auto end = read("end.json");
  EXPECT_FALSE(end["world"]["question"]["active"].get<bool>());
  if (answer.heightAfter > 0)
    EXPECT_EQ(end["game"]["MaxJumpHeight"], answer.heightAfter);
  else
    EXPECT_EQ(end["game"]["MaxJumpHeight"], q["game"]["MaxJumpHeight"]) << "kept";
  EXPECT_EQ(end["world"]["collected"][answer.counter], 1);
}

// Headless runs watch advertisements to the end at once: yes keeps the height.
INSTANTIATE_TEST_SUITE_P(Answers, ClimbRun,
                         ::testing::Values(Answer{"NoButton", 100.0, "keepHeightNo"},
                                           Answer{"YesButton", 0.0, "keepHeightYes"}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace

namespace {

// A hand-placed bonus taken before an autosave stays taken at the next launch.
TEST(ClimbSave, ATakenSceneBonusStaysTakenAfterTheNextLaunch) {
  const sky::testing::ScratchFolder scratch("climb_save");
  const fs::path& dir = scratch.path();
  auto run = [&](const std::string& script, int frames) {
    const sky::testing::CommandResult r =
        sky::testing::RunScriptedGame(SKYHOP_EXE, dir, "s", script, {"--seed", "5", "--frames", std::to_string(frames)});
    return std::make_pair(r.code, r.output);
  };
  auto names = [&](const char* f) {
    std::vector<std::string> out;
    nlohmann::json dump = nlohmann::json::parse(std::ifstream(dir / f));
    for (auto& b : dump["world"]["jumpBonuses"])
      out.push_back(b["name"].get<std::string>());
    return out;
  };
  // First launch: swerve through the jump bonus by the spawn, wait for the autosave at 30 s.
  auto [code1, out1] = run("0.2 clickui StartShop/StartShopCanvas/Card/BoyButton\n"
                           "0.5 axis Vertical 1\n0.5 axis Horizontal 0.6\n1.3 axis Horizontal -0.6\n"
                           "2.1 axis Horizontal 0\n2.2 axis Vertical 0\n2.5 dump " + (dir / "first.json").string() +
                               "\n",
                           60 * 32);
  ASSERT_EQ(code1, 0) << out1;
  auto first = names("first.json");
  EXPECT_EQ(std::count(first.begin(), first.end(), "JumpBonus01"), 0) << "taken";
  EXPECT_EQ(std::count(first.begin(), first.end(), "JumpBonus02"), 1);
  // Next launch: loaded from the save file.
  auto [code2, out2] = run("0.2 dump " + (dir / "second.json").string() + "\n", 30);
  ASSERT_EQ(code2, 0) << out2;
  auto second = names("second.json");
  EXPECT_EQ(std::count(second.begin(), second.end(), "JumpBonus01"), 0) << "still taken";
  EXPECT_EQ(std::count(second.begin(), second.end(), "JumpBonus02"), 1);
  EXPECT_EQ(nlohmann::json::parse(std::ifstream(dir / "second.json"))["game"]["MaxJumpCount"], 4);
}

}  // namespace
