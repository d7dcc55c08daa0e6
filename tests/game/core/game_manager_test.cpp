// Game state: counters, jump sessions, automatic growth, start-up.
#include <algorithm>

#include "tests/game/core/core_fixture.h"

namespace game::testing {
namespace {

struct FakePet : PetControllerBase {};
// Counts the calls, so a test can tell one switch-off from several.
struct FakeSparkle : BonusSparkleBase {
  int deactivated = 0;
  void DeactivateSparkle() override { ++deactivated; }
};
struct FakePortal : PortalControllerBase {
  int opened = 0;
  void OpenPortal() override {
    ++opened;
    // The flag has to be set here, since the game manager relies on it to leave an open portal
    // alone at the next win.
    isOpen = true;
  }
};
struct FakeStartShop : StartShopBase {};
// Plays both the save manager and the autosave. Tests set the two flags before the first frame,
// when the game manager asks for a file, and read the counters afterwards.
struct FakeSave : sky::Component, IGameSaveManager, IGameAutoSave {
  bool hasFile = false, loadWorks = true;
  int loads = 0, autoSaves = 0;
  void Awake() override {
    Link<IGameSaveManager>::Bind(this, *this);
    Link<IGameAutoSave>::Bind(this, *this);
  }
  bool HasSaveFile() override { return hasFile; }
  bool LoadGame() override {
    // Counted before the failure check, so an attempt that fails shows up as well.
    ++loads;
    if (!loadWorks) return false;
    // Stands in for loaded data: the 7 must later turn up in the HUD's list of wins.
    if (auto* gm = GameManager::Instance()) gm->Wins = 7;
    return true;
  }
  void EnableAutoSave() override { ++autoSaves; }
};

class GameState : public sky::testing::GameTestContext {
 protected:
  void SetUp() override { s = BuildStage(world()); }
  Stage s;
};

TEST_F(GameState, GrowsByTenEveryFiveSecondsAndByPetsOnTop) {
  // Just past the first growth at 5 s: 1000 + 10. The next 4.9 s end at 9.95 s, right before the
  // second one.
  StepSeconds(5.05);
  EXPECT_FLOAT_EQ(s.game->MaxJumpHeight, 1010);
  EXPECT_EQ(s.hud->increments, std::vector<float>({10}));
  StepSeconds(4.9);
  EXPECT_FLOAT_EQ(s.game->MaxJumpHeight, 1010);

  auto* pets = s.playerObject->FindChild("Pets");
  // Hangs a pet below the player's Pets object, where the game manager looks for them.
  auto addPet = [&](float mult, bool equipped) {
    auto& pet = world().CreateObject("Pet", pets).AddComponent<FakePet>();
    pet.petMultiplier = mult;
    pet.petEquiped = equipped;
    return &pet;
  };
  addPet(0.5f, true);
  addPet(1.0f, true)->gameObject().SetActive(false);  // inactive pets count too
  addPet(4.0f, false);
  // Ends at 14.95 s, so just the growth at 10 s falls into this stretch. It adds 10 + 0.5 + 1.0 =
  // 11.5, and 1010 becomes 1021.5. The pet with 4.0 is not equipped and adds nothing.
  StepSeconds(5.0);
  EXPECT_FLOAT_EQ(s.game->MaxJumpHeight, 1021.5f);
  EXPECT_FLOAT_EQ(s.game->petMultiplier, 1.5f);
  EXPECT_FLOAT_EQ(s.hud->increments.back(), 11.5f);
}

TEST_F(GameState, WinsOpenThePortalOnceAndOnlyAddWinResetsTheHeight) {
  auto& portalObj = world().CreateObject("Portal");
  auto& sparkle = portalObj.AddComponent<FakeSparkle>();
  auto& portal = portalObj.AddComponent<FakePortal>();
  portal.sparkleScript = &sparkle;
  // The portal starts inactive; the first frame has to activate it and switch off its sparkle.
  portalObj.SetActive(false);
  s.game->portalController = &portal;
  std::vector<int> fired;
  s.game->OnWinsChanged.Add([&](int w) { fired.push_back(w); });
  StepFrames(1);
  EXPECT_TRUE(portalObj.activeSelf());
  EXPECT_EQ(sparkle.deactivated, 1);

  s.game->ApplyWinBonus(3);
  // The first wins open the portal. The later bonus finds it open, leaves it alone and logs the
  // message once.
  EXPECT_EQ(portal.opened, 1);
  EXPECT_FLOAT_EQ(s.game->MaxJumpHeight, 1000);
  s.game->ApplyWinBonus(1);
  EXPECT_EQ(portal.opened, 1);
  EXPECT_EQ(log().Count("GameManager: PortalController не назначен или портал уже открыт."), 1);

  s.game->AddWin();
  EXPECT_EQ(s.game->Wins, 5);
  // AddWin sets the height to 100, where ApplyWinBonus left it at 1000. Both fire the event with
  // the new total: 3, then 4, then 5.
  EXPECT_FLOAT_EQ(s.game->MaxJumpHeight, 100);
  EXPECT_EQ(s.hud->resetAnimations, 1);
  EXPECT_EQ(fired, std::vector<int>({3, 4, 5}));
}

TEST_F(GameState, JumpBonusMidRunRaisesTheCountAndRefillsJumpsLeft) {
  // Lets the player settle on the ground before the first jump.
  StepFrames(10);
  s.player->Jump();
  StepSeconds(0.15);
  s.player->Jump();
  EXPECT_EQ(s.player->jumpCount, 2);
  // The bonus comes after two jumps. The maximum goes from 3 to 4 and JumpsLeft to the full 4,
  // while the count of jumps made stays 2, so two more are possible.
  s.game->ApplyJumpBonus(1);
  EXPECT_EQ(s.game->MaxJumpCount, 4);
  EXPECT_EQ(s.game->JumpsLeft, 4);
  StepSeconds(0.15);
  s.player->Jump();
  StepSeconds(0.15);
  s.player->Jump();
  EXPECT_EQ(s.player->jumpCount, 4);
  StepSeconds(0.15);
  s.player->Jump();
  // The fifth jump is refused: the limit goes by the jumps made, not by the refilled JumpsLeft.
  EXPECT_EQ(s.player->jumpCount, 4);
}

TEST_F(GameState, EachLandingRefillsJumpsLeftExactlyOnce) {
  StepFrames(10);
  EXPECT_EQ(s.game->JumpsLeft, 0);  // starting on the ground is no landing
  for (int run = 0; run < 2; ++run) {
    // Cleared for each run, so the count below covers one landing.
    s.hud->jumpsLeft.clear();
    s.player->Jump();
    EXPECT_TRUE(StepUntil([&] { return !s.game->previousIsGrounded; }, 30));
    EXPECT_TRUE(s.game->isJumpSessionActive);
    ASSERT_TRUE(StepUntil([&] { return s.game->previousIsGrounded; }));
    // Another 60 frames on the ground, in which a repeated refill would show up as a second 3 in
    // the HUD's list.
    StepFrames(60);
    EXPECT_FALSE(s.game->isJumpSessionActive);
    EXPECT_EQ(s.game->JumpsLeft, 3);
    EXPECT_EQ(std::count(s.hud->jumpsLeft.begin(), s.hud->jumpsLeft.end(), 3), 1);
  }
}

TEST_F(GameState, CurrentHeightIsTheWorldHeightTimesHundred) {
  StepFrames(5);
  s.playerObject->transform().SetPosition({0, 12.5f, 0});
  StepFrames(1);
  // Compared with the player's present height and not with 12.5, because the player may have
  // dropped a little during the frame. The bound below allows for that: 12.5 * 100 is 1250.
  EXPECT_NEAR(s.game->CurrentHeight(), s.player->CurrentYPosition() * 100, 1e-3);
  EXPECT_GT(s.game->CurrentHeight(), 1200);
}

// Builds no stage of its own, so each test decides which objects exist and in what order they are
// created.
class GameStateBare : public sky::testing::GameTestContext {};

TEST_F(GameStateBare, WithoutPlayerControllerNoGrowthButBonusesWork) {
  auto& gm = world().CreateObject("GameManager").AddComponent<GameManager>();
  // Long enough for the growths at 5 s and 10 s, neither of which may happen without a player.
  StepSeconds(11);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "GameManager: PlayerController не назначен в Inspector."));
  EXPECT_FLOAT_EQ(gm.MaxJumpHeight, 1000);
  gm.ApplyWinBonus(2);
  gm.ApplyHeightBonus(250);
  gm.ApplyJumpBonus(2, false);
  EXPECT_EQ(gm.Wins, 2);
  EXPECT_FLOAT_EQ(gm.MaxJumpHeight, 1250);
  EXPECT_EQ(gm.MaxJumpCount, 5);
  // 3 + 2 = 5: the bonus fills JumpsLeft although no HUD is there to show it. The missing
  // interfaces are logged as errors and do not stop the bonuses.
  EXPECT_EQ(gm.JumpsLeft, 5);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "GameManager: UIManager.Instance не найден."));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "GameManager: PlayerUIManager.Instance не найден."));
}

