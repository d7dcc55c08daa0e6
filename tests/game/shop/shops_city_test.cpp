// The shops in the city of the tests: the start shop on a first launch and
// never again, the first save it writes, and the outfit shop's look and name
// surviving a relaunch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/state_dump.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_service_setup.h"
#include "game/ads/platform/ad_network.h"
#include "game/city/city_scene.h"
#include "game/core/core_setup.h"
#include "game/core/game_manager.h"
#include "game/core/player_input_manager.h"
#include "game/save/game_save_manager.h"
#include "game/save/save_setup.h"
#include "game/shop/shops_setup.h"
#include "game/shop/start_shop_screen.h"
#include "game/ui/hud_builder.h"
#include "tests/support/game_test_context.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/text_file.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

// Starts the test city on a data folder that outlives each launch, drives the shops by clicking
// buttons found by path, and reads the results from the state dump, the managers and the save
// file. Launch throws the world away but keeps the folder, so a second Launch in a test acts as a
// restart that finds what the first one wrote. With no save in the folder a launch stops at the
// start shop, so tests of the outfit shop choose a character first and then step frames until the
// category panels have their item lists.
class ShopsInTheCity : public sky::testing::GameTestContext {
 protected:
  // The world goes while the data folder is still the game's.
  void TearDown() override { ResetWorld(); }

  // An application start on the same data folder.
  void Launch() {
    ResetWorld();
    // Set after the reset, because the network belongs to the world, and before the scene loads.
    // Instant lets a purchase finish within a few frames.
    AdNetwork::Of(world()).SetMode(AdNetworkMode::Instant);
    CityOptions city;
    // Each of these calls adds its part to the options, which must be complete before the scenes
    // are registered with them.
    AddCore(city);
    AddAdService(city);
    AddHud(city);
    AddSaveSystem(city);
    AddShops(city);
    RegisterCityScenes(world(), city);
    world().LoadScene("TestCity");
    StepFrames(3);
  }

  // The tests rely on this giving null for a hidden object too: that is how they check that the
  // HUD is away.
  sky::GameObject* Find(const char* path) { return world().Find(path); }
  // Gives null when the path finds nothing, so a click on a wrong or hidden path fails at the
  // call.
  sky::Button* ButtonAt(const char* path) {
    sky::GameObject* go = Find(path);
    return go ? go->GetComponent<sky::Button>() : nullptr;
  }
  sky::Json Dump() { return sky::StateDump::Collect(world()); }
  // Escape as the app delivers it: the key goes to the UI first (to the field
  // being edited, if any), then the game sees it go down.
  void Escape() {
    sky::UiSystem::Of(world()).KeyDown(sky::UiKey::Escape);
    auto& input = world().System<sky::InputSystem>();
    input.InjectKey(sky::Key::Escape, true);
    // The press needs a frame of its own for the game to see the key go down. The release gets
    // another, so that a second Escape() counts as a new press.
    StepFrames(1);
    input.InjectKey(sky::Key::Escape, false);
    StepFrames(1);
  }
  OutfitConfig PlayerLook() {
    return CollectOutfit(*world().FindWithTag("Player")->FindChild("Characters/Parts"));
  }
  sky::Json SavedFile() {
    return sky::ParseJson(sky::testing::ReadFile(dir_ / GameSaveManager::kFileName)).value;  // null when the save cannot be parsed
  }
  // The expected look comes from the shipped wardrobe itself, so the tests follow changes to its
  // items. The wardrobe must have a look called "girl".
  static const OutfitConfig& Girl() { return *ShippedWardrobe().Look("girl"); }

  // Declared before dir_, which refers to its path: members are built in the order of declaration.
  const sky::testing::DataFolder data_{"shops", sky::testing::DataFolder::Config::Here};
  const fs::path& dir_ = data_.path();
};

TEST_F(ShopsInTheCity, AFirstLaunchShowsTheStartShopWithTheHudAndControlsAway) {
  Launch();
  EXPECT_EQ(Dump()["shops"]["open"], "StartShop");
  ASSERT_NE(Find("StartShop/StartShopCanvas/Card/GirlButton"), nullptr);
  EXPECT_FALSE(Find("GameCanvas")) << "the HUD is hidden";
  EXPECT_FALSE(PlayerInputManager::Instance()->controlsEnabled);
  // Goes past the one-second mark, when the HUD is hidden a second time.
  StepSeconds(1.2);
  EXPECT_FALSE(Find("GameCanvas")) << "and hidden again after a second";
}

