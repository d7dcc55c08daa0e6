// Two headless runs of the real game: from a save with 100 wins the player
// walks into the cheapest egg shop, hatches one pet and walks on with it; a
// second launch on the same save has the same pet in the same slot.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/json.h"
#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/text_file.h"

namespace {

namespace fs = std::filesystem;
using sky::testing::ReadJsonFile;

sky::Json RunGame(const fs::path& dir, const std::string& name, const std::string& script, int frames) {
  sky::testing::CommandResult run = sky::testing::RunScriptedGame(
      SKYHOP_EXE, dir, name, script,
      {"--frames", std::to_string(frames), "--seed", "3", "--dump-state", (dir / (name + ".json")).string()});
  EXPECT_EQ(run.code, 0) << run.output;
  return ReadJsonFile(dir / (name + ".json"));
}

TEST(PetsRun, AHatchedPetFollowsAndARelaunchKeepsItInItsSlot) {
  const sky::testing::ScratchFolder scratch("pets_run");
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "gamesave.json")
      << R"({"playerName":"Glimvault007","wins":100,"maxJumpCount":3,"maxJumpHeight":1000,)"
         R"("autoMaxJumpHeightIncrement":10,"lastPosition":{"x":0,"y":0,"z":8},"pets":[],)"
         R"("petShopData":{"freePetsReceived":0}})";
  // West (the camera looks down -z, so right is -x) into the 5-win shop's zone,
  // hatch one, wait for the reveal, then walk back east.
  sky::Json first = RunGame(dir, "buy",
                        "0.5 axis Horizontal 1\n"
                        "1.92 axis Horizontal 0\n"
                        "2.5 dump " + (dir / "open.json").string() + "\n"
                        "2.6 clickui EggShop5ZoneCanvas/ShopPanel/GetPetButton\n"
                        "10.0 axis Horizontal -1\n"
                        "10.6 axis Horizontal 0\n"
                        "12.0 quit\n",
                        900);
  const sky::Json open = ReadJsonFile(dir / "open.json");
  ASSERT_FALSE(open.is_null());
  EXPECT_TRUE(open.at("pets").at("eggShops")[0].at("open").get<bool>()) << open.at("pets").dump();

  const sky::Json& pets = first.at("pets");
  ASSERT_EQ(pets.at("owned").size(), 1u) << pets.dump();
  EXPECT_EQ(first.at("game").at("Wins"), 95);
  ASSERT_EQ(pets.at("equipped").size(), 1u);
  const std::string name = pets.at("equipped")[0].at("name");
  EXPECT_EQ(pets.at("equipped")[0].at("slot"), 1);
  EXPECT_FALSE(pets.at("eggShops")[0].at("open").get<bool>()) << "the reveal's end closed the shop";
  // The pet kept up with the walk: about 1.4 units from the character (slot 1, y 1 up).
  const auto& at = pets.at("equipped")[0].at("position");
  const auto& me = first.at("player").at("position");
  const float dx = at[0].get<float>() - me[0].get<float>(), dz = at[2].get<float>() - me[2].get<float>();
  EXPECT_LT(std::sqrt(dx * dx + dz * dz), 2.0f);
  EXPECT_GT(pets.at("multiplierSum").get<float>(), 0);

  sky::Json second = RunGame(dir, "again", "1.0 quit\n", 120);
  const sky::Json& again = second.at("pets");
  EXPECT_EQ(again.at("owned"), pets.at("owned"));
  ASSERT_EQ(again.at("equipped").size(), 1u) << again.dump();
  EXPECT_EQ(again.at("equipped")[0].at("name"), name);
  EXPECT_EQ(again.at("equipped")[0].at("slot"), 1);
  EXPECT_EQ(second.at("game").at("Wins"), 95);
}

}  // namespace
