// The real game, headless and scripted: walk into the plaza's jump offer and
// answer yes with the advertisement watched or failing; open the luck wheel,
// spin, and read the reward and the cooldown from the state dump.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs the game on `script` (lines with DIR for the run's folder) in a new
// folder that lives as long as the result.
std::unique_ptr<sky::testing::ScratchFolder> RunGame(const std::string& name, const std::string& ads, std::string script,
                                                     int frames = 1200) {
  auto folder = std::make_unique<sky::testing::ScratchFolder>("offers_" + name);
  const fs::path& dir = folder->path();
  // Put in front to keep the script in time order: the callers' own lines begin at 0.5.
  script = "0.1 clickui StartShop/StartShopCanvas/Card/BoyButton\n" + script;  // a fresh folder: the first launch's choice
  for (std::size_t at = script.find("DIR"); at != std::string::npos; at = script.find("DIR", at))
    script.replace(at, 3, dir.string());
  // The frame count has to carry the run to the script's quit line. The offer scripts quit at 4.1
  // and use the default 1200; the wheel's quits at 70.1 and passes 4500.
  const sky::testing::CommandResult run = sky::testing::RunScriptedGame(
      SKYHOP_EXE, dir, "script", script, {"--seed", "3", "--frames", std::to_string(frames), "--ads", ads});
  // EXPECT, because a gtest ASSERT cannot return from a function that has a result. After a failed
  // run the caller therefore still goes on to read the dumps.
  EXPECT_EQ(run.code, 0) << run.output;
  return folder;
}

// A dump that was not written makes the parse throw, which ends the test as a failure.
Json Read(const fs::path& dir, const char* file) { return Json::parse(std::ifstream(dir / file)); }

// Index 1, the height, is left out, so a jump or a fall does not count as walking: from [0, 5, 0]
// to [3, 1, 4] is 5.
double Distance2D(const Json& a, const Json& b) {
  double dx = a[0].get<double>() - b[0].get<double>(), dz = a[2].get<double>() - b[2].get<double>();
  return std::sqrt(dx * dx + dz * dz);
}

// From the spawn, forward and to the left into the "+3 jumps" ring; stop; answer yes; walk on.
constexpr const char* kOfferScript =
    "0.5 axis Vertical 1\n"
    "0.5 axis Horizontal -1\n"
    "1.95 axis Vertical 0\n"
    "1.95 axis Horizontal 0\n"
    "2.4 dump DIR/question.json\n"
    "2.5 clickui OffersCanvas/AdOffer/Card/YesButton\n"
    "3.0 dump DIR/answered.json\n"
    "3.1 axis Vertical 1\n"
    "3.6 axis Vertical 0\n"
    "4.0 dump DIR/end.json\n"
    "4.1 quit\n";

// The yes click at 2.5 lies between the first two dumps, and the walk from 3.1 to 3.6 between the
// last two, so each pair of dumps isolates one effect.
TEST(OffersRun, AWatchedAdvertisementPaysTheJumpOfferOnce) {
  const auto folder = RunGame("fill", "fill", kOfferScript);
  const fs::path& dir = folder->path();
  Json q = Read(dir, "question.json"), a = Read(dir, "answered.json"), e = Read(dir, "end.json");
  EXPECT_EQ(q["offers"]["rewarded"]["zone"], "PlazaJumps");
  EXPECT_EQ(q["offers"]["question"], "Do you want to add 3 jumps for viewing ads?");
  EXPECT_FALSE(q["hud"]["gameHudShown"].get<bool>());
  // Measured against the dump taken before the answer, so the count the game starts with does not
  // matter.
  EXPECT_EQ(a["game"]["MaxJumpCount"], q["game"]["MaxJumpCount"].get<int>() + 3);
  EXPECT_EQ(a["ads"]["shows"]["rewarded"], 1);
  EXPECT_FALSE(a["offers"]["rewarded"]["taken"].get<bool>());
  EXPECT_TRUE(a["offers"]["question"].is_null());
  EXPECT_TRUE(a["hud"]["gameHudShown"].get<bool>());
  EXPECT_EQ(e["game"]["MaxJumpCount"], a["game"]["MaxJumpCount"]) << "paid once";
  EXPECT_GT(Distance2D(e["player"]["position"], a["player"]["position"]), 1) << "the controls are back";
}

