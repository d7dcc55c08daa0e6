// Headless runs of the real game from a fresh data folder: the start shop
// shows and the girl is chosen; the next run buys a new top and a new name in
// the outfit shop through an advertisement; the run after shows both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/json.h"
#include "game/shop/wardrobe.h"
#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/text_file.h"

namespace {

namespace fs = std::filesystem;
using sky::testing::ReadJsonFile;

class ShopsRun : public ::testing::Test {
 protected:
  // One run with `script`; its final state dump.
  sky::Json Run(const std::string& name, const std::string& script, const std::string& ads) {
    sky::testing::CommandResult run = sky::testing::RunScriptedGame(
        SKYHOP_EXE, dir_, name, script,
        {"--frames", "600", "--seed", "3", "--ads", ads, "--dump-state", (dir_ / (name + ".json")).string()});
    EXPECT_EQ(run.code, 0) << run.output;
    return ReadJsonFile(dir_ / (name + ".json"));
  }
  sky::Json Dumped(const std::string& file) { return ReadJsonFile(dir_ / file); }

  const sky::testing::ScratchFolder scratch_{"shops_run"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(ShopsRun, TheGirlIsChosenThenATopAndANameAreBoughtAndBothLast) {
  // 1. A fresh data folder: the start shop shows; the girl is chosen.
  sky::Json first = Run("first",
                        "0.5 dump " + (dir_ / "shown.json").string() +
                            "\n1.0 clickui StartShop/StartShopCanvas/Card/GirlButton\n2.0 quit\n",
                        "instant");
  EXPECT_EQ(Dumped("shown.json")["shops"]["open"], "StartShop");
  EXPECT_EQ(first["shops"]["open"], "");
  sky::Json save = ReadJsonFile(dir_ / "data" / "gamesave.json");
  ASSERT_FALSE(save.is_null());
  const game::OutfitConfig& girl = *game::ShippedWardrobe().Look("girl");
  for (const auto& rec : save["playerOutfit"]) {
    const game::OutfitEntry* e = game::FindOutfitEntry(girl, rec["categoryName"].get<std::string>());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rec["activeItems"].get<std::vector<std::string>>(), e->items) << e->category;
  }

  // 2. The outfit shop: the next top, a new name, confirmed by a watched advertisement.
  sky::Json second = Run("second",
                         "1.0 clickui GameCanvas/HudButtons/OutfitButton\n"
                         "1.5 clickui OutfitShopCanvas/Card/Side/Categories/Top/Plus\n"
                         "2.0 clickui OutfitShopCanvas/Card/Side/NameRow/NameInput\n"
                         "2.1 key LeftControl down\n"
                         "2.2 key A down\n"
                         "2.3 key A up\n"
                         "2.3 key LeftControl up\n"
                         "2.4 text Небо\n"
                         "2.6 clickui OutfitShopCanvas/Card/Side/BuyButton\n"
                         "8.0 quit\n",
                         "fill");
  std::string top = second["outfit"]["Top"][0];
  EXPECT_NE(top, game::FindOutfitEntry(girl, "Top")->items[0]);
  EXPECT_EQ(second["game"]["playerName"], "Небо");
  EXPECT_EQ(second["shops"]["open"], "");

  // 3. The next launch shows both (quitting saved them).
  sky::Json third = Run("third", "1.0 quit\n", "instant");
  EXPECT_EQ(third["shops"]["open"], "");
  EXPECT_EQ(third["outfit"]["Top"][0], top);
  EXPECT_EQ(third["game"]["playerName"], "Небо");
}

}  // namespace
