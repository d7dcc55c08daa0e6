// The real game, headless and scripted from a fresh data folder: the tutorial
// leads from the spawn through its points, and a relaunch resumes where the
// save left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A first launch's character choice (the start shop).
constexpr const char* kChoose = "0.1 clickui StartShop/StartShopCanvas/Card/BoyButton\n";
constexpr const char* kBalconyText = "Jump onto the first balcony: press Space, and again in the air";

// To the ring on the plaza (ahead and to the left), then right through the
// jump bonus by the spawn.
constexpr const char* kFirstTwoPoints =
    "0.5 axis Vertical 1\n"
    "0.5 axis Horizontal -0.4\n"
    "1.5 axis Vertical 0\n"
    "1.5 axis Horizontal 1\n"
    "2.3 axis Horizontal 0\n";

class TutorialRun : public ::testing::Test {
 protected:
  // Runs the game on the shared data folder; the script's `dump NAME` lines
  // write NAME.json in the test folder.
  void Run(const std::string& name, std::string script) {
    for (std::size_t at = script.find("@"); at != std::string::npos; at = script.find("@", at)) {
      std::size_t end = script.find('\n', at);
      std::string file = script.substr(at + 1, end - at - 1);
      std::string path = (dir_ / (file + ".json")).string();
      script.replace(at, end - at, path);
      at += path.size();
    }
    // The script walks blind: a seed in which the first bot's walk to its
    // first bonus does not cross the player's path by the spawn.
    const sky::testing::CommandResult run =
        sky::testing::RunScriptedGame(SKYHOP_EXE, dir_, name, script, {"--seed", "4", "--frames", "1200"});
    ASSERT_EQ(run.code, 0) << run.output;
  }
  Json Dump(const std::string& file) { return Json::parse(std::ifstream(dir_ / (file + ".json")))["tutorial"]; }

  const sky::testing::ScratchFolder scratch_{"tutorial"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(TutorialRun, AFreshGameFollowsTheFirstTwoPointsARelaunchResumesAtTheThirdAndARestartAtTheFirst) {
  ASSERT_NO_FATAL_FAILURE(Run("first", std::string(kChoose) + "0.2 dump @start\n" + kFirstTwoPoints +
                                           "1.55 dump @spot\n"
                                           "2.6 dump @bonus\n"
                                           "2.7 quit\n"));
  Json start = Dump("start");
  EXPECT_EQ(start["index"], 0);
  EXPECT_TRUE(start["active"].get<bool>());
  EXPECT_TRUE(start["panel"].get<bool>());
  EXPECT_EQ(start["target"], "PlazaSpot");
  EXPECT_EQ(start["text"], "Walk to the glowing ring: use W A S D or the arrow keys");
  EXPECT_GT(start["arrows"].get<int>(), 1);
  EXPECT_EQ(start["arrowsShown"], start["arrows"]);
  EXPECT_EQ(start["hints"]["scheme"], "desktop");
  EXPECT_EQ(Dump("spot")["target"], "JumpBonusSpot");
  Json bonus = Dump("bonus");
  EXPECT_EQ(bonus["index"], 2);
  EXPECT_EQ(bonus["target"], "FirstBalcony");
  EXPECT_EQ(bonus["text"], kBalconyText);

  ASSERT_NO_FATAL_FAILURE(Run("again",
                              "0.5 dump @relaunch\n"
                              "0.7 clickui GameCanvas/SettingsButton\n"
                              "1.0 clickui SettingsCanvas/Card/RestartButton\n"
                              "1.1 clickui RestartConfirmCanvas/Card/ConfirmRestartButton\n"
                              "1.5 clickui StartShop/StartShopCanvas/Card/BoyButton\n"  // a new game: the choice again
                              "1.8 dump @restarted\n"
                              "1.9 quit\n"));
  Json again = Dump("relaunch");
  EXPECT_EQ(again["index"], 2);
  EXPECT_EQ(again["pointsLeft"], 3) << "the two passed points are gone";
  EXPECT_EQ(again["activeTargetIndex"], 0);
  EXPECT_EQ(again["target"], "FirstBalcony");
  EXPECT_EQ(again["text"], kBalconyText);
  EXPECT_TRUE(again["panel"].get<bool>());
  EXPECT_GT(again["arrowsShown"].get<int>(), 10) << "the line runs from the plaza to the tower";
  // The settings restart starts the tutorial again from its first point.
  Json restarted = Dump("restarted");
  EXPECT_EQ(restarted["index"], 0);
  EXPECT_EQ(restarted["pointsLeft"], 5);
  EXPECT_EQ(restarted["target"], "PlazaSpot");
  EXPECT_TRUE(restarted["panel"].get<bool>());
}

TEST_F(TutorialRun, TheInstructionsLeadFromTheSpawnToTheFirstRoof) {
  ASSERT_NO_FATAL_FAILURE(Run("climb", std::string(kChoose) + kFirstTwoPoints +
                                           // to the first tower, two jumps onto its first balcony
                                           "2.5 axis Vertical 1\n"
                                           "5.5 press Jump\n"
                                           "5.9 press Jump\n"
                                           "7.6 axis Vertical 0\n"
                                           "7.7 dump @balcony\n"
                                           // along and up to the height bonus on the next balcony
                                           "7.8 axis Horizontal -1\n"
                                           "7.9 press Jump\n"
                                           "9.1 axis Horizontal 0\n"
                                           "9.5 dump @bonus\n"
                                           // and up onto the roof
                                           "9.6 press Jump\n"
                                           "9.9 press Jump\n"
                                           "10.0 axis Vertical 1\n"
                                           "11.0 dump @roof\n"
                                           "11.1 quit\n"));
  Json balcony = Dump("balcony");
  EXPECT_EQ(balcony["index"], 3);
  EXPECT_EQ(balcony["target"], "HeightBonusSpot");
  Json bonus = Dump("bonus");
  EXPECT_EQ(bonus["index"], 4);
  EXPECT_EQ(bonus["target"], "FirstRoof");
  EXPECT_EQ(bonus["text"], "Climb onto the roof of this tower to win!");
  Json roof = Dump("roof");
  EXPECT_EQ(roof["index"], 5);
  EXPECT_FALSE(roof["panel"].get<bool>()) << "every step done";
  EXPECT_EQ(roof["arrowsShown"], 0);
}

}  // namespace
