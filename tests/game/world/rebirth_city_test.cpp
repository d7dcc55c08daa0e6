// Rebirth, the portal, the summit sign and the climbing shortcut built into
// the city of the tests, with the HUD and the climb loop; and the real game,
// headless and scripted, rebirthing on the pad from a save with enough wins.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "engine/core/state_dump.h"
#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/ui/ui.h"
#include "game/ads/cas_manager.h"
#include "game/ads/platform/ad_network.h"
#include "game/save/game_restart_manager.h"
#include "game/save/game_save_manager.h"
#include "game/save/save_setup.h"
#include "game/core/camera_controller.h"
#include "game/ui/hud_builder.h"
#include "game/ui/player_ui_manager.h"
#include "game/world/climbing_shortcut.h"
#include "game/world/portal_controller.h"
#include "game/world/rebirth_controller.h"
#include "game/world/rebirth_setup.h"
#include "game/world/summit_sign.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"

namespace game::testing {
namespace {

class RebirthCity : public WorldTest {
 protected:
  CityScene scene;
  RebirthWorld built;
  void SetUp() override {
    CityOptions o;
    AddHud(o);
    AddClimbLoop(o);
    AddRebirth(o);
    o.extensions.push_back({.name = "test",
                            .build = [this](CityBuild& b) { scene = b.scene; },
                            .link = [this](CityBuild& b) { built = *b.Find<RebirthWorld>(); }});
    RegisterCityScenes(world(), o);
    world().LoadScene("TestCity");
    StepFrames(1);
  }
  GameManager& gm() { return *GameManager::Instance(); }
};

TEST_F(RebirthCity, EveryPieceStandsInTheCityWired) {
  ASSERT_NE(built.station, nullptr);
  ASSERT_NE(built.portal, nullptr);
  ASSERT_NE(built.sign, nullptr);
  ASSERT_NE(built.shortcut, nullptr);
  EXPECT_FALSE(built.rebirthCanvas->activeSelf());
  EXPECT_TRUE(built.station->rebirthBonusObject->activeSelf());
  EXPECT_EQ(gm().portalController.get(), built.portal);
  EXPECT_FALSE(built.portal->isOpen);
  EXPECT_EQ(built.portal->portalStatusText->text(), "NEW LOCATION\nCOMING SOON!!!");
  // The HUD's button opens the panel from anywhere.
  ASSERT_TRUE(built.station->openRebirthUIButton);
  built.station->openRebirthUIButton->Click();
  EXPECT_TRUE(built.rebirthCanvas->activeSelf());
  EXPECT_EQ(built.station->winsForRebirthText->text(), "10");
  built.station->exitButton->Click();
  EXPECT_FALSE(built.rebirthCanvas->activeSelf());
  // The summit: Tower02's roof wins once (2 wins), its trophy on it.
  ASSERT_NE(built.summitZone, nullptr);
  EXPECT_TRUE(built.summitZone->oneTimeWin);
  EXPECT_EQ(built.sign->signText->text(), "2 wins await you on top of the skyscraper");
  EXPECT_FALSE(built.sign->conquered());
  // The shortcut at Tower01's foot goes to its balcony at 16 m.
  ASSERT_NE(built.climbPoint, nullptr);
  EXPECT_NEAR(built.climbPoint->transform().position().y, 17.1f, 0.01f);
  EXPECT_EQ(built.shortcut->mainGameCanvas.get(), world().FindWithTag("GameCanvas"));
  EXPECT_FALSE(log().Contains("ClimbingBonusController: Not all references"));
  EXPECT_FALSE(log().Contains("SignController:"));
  EXPECT_FALSE(log().Contains("PortalController: "));
  // Their dump keys.
  auto dump = sky::StateDump::Collect(world());
  for (const char* key : {"rebirth", "portal", "signs", "shortcut"}) EXPECT_TRUE(dump.contains(key)) << key;
  EXPECT_EQ(dump["rebirth"]["winsForRebirth"], 10);
  EXPECT_EQ(dump["signs"].size(), 1u);
}

// A player standing at the pad with a rebirth in reach, seen from the usual
// orbit: the station's text reads whole on screen, between the HUD's counters
// and the lines over the player's head, on a desktop and on an upright phone.
TEST_F(RebirthCity, AtThePadTheStationTextStaysOnScreenAndClearOfThePlayersLines) {
  struct Case {
    int width, height;
    float pitch;
  };
  const Case cases[] = {{1280, 720, 20}, {720, 1280, 20}, {1280, 720, 35}, {720, 1280, 35}};
  RebirthController& station = *built.station;
  const sky::Transform& at = station.transform();
  const sky::Vec3 front = at.forward();
  gm().ApplyWinBonus(10);
  // On the plinth, a step short of the pad: inside the station's trigger, the panel still shut.
  MoveTo(*scene.player, at.position() + front * 1.9f + sky::Vec3(0, 1.6f, 0));
  StepSeconds(0.5f);
  ASSERT_TRUE(station.infoText->gameObject().activeInHierarchy());
  ASSERT_FALSE(built.rebirthCanvas->activeSelf());
  PlayerUIManager& labels = *PlayerUIManager::Instance();
  CameraController& cam = *CameraController::Instance();
  auto& ui = sky::UiSystem::Of(world());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " pitch " + std::to_string(c.pitch));
    sky::Screen::SetSize(c.width, c.height);
    ui.SetScreenSize(c.width, c.height);
    cam.SetRotation(std::atan2(front.x, front.z) * sky::kRad2Deg, c.pitch);
    cam.SetZoom(cam.initialDistance - cam.desiredDistance);
    StepSeconds(1.5f);
    ui.SetWorldCamera(sky::Camera::main()->viewProjectionMatrix());
    const sky::Rect text = station.infoText->GetComponent<sky::RectTransform>()->ScreenRect();
    EXPECT_GE(text.x, 0);
    EXPECT_LE(text.xMax(), static_cast<float>(c.width));
    EXPECT_LE(text.yMax(), static_cast<float>(c.height) * 0.9f) << "below the HUD's counters";
    for (sky::Label* line : {labels.PlayerNickName.get(), labels.CurrentHeightText.get(), labels.JumpsLeftText.get()}) {
      const sky::Rect r = line->GetComponent<sky::RectTransform>()->ScreenRect();
      EXPECT_LE(r.yMax(), text.y) << line->gameObject().name() << " reaches into the station's text";
    }
  }
}