// The script is the one of the watched run and only the advertisement mode differs. Both later
// dumps are compared with the question's, so a late payment would show too.
TEST(OffersRun, AFailedAdvertisementPaysNothingAndGivesTheControlsBack) {
  const auto folder = RunGame("fail", "fail", kOfferScript);
  const fs::path& dir = folder->path();
  Json q = Read(dir, "question.json"), a = Read(dir, "answered.json"), e = Read(dir, "end.json");
  EXPECT_EQ(q["offers"]["rewarded"]["zone"], "PlazaJumps");
  EXPECT_EQ(a["game"]["MaxJumpCount"], q["game"]["MaxJumpCount"]);
  EXPECT_EQ(e["game"]["MaxJumpCount"], q["game"]["MaxJumpCount"]);
  EXPECT_FALSE(a["offers"]["rewarded"]["taken"].get<bool>());
  EXPECT_TRUE(a["hud"]["gameHudShown"].get<bool>());
  EXPECT_GT(Distance2D(e["player"]["position"], a["player"]["position"]), 1) << "the controls are back";
}

// The dump at 2.5 must fall while the wheel turns and the one at 8.0 after it has stopped; a
// longer spin duration means moving the later lines.
TEST(OffersRun, TheWheelSpinsPaysAndWaitsOutItsCooldown) {
  const auto folder = RunGame("wheel", "instant",
                     "0.5 clickui GameCanvas/HudButtons/LuckWheelButton\n"
                     "0.8 dump DIR/open.json\n"
                     "1.0 clickui LuckSpinCanvas/Card/SpinButton\n"
                     "2.5 dump DIR/spinning.json\n"
                     "8.0 dump DIR/stopped.json\n"
                     "8.2 clickui LuckSpinCanvas/Card/CloseButton\n"
                     "70.0 dump DIR/later.json\n"
                     "70.1 quit\n",
                     4500);
  const fs::path& dir = folder->path();
  Json o = Read(dir, "open.json"), s = Read(dir, "spinning.json"), t = Read(dir, "stopped.json"),
       l = Read(dir, "later.json");
  EXPECT_TRUE(o["wheel"]["open"].get<bool>());
  EXPECT_TRUE(o["wheel"]["warning"].get<bool>()) << "a spin is available";
  EXPECT_TRUE(s["wheel"]["spinning"].get<bool>());
  EXPECT_FALSE(s["wheel"]["spinButton"]["interactable"].get<bool>());
  EXPECT_FALSE(t["wheel"]["spinning"].get<bool>());
  ASSERT_TRUE(t["wheel"]["lastReward"].is_object());
  EXPECT_EQ(t["wheel"]["spinsPaid"], 1);
  const Json& r = t["wheel"]["lastReward"];
  const std::string type = r["type"];
  // The test does not assume which reward is drawn: it reads the type and checks the counter that
  // belongs to it.
  if (type == "Wins") {
    EXPECT_EQ(t["game"]["Wins"], o["game"]["Wins"].get<int>() + r["intValue"].get<int>());
  } else if (type == "Jumps") {
    EXPECT_EQ(t["game"]["MaxJumpCount"], o["game"]["MaxJumpCount"].get<int>() + r["intValue"].get<int>());
  } else {
    // At least, not exactly: a height gained on top of the reward does not fail the run.
    EXPECT_GE(t["game"]["MaxJumpHeight"].get<double>(),
              o["game"]["MaxJumpHeight"].get<double>() + r["floatValue"].get<double>());
  }
  // The sector under the pointer is the one drawn, and its art shows the reward paid.
  const int a = t["wheel"]["chosenSector"], n = t["wheel"]["sectors"];
  // Rewards and drawn sectors are numbered in opposite directions. With 8 sectors and sector 3
  // under the pointer the reward is number 5; sector 0 gives 8 % 8 = 0, which is why the remainder
  // is needed.
  EXPECT_EQ(r["index"], (n - a) % n);
  const std::string art = t["ui"]["LuckSpinCanvas/Card/Wheel/Reward" + std::to_string(a) + "/Amount"]["text"];
  // The art shows a height as a hundredth of its value without decimals, so 500 reads "+5m"; wins
  // and jumps read as they are, such as "+2".
  const std::string paid = type == "Height" ? "+" + std::to_string(static_cast<int>(r["floatValue"].get<double>() / 100)) + "m"
                                            : "+" + std::to_string(r["intValue"].get<int>());
  EXPECT_EQ(art, paid);
  EXPECT_TRUE(t["wheel"]["cooldown"].get<bool>());
  // Only the minutes are compared, so the exact second of the start does not matter. With 300
  // seconds counted from the click at 1.0, 293 are left at 8.0 (04:53) and 231 at 70.0 (03:51).
  EXPECT_EQ(t["wheel"]["cooldownText"].get<std::string>().substr(0, 3), "04:");
  EXPECT_FALSE(t["wheel"]["warning"].get<bool>());
  EXPECT_FALSE(l["wheel"]["open"].get<bool>());
  EXPECT_EQ(l["wheel"]["externalCooldownText"].get<std::string>().substr(0, 3), "03:") << "shown outside";
  // Counted over the whole run: the one spin showed one advertisement.
  EXPECT_EQ(l["ads"]["shows"]["rewarded"], 1);
}

}  // namespace
