// The save with the real core gameplay: GameManager's start-up loads or shows
// the start shop, the character is teleported back, and the restart stops
// GameManager and brings the scene back at its defaults.
#include <gtest/gtest.h>

#include "game/save/game_auto_save.h"
#include "game/save/game_restart_manager.h"
#include "game/save/game_save_manager.h"
#include "tests/game/core/core_fixture.h"
#include "tests/game/save/save_fakes.h"

namespace {

using namespace savetest;
using game::GameAutoSave;
using game::GameSaveManager;

// A concrete component type over StartShopBase, so the tests can attach a shop to an object and
// find it again by type.
struct StartShop : game::StartShopBase {};

// What one application start leaves for a test to inspect. The raw pointers belong to the current
// world and dangle once Start() runs again, so a test must be done with one Launch before it asks
// for the next.
struct Launch {
  game::testing::Stage stage;
  GameSaveManager* save = nullptr;
  GameAutoSave* autoSave = nullptr;
  game::PlayerInputManager* input = nullptr;
  // Held as a Ref and not a pointer because the start-up may destroy the shop: the Ref then tests
  // false, which is how a test tells a loaded game from a new one.
  sky::Ref<sky::GameObject> shop;
};

class CoreSaveTest : public sky::testing::GameTestContext {
 protected:
  TempDataFolder folder;
  std::string savePath() const { return folder.file("gamesave.json"); }

  // One application start: the scene, then its first frame (the start-up).
  Launch Start() {
    // Tears down the previous launch but not the data folder, so the file is the one thing carried
    // from one Start() to the next.
    ResetWorld();
    log().Clear();
    Launch l;
    auto& managers = world().CreateObject("Managers");
    l.save = &managers.AddComponent<GameSaveManager>();
    l.autoSave = &world().CreateObject("AutoSave").AddComponent<GameAutoSave>();
    world().CreateObject("AudioManager").AddComponent<FakeAudio>();
    l.input = &world().CreateObject("PlayerInputManager").AddComponent<game::PlayerInputManager>();
    auto& shop = world().CreateObject("StartShop");
    shop.AddComponent<StartShop>();
    // The shop begins hidden, so finding it active later proves that the start-up showed it.
    shop.SetActive(false);
    l.shop = &shop;
    l.stage = game::testing::BuildStage(world());
    StepFrames(2);
    return l;
  }
};

// Covers both branches of the start-up in turn: with no file the shop appears and autosave stays
// off; with a file the shop is gone, autosave is on and the stored values are back.
TEST_F(CoreSaveTest, ANewGameSavesAndTheNextLaunchLoadsIt) {
  Launch first = Start();
  ASSERT_TRUE(first.shop);
  EXPECT_TRUE(first.shop->activeSelf());
  EXPECT_FALSE(first.autoSave->isEnabled);
  // The start shop's choice.
  first.autoSave->EnableAutoSave();
  first.stage.game->Wins = 12;
  first.stage.game->MaxJumpCount = 5;
  first.stage.game->playerName = "Sky";
  first.input->pcSensitivityX = 30;
  first.stage.player->transform().SetPosition({4, 0, -3});
  ASSERT_TRUE(first.save->SaveGame(false));
  // SaveGame only hands the record over. Waiting for the write here also proves that it succeeded
  // before the second launch reads the file.
  ASSERT_TRUE(first.save->FlushWrites());

  Launch second = Start();
  EXPECT_FALSE(second.shop);
  EXPECT_TRUE(second.autoSave->isEnabled);
  EXPECT_EQ(second.stage.game->Wins, 12);
  EXPECT_EQ(second.stage.game->MaxJumpCount, 5);
  EXPECT_EQ(second.stage.game->JumpsLeft, 5) << "a full run of the restored jumps, before any landing";
  EXPECT_EQ(second.stage.game->playerName, "Sky");
  EXPECT_EQ(second.input->pcSensitivityX, 30.0f);
  sky::Vec3 p = second.stage.player->transform().position();
  EXPECT_NEAR(p.x, 4, 1e-3);
  EXPECT_NEAR(p.z, -3, 1e-3);
  EXPECT_TRUE(log().Contains("[GameAutoSave] Автосохранение включено"));
}

// A file that cannot be loaded is no reason to skip the character choice,
// switch autosave on or report the game ready.
TEST_F(CoreSaveTest, AnUnreadableFileWithoutBackupStartsANewGame) {
  // The text stops in the middle of a key, so it cannot be parsed. The intact wins of 12 before
  // the cut must not leak into the new game, which is why Wins is expected to be 0 below.
  WriteFile(savePath(), "{\"wins\":12,\"maxJumpCou");
  Launch l = Start();
  ASSERT_TRUE(l.shop);
  EXPECT_TRUE(l.shop->activeSelf());
  EXPECT_FALSE(l.autoSave->isEnabled);
  EXPECT_EQ(l.stage.game->Wins, 0);
  EXPECT_EQ(l.stage.game->MaxJumpCount, 3);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "Cannot load the save file " + savePath()));
  // The damaged file is kept under another name, which leaves the save path free for the new game.
  EXPECT_TRUE(Exists(savePath() + ".corrupt"));
  // The player's first save works.
  EXPECT_TRUE(l.save->SaveGame(false));
}

