// Headless runs of the real game from a fresh data folder: the start shop
// shows and the girl is chosen; the next run buys a new top and a new name in
// the outfit shop through an advertisement; the run after shows both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/core/json.h"
#include "game/shop/wardrobe.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ShopsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skyhop_shops_run_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // One run with `script`; its final state dump.
  sky::Json Run(const std::string& name, const std::string& script, const std::string& ads) {
    std::ofstream(dir_ / (name + ".txt")) << script;
    std::string cmd = std::string(SKYHOP_EXE) + " --headless --frames 600 --seed 3 --ads " + ads + " --data-dir " +
                      (dir_ / "data").string() + " --input " + (dir_ / (name + ".txt")).string() + " --dump-state " +
                      (dir_ / (name + ".json")).string() + " > " + (dir_ / (name + ".out")).string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << Slurp(dir_ / (name + ".out"));
    sky::Result<sky::Json> dump = sky::ParseJson(Slurp(dir_ / (name + ".json")), name);
    EXPECT_TRUE(dump) << dump.message();
    return dump.value;
  }
  sky::Json Dumped(const std::string& file) {
    sky::Result<sky::Json> j = sky::ParseJson(Slurp(dir_ / file), file);
    EXPECT_TRUE(j) << j.message();
    return j.value;
  }
  fs::path dir_;
};

TEST_F(ShopsRun, TheGirlIsChosenThenATopAndANameAreBoughtAndBothLast) {
  // 1. A fresh data folder: the start shop shows; the girl is chosen.
  sky::Json first = Run("first",
                        "0.5 dump " + (dir_ / "shown.json").string() +
                            "\n1.0 clickui StartShop/StartShopCanvas/Card/GirlButton\n2.0 quit\n",
                        "instant");
  EXPECT_EQ(Dumped("shown.json")["shops"]["open"], "StartShop");
  EXPECT_EQ(first["shops"]["open"], "");
  sky::Result<sky::Json> parsedSave = sky::ParseJson(Slurp(dir_ / "data" / "gamesave.json"));
  ASSERT_TRUE(parsedSave) << parsedSave.reason;
  sky::Json& save = parsedSave.value;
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