TEST_F(RebirthCity, ThePortalOpensAtTheThirdWinAndTheConqueredSummitSaysSo) {
  gm().ApplyWinBonus(2);
  EXPECT_FALSE(built.portal->isOpen);
  // The summit's roof: the win, then the question answered, then the zone is gone.
  MoveTo(*scene.player, built.summitZone->transform().position() + sky::Vec3(0, 1.5f, 0));
  StepFrames(1);
  EXPECT_EQ(gm().Wins, 4);
  EXPECT_TRUE(built.portal->isOpen) << "opened in the frame of the win";
  for (auto* b : world().FindObjectsOfType<sky::Button>())
    if (b->gameObject().name() == "NoButton" && b->gameObject().activeInHierarchy()) b->Click();
  StepFrames(3);
  EXPECT_TRUE(built.sign->conquered());
  EXPECT_EQ(built.sign->signText->text(), "The skyscraper has been conquered");
  EXPECT_FALSE(built.sign->animatedObject);
  auto dump = sky::StateDump::Collect(world());
  EXPECT_TRUE(dump["portal"]["isOpen"].get<bool>());
  EXPECT_TRUE(dump["portal"]["sparkle"].get<bool>());
  EXPECT_TRUE(dump["signs"][0]["conquered"].get<bool>());
}

TEST_F(RebirthCity, TheShortcutCarriesThePlayerToItsBalconyAfterAWatchedAdvertisement) {
  AdNetwork::Of(world()).SetMode(AdNetworkMode::Instant);
  world().CreateObject("CASManager").AddComponent<CASManager>();
  StepSeconds(1);
  MoveTo(*scene.player, built.shortcut->transform().position() + sky::Vec3(0, 1.5f, 0));
  StepFrames(1);
  ASSERT_TRUE(built.shortcutCanvas->activeSelf());
  sky::GameObject* hud = built.shortcut->mainGameCanvas.get();
  ASSERT_NE(hud, nullptr);
  EXPECT_FALSE(hud->activeSelf());
  built.shortcut->yesButton->Click();
  StepFrames(2);
  EXPECT_LT(glm::distance(scene.player->transform().position(), built.climbPoint->transform().position()), 1.2f);
  EXPECT_TRUE(hud->activeSelf());
  StepSeconds(1);
  EXPECT_GT(scene.player->transform().position().y, 15.5f) << "standing on the balcony";
}