TEST_F(ShopsInTheCity, ChoosingTheGirlDressesThePlayerAndWritesTheFirstSaveAtOnce) {
  Launch();
  ButtonAt("StartShop/StartShopCanvas/Card/GirlButton")->Click();
  // Read straight after the click, with no frame stepped: the choice takes effect within the click
  // itself.
  EXPECT_EQ(PlayerLook(), Girl());
  sky::Json saved = SavedFile();
  // The loop below reads the records, so the test stops here if the file is absent or cannot be
  // parsed.
  ASSERT_TRUE(saved.is_object()) << "the save file is on disk right after the choice";
  for (const OutfitEntry& e : Girl()) {
    // The records are searched by category name, so their order in the file does not matter. The
    // flag catches a category that was not saved, which the inner loop alone would pass over in
    // silence.
    bool found = false;
    for (const auto& rec : saved["playerOutfit"])
      if (rec["categoryName"] == e.category) {
        found = true;
        EXPECT_EQ(rec["activeItems"].get<std::vector<std::string>>(), e.items) << e.category;
      }
    EXPECT_TRUE(found) << e.category;
  }
  EXPECT_TRUE(Find("GameCanvas"));
  EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
  // The manager outlives the click until the frame ends, so its absence is checked after the step
  // below.
  EXPECT_TRUE(world().FindObjectOfType<StartShopManager>(true)) << "the object goes at the end of the frame";
  StepFrames(1);
  EXPECT_FALSE(world().FindObjectOfType<StartShopManager>(true));
  EXPECT_EQ(Dump()["shops"]["open"], "");
  // Passes the moment when the HUD would be hidden again if the start shop were still waiting for
  // a choice.
  StepSeconds(1.5);
  EXPECT_TRUE(Find("GameCanvas")) << "a choice within the first second leaves the HUD up";
}

TEST_F(ShopsInTheCity, TheNextLaunchLoadsTheChosenLookAndNeverShowsTheStartShop) {
  Launch();
  ButtonAt("StartShop/StartShopCanvas/Card/GirlButton")->Click();
  StepFrames(2);
  Launch();
  EXPECT_FALSE(world().FindObjectOfType<StartShopManager>(true));
  EXPECT_EQ(Dump()["shops"]["open"], "");
  // Nothing was chosen in this launch, so the look can only come from the save.
  EXPECT_EQ(PlayerLook(), Girl());
  EXPECT_TRUE(Find("GameCanvas"));
}

TEST_F(ShopsInTheCity, QuittingBeforeAChoiceShowsTheStartShopAgain) {
  Launch();
  // Time alone must not write a save; the file is checked for after the relaunch.
  StepSeconds(2);
  Launch();  // the app went away without a choice
  EXPECT_EQ(Dump()["shops"]["open"], "StartShop");
  EXPECT_FALSE(fs::exists(dir_ / GameSaveManager::kFileName));
}

TEST_F(ShopsInTheCity, ALookAndANameBoughtInTheOutfitShopSurviveARelaunch) {
  const std::string name = "a\"b\\<i>Ж</i>";  // quotes, a backslash, markup: just text
  Launch();
  ButtonAt("StartShop/StartShopCanvas/Card/BoyButton")->Click();
  StepFrames(10);  // the category panels' item lists
  ButtonAt("GameCanvas/HudButtons/OutfitButton")->Click();
  EXPECT_EQ(Dump()["shops"]["open"], "OutfitShop");
  EXPECT_FALSE(PlayerInputManager::Instance()->controlsEnabled);
  // Steps the preview on from the boy's own top.
  ButtonAt("OutfitShopCanvas/Card/Side/Categories/Top/Plus")->Click();
  std::vector<std::string> top = Dump()["shops"]["preview"]["Top"].get<std::vector<std::string>>();
  // The step could also land on wearing nothing, which would leave no item to follow through the
  // purchase.
  ASSERT_EQ(top.size(), 1u);
  // The new top must differ from the one the boy started with, or the checks after the purchase
  // would prove nothing.
  EXPECT_NE(top, FindOutfitEntry(*ShippedWardrobe().Look("boy"), "Top")->items);
  Find("OutfitShopCanvas/Card/Side/NameRow/NameInput")->GetComponent<sky::InputField>()->SetText(name);
  ButtonAt("OutfitShopCanvas/Card/Side/BuyButton")->Click();
  StepFrames(3);
  EXPECT_EQ(Dump()["shops"]["open"], "");
  EXPECT_EQ(Dump()["outfit"]["Top"].get<std::vector<std::string>>(), top);
  EXPECT_EQ(GameManager::Instance()->playerName, name);
  ASSERT_TRUE(GameSaveManager::Instance()->SaveGame(false));
  // The write has to be finished before the relaunch reads the same file.
  GameSaveManager::Instance()->FlushWrites();

  Launch();
  // No button is clicked after this launch, so both the top and the name were loaded from the
  // folder.
  EXPECT_EQ(Dump()["outfit"]["Top"].get<std::vector<std::string>>(), top);
  EXPECT_EQ(GameManager::Instance()->playerName, name);
  // Parsing undoes the escaping of the quote and the backslash, so the stored value is compared
  // with the plain name.
  EXPECT_EQ(SavedFile()["playerName"], name);
}

