// The real skyhop executable, run headless with scripted input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using RunResult = sky::testing::CommandResult;

class Harness : public ::testing::Test {
 protected:
  const sky::testing::ScratchFolder scratch{"harness"};
  const fs::path& dir = scratch.path();

  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p;
  }
  RunResult Skyhop(const std::string& args) {
    return sky::testing::RunCommand(std::string(SKYHOP_EXE) + " --headless --data-dir '" + (dir / "data").string() + "' " + args,
                                    dir / "out.txt");
  }
  nlohmann::json Dump(const fs::path& p) {
    std::ifstream f(p);
    return nlohmann::json::parse(f);
  }
};

TEST_F(Harness, WalkThreeJumpsAndARefusedFourth) {
  auto script = Write("walk.txt",
                      "# choose a character, walk, then jump three times and try a fourth\n"
                      "0.1 clickui StartShop/StartShopCanvas/Card/BoyButton\n"
                      "0.2 axis Vertical 1\n"
                      "0.7 axis Vertical 0\n"
                      "1.0 press Jump\n"
                      "1.2 press Jump\n"
                      "1.4 press Jump\n"
                      "1.6 press Jump\n"
                      "1.7 dump " + (dir / "mid.json").string() + "\n");
  RunResult r = Skyhop("--seed 7 --frames 150 --input '" + script.string() + "' --dump-state '" + (dir / "end.json").string() + "'");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Jump not executed. Max jump count reached or cooldown active."), std::string::npos) << r.output;
  auto mid = Dump(dir / "mid.json");
  EXPECT_EQ(mid["player"]["jumpCount"], 3);
  EXPECT_EQ(mid["game"]["JumpsLeft"], 0);
  EXPECT_EQ(mid["game"]["MaxJumpCount"], 3);
  EXPECT_FALSE(mid["player"]["grounded"].get<bool>());
  auto end = Dump(dir / "end.json");
  EXPECT_EQ(end["frame"], 150);
  EXPECT_EQ(end["seed"], 7);
  for (const char* key : {"time", "player", "game", "camera", "ui", "tags"}) EXPECT_TRUE(end.contains(key)) << key;
  EXPECT_EQ(end["tags"]["Player"], 1);
}

// The picture-taking lines: the character put in the street by a far tower
// (it lands on the ground there), the camera turned and zoomed at once.
TEST_F(Harness, TeleportAndLookPlaceThePlayerAndTheCamera) {
  auto script = Write("place.txt",
                      "0.1 clickui StartShop/StartShopCanvas/Card/BoyButton\n"
                      "0.5 teleport -92 3 63\n"
                      "0.6 look 90 -8 12\n"
                      "2 dump " + (dir / "placed.json").string() + "\n");
  RunResult r = Skyhop("--seed 7 --frames 150 --input '" + script.string() + "'");
  ASSERT_EQ(r.code, 0) << r.output;
  auto placed = Dump(dir / "placed.json");
  const auto& p = placed["player"]["position"];
  EXPECT_NEAR(p[0].get<double>(), -92, 0.05);
  EXPECT_NEAR(p[1].get<double>(), 0, 0.05) << "fallen to the ground";
  EXPECT_NEAR(p[2].get<double>(), 63, 0.05);
  EXPECT_TRUE(placed["player"]["grounded"].get<bool>());
  EXPECT_NEAR(placed["camera"]["yaw"].get<double>(), 90, 1e-3);
  EXPECT_NEAR(placed["camera"]["pitch"].get<double>(), -8, 1e-3);
  EXPECT_NEAR(placed["camera"]["distance"].get<double>(), 12, 1e-3);
}