TEST_F(CoreSaveTest, TheRestartStopsGameManagerAndTheGameComesBackNew) {
  // RestartGame reloads the scene, so its contents have to come from a registered builder and not
  // from Start(). It holds the same objects plus the GameRestartManager under test.
  world().RegisterScene("City", [](sky::World& w) {
    w.CreateObject("Managers").AddComponent<GameSaveManager>();
    w.CreateObject("AutoSave").AddComponent<GameAutoSave>();
    w.CreateObject("AudioManager").AddComponent<FakeAudio>();
    w.CreateObject("PlayerInputManager").AddComponent<game::PlayerInputManager>();
    w.CreateObject("Restart").AddComponent<game::GameRestartManager>();
    auto& shop = w.CreateObject("StartShop");
    shop.AddComponent<StartShop>();
    shop.SetActive(false);
    game::testing::BuildStage(w);
  });
  world().LoadScene("City");
  StepFrames(1);
  auto* gm = game::GameManager::Instance();
  // Wins of 40 and a sensitivity of 25 both differ from the defaults of 0 and 20 checked at the
  // end, so a value that survived the restart would show.
  gm->Wins = 40;
  game::PlayerInputManager::Instance()->pcSensitivityX = 25;
  ASSERT_TRUE(GameSaveManager::Instance()->SaveGame(false));
  ASSERT_TRUE(GameSaveManager::Instance()->FlushWrites());

  // The Ref turns false when the component is destroyed, so it can be tested after the reload,
  // when gm itself must no longer be used.
  sky::Ref<game::GameManager> old = gm;
  game::GameRestartManager::Instance()->RestartGame();  // outside a frame: the reload happens at once
  EXPECT_FALSE(old);
  StepFrames(2);
  EXPECT_TRUE(log().Contains("[GameRestartManager] Уничтожаем GameManager..."));
  EXPECT_TRUE(log().Contains("[GameRestartManager] Останавливаем корутины GameManager..."));
  // The file must be gone, or the reloaded scene would load the 40 wins again instead of starting
  // new.
  EXPECT_FALSE(Exists(savePath()));
  ASSERT_NE(game::GameManager::Instance(), nullptr);
  EXPECT_EQ(game::GameManager::Instance()->Wins, 0);
  EXPECT_EQ(game::PlayerInputManager::Instance()->pcSensitivityX, 20.0f);
  auto* shop = world().FindObjectOfType<StartShop>(true);
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->gameObject().activeSelf());
}

}  // namespace