TEST_F(GameStateBare, StartUpWithAndWithoutASaveFile) {
  for (bool hasFile : {false, true}) {
    SCOPED_TRACE(hasFile);
    // Each round starts with an empty world and log, so the loads, shop and errors of the first
    // cannot leak into the second.
    ResetWorld();
    log().Clear();
    // Created before the stage, so it is bound by the time the game manager starts.
    auto& save = world().CreateObject("Save").AddComponent<FakeSave>();
    save.hasFile = hasFile;
    auto& shopObj = world().CreateObject("StartShop");
    shopObj.AddComponent<FakeStartShop>();
    shopObj.SetActive(false);
    Stage s = BuildStage(world());
    StepFrames(1);
    EXPECT_EQ(save.loads, hasFile ? 1 : 0);
    EXPECT_EQ(save.autoSaves, hasFile ? 1 : 0);
    EXPECT_EQ(s.hud->winsShown, hasFile ? std::vector<int>{7} : std::vector<int>{});
    if (hasFile) {
      // One more frame for the shop's removal to take effect. The search includes inactive
      // objects, so a shop that was merely hidden would still be found.
      StepFrames(1);
      EXPECT_EQ(world().FindObjectOfType<FakeStartShop>(true), nullptr);
    } else {
      EXPECT_TRUE(shopObj.activeSelf());
    }
    StepSeconds(5.05);
    EXPECT_FLOAT_EQ(s.game->MaxJumpHeight, 1010);  // growth runs in both cases
  }
}

TEST_F(GameStateBare, AFailedLoadStartsANewGameAndKeepsAutosaveOff) {
  auto& save = world().CreateObject("Save").AddComponent<FakeSave>();
  save.hasFile = true;
  save.loadWorks = false;
  auto& shopObj = world().CreateObject("StartShop");
  shopObj.AddComponent<FakeStartShop>();
  shopObj.SetActive(false);
  BuildStage(world());
  StepFrames(2);
  EXPECT_EQ(save.loads, 1);
  // A failed load differs from a good one in two ways: autosave is not switched on, and the start
  // shop is kept and shown.
  EXPECT_EQ(save.autoSaves, 0);
  EXPECT_NE(world().FindObjectOfType<FakeStartShop>(true), nullptr);
  EXPECT_TRUE(shopObj.activeSelf()) << "the new-game path shows the start shop";
}

}  // namespace
}  // namespace game::testing