TEST_F(Harness, ProgressIsSavedAndTheSettingsRestartStartsAfresh) {
  // First launch: walk a little and quit; the save keeps where the character stood.
  auto walk = Write("walk.txt", "0.1 clickui StartShop/StartShopCanvas/Card/BoyButton\n0.2 axis Vertical 1\n0.9 axis Vertical 0\n");
  RunResult first = Skyhop("--seed 5 --frames 90 --input '" + walk.string() + "' --dump-state '" + (dir / "first.json").string() + "'");
  ASSERT_EQ(first.code, 0) << first.output;
  ASSERT_TRUE(fs::exists(dir / "data" / "gamesave.json"));
  auto firstDump = Dump(dir / "first.json");

  // Second launch loads it, then restarts from the settings panel.
  auto restart = Write("restart.txt", "0.1 dump " + (dir / "loaded.json").string() +
                                          "\n0.5 clickui GameCanvas/SettingsButton"
                                          "\n0.8 clickui SettingsCanvas/Card/RestartButton"
                                          "\n0.9 clickui RestartConfirmCanvas/Card/ConfirmRestartButton"
                                          "\n1.2 clickui StartShop/StartShopCanvas/Card/BoyButton"  // a new game: the choice again
                                          "\n1.5 dump " + (dir / "restarted.json").string() + "\n1.6 quit\n");
  RunResult second = Skyhop("--seed 5 --frames 200 --input '" + restart.string() + "'");
  ASSERT_EQ(second.code, 0) << second.output;
  auto loaded = Dump(dir / "loaded.json");
  EXPECT_NEAR(loaded["player"]["position"][2].get<double>(), firstDump["player"]["position"][2].get<double>(), 0.05);
  EXPECT_NE(second.output.find("[GameRestartManager] 5."), std::string::npos) << second.output;
  auto restarted = Dump(dir / "restarted.json");
  EXPECT_EQ(restarted["game"]["Wins"], 0);
  EXPECT_EQ(restarted["game"]["MaxJumpHeight"], 1000.0);
  EXPECT_TRUE(restarted["hud"]["gameHudShown"].get<bool>());
  EXPECT_FALSE(restarted["hud"]["settingsOpen"].get<bool>());
}

TEST_F(Harness, ScriptErrorsStopTheRunWithTheirLine) {
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"0.1 axis Vertical 1\n0.2 fly away\n", "line 2"},
      {"# only a comment\n\nabc press Jump\n", "line 3"},
      {"0.1 clickui NoSuchCanvas/NoButton\n", "NoSuchCanvas/NoButton"},
  };
  for (const auto& c : cases) {
    auto script = Write("bad.txt", c.script);
    RunResult r = Skyhop("--frames 30 --input '" + script.string() + "'");
    EXPECT_NE(r.code, 0) << c.script;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
  }
}

TEST_F(Harness, BadArgumentsExitWithUsage) {
  RunResult r = Skyhop("--size 12");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("usage: skyhop"), std::string::npos);
}

// A save that cannot be read is left as it is: the game starts, says on the
// HUD that progress can't be saved, and never writes over it.
TEST_F(Harness, AnUnreadableSaveIsLeftAloneAndTheHudSaysProgressCantBeSaved) {
  fs::create_directories(dir / "data" / "gamesave.json");  // a folder where the file belongs
  RunResult r = Skyhop("--seed 4 --frames 120 --fixed-dt 0.5 --dump-state '" + (dir / "end.json").string() + "'");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("gamesave.json: Is a directory; it is left as it is and this game is not saved"),
            std::string::npos)
      << r.output;
  EXPECT_TRUE(fs::is_directory(dir / "data" / "gamesave.json"));
  EXPECT_FALSE(fs::exists(dir / "data" / "gamesave.json.bak"));
  auto notice = Dump(dir / "end.json")["ui"]["SaveNoticeCanvas/SaveNotice/Text"];
  EXPECT_TRUE(notice["active"].get<bool>());
  EXPECT_EQ(notice["text"], "Progress can't be saved: the save file can't be read (is a directory)");
}