TEST_F(ShopsInTheCity, EscapeWhileRenamingEndsTheEditAndOnlyTheNextEscapeClosesTheOutfitShop) {
  Launch();
  ButtonAt("StartShop/StartShopCanvas/Card/BoyButton")->Click();
  StepFrames(10);
  // Kept from before the edit; the cancelled edit must bring the field back to it.
  const std::string name = GameManager::Instance()->playerName;
  ButtonAt("GameCanvas/HudButtons/OutfitButton")->Click();
  ASSERT_EQ(Dump()["shops"]["open"], "OutfitShop");
  auto* field = Find("OutfitShopCanvas/Card/Side/NameRow/NameInput")->GetComponent<sky::InputField>();
  ButtonAt("OutfitShopCanvas/Card/Side/NameRow/EditButton")->Click();
  ASSERT_TRUE(field->isFocused());
  // Typed through the UI system, so it reaches the field only because the edit button gave it
  // focus.
  sky::UiSystem::Of(world()).TextInput("Sky");

  // The same press goes to the field and then to the game, so the shop must not take the press
  // that ended the edit as its own signal to close.
  Escape();
  EXPECT_FALSE(field->isFocused()) << "the edit is over";
  EXPECT_EQ(field->text(), name) << "and the typed name is taken back";
  EXPECT_EQ(GameManager::Instance()->playerName, name);
  EXPECT_EQ(Dump()["shops"]["open"], "OutfitShop") << "the shop stays open";
  EXPECT_FALSE(PlayerInputManager::Instance()->controlsEnabled);

  Escape();
  EXPECT_EQ(Dump()["shops"]["open"], "") << "the next Escape closes the shop";
  EXPECT_TRUE(Find("GameCanvas"));
  EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
  // Closing must not apply the abandoned text either.
  EXPECT_EQ(GameManager::Instance()->playerName, name);
}

TEST_F(ShopsInTheCity, TheTwoClimbersStandApartEachAboveItsButtonOnAnyScreen) {
  Launch();
  struct Case {
    const char* screen;
    int width, height;
  };
  const Case cases[] = {
      {"desktop", 1280, 720},         {"phone upright", 720, 1280},    {"tall phone upright", 1080, 2400},
      {"phone on its side", 2400, 1080}, {"large desktop", 1920, 1080},
  };
  auto* stage = Find("StartShop/StartShopCanvas/Card/StageFrame/Stage");
  ASSERT_NE(stage, nullptr);
  const StageView& view = *stage->GetComponent<StageView>();
  sky::GameObject& boy = *Find("StartShop/StartShopStage/BoyModelSpot");
  sky::GameObject& girl = *Find("StartShop/StartShopStage/GirlModelSpot");
  // A podium's reach from its centre, rim included (world units).
  auto reach = [](sky::GameObject& spot) {
    // The rim's x scale is taken as its full width, halved and then scaled by its parent: a rim of
    // 2 under a spot of 0.5 reaches 0.5.
    return spot.FindChild("PodiumRim")->transform().localScale().x * 0.5f * spot.transform().localScale().x;
  };
  auto centreX = [&](const char* path) {
    return Find(path)->GetComponent<sky::RectTransform>()->ScreenRect().center().x;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // The same launch is resized for each case, so the stage view has to adapt an existing layout.
    // The frames below give it time to do so.
    sky::UiSystem::Of(world()).SetScreenSize(c.width, c.height);
    StepFrames(2);
    const sky::Rect picture = stage->GetComponent<sky::RectTransform>()->ScreenRect();
    // An orthographic size is half the visible height, and the picture's proportions turn it into
    // half the width: 1.5 with a 400 by 200 picture gives 3 world units.
    const float halfWidth = view.stageCamera->orthographicSize * picture.width / picture.height;
    // The stage camera looks back along −z: the picture's right is the stage's −x.
    auto onScreen = [&](sky::GameObject& spot) {
      // Dividing by halfWidth gives a position from -1 to 1 inside the picture, and half the
      // picture's width turns that into pixels. With a halfWidth of 2 and a picture 400 wide, a
      // spot at x = 1 lies 100 pixels left of the centre.
      return picture.center().x - spot.transform().localPosition().x / halfWidth * picture.width * 0.5f;
    };
    // Both values are in screen pixels, with 2 allowed for rounding.
    EXPECT_NEAR(onScreen(boy), centreX("StartShop/StartShopCanvas/Card/BoyButton"), 2) << "the boy above his button";
    EXPECT_NEAR(onScreen(girl), centreX("StartShop/StartShopCanvas/Card/GirlButton"), 2) << "the girl above hers";
    const float boyX = boy.transform().localPosition().x, girlX = girl.transform().localPosition().x;
    // The difference is signed, so this also fails if the two change places. The boy has the
    // larger stage x and so stands on the left of the picture.
    EXPECT_GT(boyX - girlX, reach(boy) + reach(girl)) << "the podiums stay apart";
    // The podium's outer edge is its distance from the middle plus its reach, and must not pass
    // the picture's edge.
    EXPECT_LE(std::fabs(boyX) + reach(boy), halfWidth) << "the boy's podium is whole in the picture";
    EXPECT_LE(std::fabs(girlX) + reach(girl), halfWidth) << "the girl's podium is whole in the picture";
    // Half the visible height, so at least 2.9 world units are in view from top to bottom, even on
    // narrow screens.
    EXPECT_GE(view.stageCamera->orthographicSize, 1.45f) << "the models are seen head to foot";
  }
}

}  // namespace
}  // namespace game::testing