// The real game from a save holding 12 wins, the character a few steps from
// the pad: walk on, rebirth, quit; the dumps and the save written at the end.
TEST(RebirthRun, FromASaveWithEnoughWinsThePlayerWalksOntoThePadAndRebirths) {
  namespace fs = std::filesystem;
  const sky::testing::ScratchFolder scratch("rebirth");
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "gamesave.json")
      << R"({"playerName":"Glimvault007","wins":12,"maxJumpCount":3,"maxJumpHeight":1500.0,)"
         R"("autoMaxJumpHeightIncrement":10,"rebirthCount":0,"winsForRebirth":10,"winsIncrementStep":5,)"
         R"("rebirthBonus":50.0,"rebirthBonusIncrement":10.0,"lastPosition":{"x":0.0,"y":0.0,"z":16.0}})";
  // The character faces away from the station: it walks back onto the pad.
  std::ofstream(dir / "run.txt") << "0.5 axis Vertical -1\n"
                                    "0.8 axis Vertical 0\n"
                                    "1.5 dump " << (dir / "pad.json").string() << "\n"
                                 << "1.7 clickui RebirthCanvas/Card/ApplyButton\n"
                                    "2.5 dump " << (dir / "after.json").string() << "\n"
                                 << "2.6 quit\n";
  const sky::testing::CommandResult run = sky::testing::RunHeadlessGame(
      SKYHOP_EXE, dir / "data", {"--seed", "5", "--frames", "600", "--input", (dir / "run.txt").string()},
      dir / "out.txt");
  ASSERT_EQ(run.code, 0) << run.output;
  auto read = [&](const fs::path& f) { return nlohmann::json::parse(std::ifstream(f)); };

  auto pad = read(dir / "pad.json");
  EXPECT_TRUE(pad["rebirth"]["panelShown"].get<bool>()) << "on the pad";
  EXPECT_TRUE(pad["rebirth"]["applyInteractable"].get<bool>());
  EXPECT_TRUE(pad["portal"]["isOpen"].get<bool>()) << "the loaded wins open the portal";
  EXPECT_EQ(pad["game"]["Wins"], 12);

  auto after = read(dir / "after.json");
  EXPECT_EQ(after["game"]["Wins"], 0);
  EXPECT_EQ(after["game"]["MaxJumpCount"], 1);
  EXPECT_EQ(after["game"]["MaxJumpHeight"], 100.0);
  EXPECT_EQ(after["rebirth"]["rebirthCount"], 1);
  EXPECT_EQ(after["rebirth"]["autoMaxJumpHeightIncrement"], 60);
  EXPECT_FALSE(after["rebirth"]["panelShown"].get<bool>());
  EXPECT_EQ(after["ui"]["GameCanvas/WinsTextPanel/WinsText"]["text"], "0") << "the HUD shows it";
  EXPECT_EQ(after["ui"]["GameCanvas/HeightTextPanel/HeightText"]["text"], "1.0m");

  auto save = read(dir / "data" / "gamesave.json");
  EXPECT_EQ(save["wins"], 0);
  EXPECT_EQ(save["rebirthCount"], 1);
  EXPECT_EQ(save["winsForRebirth"], 15);
  EXPECT_EQ(save["rebirthBonus"], 60.0);
  EXPECT_EQ(save["autoMaxJumpHeightIncrement"], 60);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The settings' restart with the save system in the city: the rebirth goes back
// to its starting values and the next launch starts a new game.
class RebirthRestart : public WorldTest {
 protected:
  const sky::testing::DataFolder data{"rebirth_restart"};
  void SetUp() override {
    CityOptions o;
    AddHud(o);
    AddSaveSystem(o);
    AddClimbLoop(o);
    AddRebirth(o);
    RegisterCityScenes(world(), o);
    world().LoadScene("TestCity");
    StepFrames(2);
  }
};

TEST_F(RebirthRestart, TheRestartPutsTheRebirthBackToItsStart) {
  auto* station = world().FindObjectOfType<RebirthController>();
  ASSERT_NE(station, nullptr);
  GameManager::Instance()->Wins = 10;
  station->ApplyRebirth();
  ASSERT_EQ(station->rebirthCount, 1);
  GameManager::Instance()->Wins = 15;
  station->ApplyRebirth();
  ASSERT_EQ(station->rebirthCount, 2);
  ASSERT_TRUE(GameSaveManager::Instance()->SaveGame(false));
  ASSERT_TRUE(GameSaveManager::Instance()->FlushWrites());
  sky::Ref<RebirthController> old = station;
  GameRestartManager::Instance()->RestartGame();
  StepFrames(3);
  EXPECT_FALSE(old);
  auto* fresh = world().FindObjectOfType<RebirthController>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->rebirthCount, 0);
  EXPECT_EQ(fresh->winsForRebirth, 10);
  EXPECT_FLOAT_EQ(fresh->rebirthBonus, 50);
  EXPECT_EQ(GameManager::Instance()->autoMaxJumpHeightIncrement, 10);
  EXPECT_TRUE(log().Contains("[GameRestartManager] Сбрасываем RebirthController..."));
}

}  // namespace
}  // namespace game::testing