// An empty or unusable data folder never falls back to the real user folder.
TEST_F(Harness, AnEmptyOrUnusableDataFolderIsAUsageError) {
  Write("a_file", "not a folder");
  struct Case {
    std::string args;
    const char* expected;
  };
  const Case cases[] = {
      {"--data-dir ''", "--data-dir needs a value, got an empty one"},
      {"--data-dir '" + (dir / "a_file").string() + "'", "Not a directory"},
      {"--data-dir '" + (dir / "a_file" / "below").string() + "'", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    RunResult r = Skyhop("--frames 5 " + c.args);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "data" / "gamesave.json"));
  }
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// A real window under a virtual X server: the screenshot shows the sky above and the city below.
TEST_F(Harness, WindowedScreenshotShowsSkyAndGround) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  fs::path shot = dir / "shot.png";
  // Start the display search at a number of our own: parallel test runs race for the lowest free one.
  std::string cmd = "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                    " -s '-screen 0 1280x720x24' " + std::string(SKYHOP_EXE) + " --size 640x360 --frames 20 --fixed-dt 0.0166 --seed 3 --data-dir '" +
                    (dir / "data").string() + "' --screenshot '" + shot.string() + "' > '" + (dir / "x.txt").string() +
                    "' 2>&1";
  int code = WEXITSTATUS(std::system(cmd.c_str()));
  if (code != 0) code = WEXITSTATUS(std::system(cmd.c_str()));  // once more if the X server lost a race
  std::ifstream log(dir / "x.txt");
  std::stringstream text;
  text << log.rdbuf();
  ASSERT_EQ(code, 0) << text.str();
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  auto avg = [&](int y0, int y1) {
    double r = 0, g = 0, b = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; x += 4) {
        const unsigned char* p = px + (y * w + x) * 3;
        r += p[0];
        g += p[1];
        b += p[2];
        ++count;
      }
    return std::array<double, 3>{r / count, g / count, b / count};
  };
  auto top = avg(0, 8);
  auto bottom = avg(h - 8, h);
  EXPECT_GT(top[2], top[0] + 20) << "the sky is blue at the top";
  double diff = std::abs(top[0] - bottom[0]) + std::abs(top[1] - bottom[1]) + std::abs(top[2] - bottom[2]);
  EXPECT_GT(diff, 40) << "the ground at the bottom is not sky";
  // The HUD's counters sit top left: white digits and captions on dark panels.
  int white = 0, dark = 0;
  for (int y = 0; y < h * 15 / 100; ++y)
    for (int x = 0; x < w / 2; ++x) {
      const unsigned char* p = px + (y * w + x) * 3;
      if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++white;
      if (p[0] < 70 && p[1] < 70 && p[2] < 90) ++dark;
    }
  EXPECT_GT(white, 30) << "text pixels of the counters";
  EXPECT_GT(dark, 300) << "the counters' panels";
  stbi_image_free(px);
}

}  // namespace

namespace {

// A first windowed start on a phone in portrait, with the leak checker on as a player's debug
// build has it: the run exits cleanly (the checker's own tracer used to crash at exit here).
TEST_F(Harness, FirstPhoneStartWithAScreenshotExitsCleanly) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  fs::path shot = dir / "phone.png";
  std::string cmd = "env -u SDL_VIDEODRIVER -u ASAN_OPTIONS xvfb-run -a -n " + std::to_string(100 + (getpid() + 400) % 800) +
                    " -s '-screen 0 720x1280x24' " + std::string(SKYHOP_EXE) +
                    " --windowed --phone --size 720x1280 --frames 30 --data-dir '" + (dir / "data").string() + "' --screenshot '" +
                    shot.string() + "' > '" + (dir / "x.txt").string() + "' 2>&1";
  int code = WEXITSTATUS(std::system(cmd.c_str()));
  std::ifstream log(dir / "x.txt");
  std::stringstream text;
  text << log.rdbuf();
  if (code != 0 && text.str().find("xvfb-run: error") != std::string::npos) GTEST_SKIP() << "no virtual X server: " << text.str();
  EXPECT_EQ(code, 0) << text.str();
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
