// GameSaveManager against stand-in subsystems: what a save collects, what a
// load pushes back and in which order, and how damaged files and missing
// subsystems are handled.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/save/game_save_manager.h"
#include "engine/physics/colliders.h"
#include "engine/ui/components.h"
#include "game/save/save_store.h"
#include <unistd.h>
#include "tests/game/save/save_fakes.h"
#include "tests/support/game_test_context.h"
#include "tests/support/other_process.h"

namespace {

using game::GameSaveManager;
using namespace savetest;
using OJson = nlohmann::ordered_json;

// Builds a scene of fakes round the real GameSaveManager and lets a test start it again on the
// same folder.
class SaveManagerTest : public sky::testing::GameTestContext {
 protected:
  // Pointers into the current world. They dangle after the next Relaunch, so a test must not touch
  // an older Scene once it has a newer one. The optional ones stay null in a reduced build.
  struct Scene {
    GameSaveManager* save = nullptr;
    FakeGame* game = nullptr;
    FakeAudio* audio = nullptr;
    FakeInput* input = nullptr;
    FakeSettings* settings = nullptr;
    FakeRebirth* rebirth = nullptr;
    FakePets* pets = nullptr;
    FakePetShop* petShop = nullptr;
    FakeTutorial* tutorial = nullptr;
    sky::GameObject* parts = nullptr;
    sky::GameObject* jumpBonuses = nullptr;
    sky::GameObject* heightBonuses = nullptr;
  };

  // Makes a child with its own active flag. An inactive parent does not change that flag, so
  // activeSelf of a child can be true while it is not visible.
  static sky::GameObject& Child(sky::World& w, sky::GameObject& parent, const std::string& name, bool active = true) {
    auto& go = w.CreateObject(name, &parent);
    go.SetActive(active);
    return go;
  }

  // The whole game, as a scene would have it; `full` false leaves out the
  // optional subsystems (rebirth, pets, shop, tutorial, settings, parents).
  Scene Build(bool full = true) {
    auto& w = world();
    Scene s;
    s.game = &w.CreateObject("GameManager").AddComponent<FakeGame>();
    s.audio = &w.CreateObject("AudioManager").AddComponent<FakeAudio>();
    s.input = &w.CreateObject("PlayerInputManager").AddComponent<FakeInput>();
    auto& saveGo = w.CreateObject("GameSaveManager");
    s.save = &saveGo.AddComponent<GameSaveManager>();
    // The manager's three parent fields are left unset as well, which the save has to cope with.
    if (!full) return s;
    s.settings = &w.CreateObject("SettingsManager").AddComponent<FakeSettings>();
    s.rebirth = &w.CreateObject("Rebirth").AddComponent<FakeRebirth>();
    s.pets = &w.CreateObject("Pets").AddComponent<FakePets>();
    // The names are the ones the saves in these tests use, and the order matters because pets are
    // restored by index.
    s.pets->pets = {{"Cat", false, false}, {"Owl", false, false}, {"Dog", false, false}};
    s.petShop = &w.CreateObject("PetShop").AddComponent<FakePetShop>();
    s.tutorial = &w.CreateObject("Tutorial").AddComponent<FakeTutorial>();
    s.parts = &w.CreateObject("Parts");
    auto& top = Child(w, *s.parts, "Top");
    Child(w, top, "T01");
    Child(w, top, "T02", false);
    // A hidden category with one item that is itself active: it shows that items are saved and
    // restored by their own flag and not by what is visible.
    auto& hair = Child(w, *s.parts, "Hair", false);
    Child(w, hair, "H01", false);
    Child(w, hair, "H02");
    Child(w, Child(w, *s.parts, "Shoes"), "S01");
    s.jumpBonuses = &w.CreateObject("JumpBonuses");
    for (const char* n : {"J1", "J2", "J3"}) Child(w, *s.jumpBonuses, n);
    s.heightBonuses = &w.CreateObject("HeightBonuses");
    for (const char* n : {"H1", "H2"}) Child(w, *s.heightBonuses, n);
    s.save->partsParent = s.parts;
    s.save->jumpBonusParent = s.jumpBonuses;
    s.save->heightBonusParent = s.heightBonuses;
    return s;
  }

  // A new application start on the same data folder.
  Scene Relaunch(bool full = true) {
    // Some tests relaunch right after SaveGame without flushing, so they rely on the teardown to
    // finish the pending write.
    ResetWorld();
    // Log checks after a relaunch therefore see only messages of the new start.
    log().Clear();
    return Build(full);
  }

  std::string savePath() const { return folder.file("gamesave.json"); }
  // The file as it is once every handed-over save is written.
  std::string Saved() {
    // SaveGame returns before the disk is written, so reading at once could show the previous
    // content. Without a live manager the file is read as it is.
    if (auto* save = GameSaveManager::Instance()) save->FlushWrites();
    return ReadFile(savePath());
  }
  OJson SavedJson() { return OJson::parse(Saved()); }

  TempDataFolder folder;
};

// Fills each subsystem with values unlike those of a fresh scene, saves, and loads into a new
// scene. As Relaunch starts from the fakes' defaults, matching values can only have come from the
// file.
TEST_F(SaveManagerTest, SaveThenLoadBringsEveryStoredValueBack) {
  Scene a = Build();
  a.game->values = {"Ника", 42, 6, 5432.5f, 160};
  a.game->position = {3.5f, 120.25f, -7};
  a.rebirth->values = {2, 20, 5, 70, 10};
  a.pets->pets = {{"Cat", true, true}, {"Owl", true, false}, {"Dog", false, false}};
  a.petShop->freePets = 2;
  a.tutorial->index = 3;
  a.audio->SetMusicVolume(0.5f);
  a.audio->SetSFXVolume(0.25f);
  a.input->values = {25, 12.5f, 0.2f, 0.625f};
  // A bonus counts as collected when its object is inactive, so hiding J2 is how the player's
  // pick-up is imitated.
  a.jumpBonuses->FindChild("J2")->SetActive(false);
  // Swaps the two tops, so the load has to switch one item off and the other on.
  a.parts->FindChild("Top/T01")->SetActive(false);
  a.parts->FindChild("Top/T02")->SetActive(true);
  ASSERT_TRUE(a.save->SaveGame(false));
  EXPECT_TRUE(log().Contains("[GameSaveManager] UpdateFromCurrentState - текущее имя в GameManager: Ника"));
  EXPECT_TRUE(log().Contains("[GameSaveManager] UpdateFromCurrentState - имя в saveData: Ника"));
  // Only the start of the JSON is compared, which works because playerName is the first key.
  EXPECT_TRUE(log().Contains("[GameSaveManager] UpdateFromCurrentState - сохраняемый JSON: {\"playerName\":\"Ника\""));

  Scene b = Relaunch();
  ASSERT_TRUE(b.save->HasSaveFile());
  ASSERT_TRUE(b.save->LoadGame());
  EXPECT_EQ(b.game->values.playerName, "Ника");
  EXPECT_EQ(b.game->values.Wins, 42);
  EXPECT_EQ(b.game->values.MaxJumpCount, 6);
  EXPECT_EQ(b.game->values.MaxJumpHeight, 5432.5f);
  EXPECT_EQ(b.game->values.autoMaxJumpHeightIncrement, 160);
  EXPECT_EQ(b.game->position, sky::Vec3(3.5f, 120.25f, -7));
  EXPECT_EQ(b.rebirth->values.rebirthCount, 2);
  EXPECT_EQ(b.rebirth->values.winsForRebirth, 20);
  EXPECT_EQ(b.rebirth->values.rebirthBonus, 70.0f);
  EXPECT_EQ(b.pets->resets, 1);
  EXPECT_EQ(b.pets->equipped, (std::vector<std::string>{"Cat"}));
  // Owl is bought but not equipped, so it is deactivated like Dog, while its bought flag still has
  // to be restored.
  EXPECT_EQ(b.pets->deactivated, (std::vector<std::string>{"Owl", "Dog"}));
  EXPECT_TRUE(b.pets->pets[1].petBought);
  EXPECT_EQ(b.petShop->freePets, 2);
  EXPECT_EQ(b.tutorial->initialized, 3);
  // The volume passes through decibels on the way, 0.5 to about -6.02 and back, so a small
  // rounding error is allowed.
  EXPECT_NEAR(b.audio->GetMusicVolume(), 0.5f, 1e-6);
  EXPECT_NEAR(b.audio->GetSFXVolume(), 0.25f, 1e-6);
  EXPECT_NEAR(b.settings->musicSlider, 0.5f, 1e-6);
  EXPECT_EQ(b.input->values.pcSensitivityX, 25.0f);
  EXPECT_EQ(b.input->values.mobileSensitivityY, 0.625f);
  EXPECT_FALSE(b.jumpBonuses->FindChild("J2")->activeSelf());
  EXPECT_TRUE(b.jumpBonuses->FindChild("J1")->activeSelf());
  EXPECT_FALSE(b.parts->FindChild("Top/T01")->activeSelf());
  EXPECT_TRUE(b.parts->FindChild("Top/T02")->activeSelf());
  EXPECT_TRUE(b.parts->FindChild("Hair/H02")->activeSelf());
  // Loaded, so saving is allowed again.
  EXPECT_TRUE(b.save->SaveGame(false));
}

// The tutorial saves as soon as it takes its step, before the volumes and
// sensitivities are applied: that save waits for the end of the load.
TEST_F(SaveManagerTest, ASaveAskedForDuringTheLoadIsWrittenOnceWithEverythingLoaded) {
  // The log line written each time a record is collected, so counting it counts the saves really
  // made.
  constexpr const char* kSavedJson = "[GameSaveManager] UpdateFromCurrentState - сохраняемый JSON: ";
  Scene a = Build();
  a.tutorial->index = 2;
  a.audio->SetMusicVolume(0.5f);
  a.audio->SetSFXVolume(0.25f);
  a.input->values = {25, 12.5f, 0.2f, 0.625f};
  ASSERT_TRUE(a.save->SaveGame(false));
  // Parsing here also flushes, so the file is complete before the relaunch.
  const OJson before = SavedJson();

  Scene b = Relaunch();
  // SaveGame answers true although the record is not collected yet: the request is accepted and
  // carried out when the load ends.
  b.tutorial->onInitialize = [&b] { EXPECT_TRUE(b.save->SaveGame(false)); };
  ASSERT_TRUE(b.save->LoadGame());
  EXPECT_EQ(b.tutorial->initialized, 2);
  // One and not zero: the request made in the middle of the load was postponed, not dropped.
  EXPECT_EQ(log().Count(kSavedJson), 1);
  OJson after = SavedJson();
  // Had the save been taken inside the callback, the music volume would be the fresh mixer's 1.0
  // instead of 0.5, and the stored setting would be lost.
  EXPECT_EQ(after["audioSettings"], before["audioSettings"]);
  EXPECT_EQ(after["sensitivitySettings"], before["sensitivitySettings"]);
  EXPECT_EQ(after["tutorialData"]["currentTutorialIndex"], 2);
  // A load that asks for no save writes nothing.
  Scene c = Relaunch();
  ASSERT_TRUE(c.save->LoadGame());
  EXPECT_EQ(log().Count(kSavedJson), 0);
}

TEST_F(SaveManagerTest, AFreshFileHoldsEveryKeyWithEmptyArraysAndFallbacks) {
  // No optional subsystem exists, so the rebirth, shop and tutorial values below come from the
  // record's defaults and not from a fake.
  Scene s = Build(/*full=*/false);
  EXPECT_FALSE(s.save->HasSaveFile());
  ASSERT_TRUE(s.save->SaveGame(false));
  // The missing parent is reported as an error but does not stop the save; the outfit is written
  // as an empty array.
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "GameSaveManager: partsParent не назначен!"));
  OJson j = SavedJson();
  EXPECT_EQ(j.size(), 19u);
  EXPECT_EQ(j["pets"], OJson::array());
  EXPECT_EQ(j["jumpBonuses"], OJson::array());
  EXPECT_EQ(j["heightBonuses"], OJson::array());
  EXPECT_EQ(j["playerOutfit"], OJson::array());
  EXPECT_EQ(j["rebirthCount"], 0);
  EXPECT_EQ(j["winsForRebirth"], 10);
  EXPECT_EQ(j["winsIncrementStep"], 5);
  EXPECT_EQ(j["rebirthBonus"], 50.0);
  EXPECT_EQ(j["rebirthBonusIncrement"], 10.0);
  EXPECT_EQ(j["petShopData"]["freePetsReceived"], 0);
  EXPECT_EQ(j["tutorialData"]["currentTutorialIndex"], 0);
  EXPECT_EQ(j["playerName"], "Glimvault007");
}

TEST_F(SaveManagerTest, AnInactiveRebirthStationCountsAsAbsent) {
  Scene s = Build();
  s.rebirth->values = {4, 30, 5, 90, 10};
  // Deactivation unbinds the fake, so the save writes the default of 0 and not the 4 that the
  // component still holds.
  s.rebirth->gameObject().SetActive(false);
  ASSERT_TRUE(s.save->SaveGame(false));
  EXPECT_EQ(SavedJson()["rebirthCount"], 0);
}

TEST_F(SaveManagerTest, SceneBonusesAreShownHiddenOrDestroyedAsTheFileSays) {
  Scene a = Build();
  ASSERT_TRUE(a.save->SaveGame(false));
  // The pending write has to land first, or it could replace the file written by hand on the next
  // line.
  a.save->FlushWrites();
  // J3 and H1 are left out on purpose. With an array present, a bonus it does not name is
  // destroyed, while a named one is hidden or shown by its flag.
  WriteFile(savePath(), R"({"jumpBonuses":[{"bonusName":"J1","isCollected":true},{"bonusName":"J2","isCollected":false}],)"
                        R"("heightBonuses":[{"bonusName":"H2","isCollected":true}]})");
  Scene b = Relaunch();
  // Hidden beforehand, so the load has to switch it on again and not merely leave it as it was.
  b.jumpBonuses->FindChild("J2")->SetActive(false);
  // A bonus a spawner placed at run time is not under the parents.
  auto& spawned = world().CreateObject("J3");
  ASSERT_TRUE(b.save->LoadGame());
  // Gives the destroyed bonuses a frame to leave the hierarchy before the children are looked up.
  StepFrames(1);
  EXPECT_FALSE(b.jumpBonuses->FindChild("J1")->activeSelf());
  EXPECT_TRUE(b.jumpBonuses->FindChild("J2")->activeSelf());
  EXPECT_EQ(b.jumpBonuses->FindChild("J3"), nullptr);
  EXPECT_EQ(b.heightBonuses->FindChild("H1"), nullptr);
  EXPECT_FALSE(b.heightBonuses->FindChild("H2")->activeSelf());
  // It bears the name J3 just like the destroyed child, so this shows that the clean-up goes by
  // parent and not by name alone.
  EXPECT_TRUE(spawned.alive());
  // A file without bonus arrays leaves them alone.
  WriteFile(savePath(), R"({"wins":1})");
  Scene c = Relaunch();
  ASSERT_TRUE(c.save->LoadGame());
  StepFrames(1);
  EXPECT_EQ(c.jumpBonuses->transform().childCount(), 3);
}

// Setting 0 puts the mixer at -80 dB, which reads back as 0.0001. Loading 0.0001 gives 20 *
// log10(0.0001), or -80 dB again, so silence survives the round trip.
TEST_F(SaveManagerTest, MusicVolumeZeroIsWrittenAsTenThousandthAndStaysSilent) {
  Scene a = Build();
  a.audio->SetMusicVolume(0);
  ASSERT_TRUE(a.save->SaveGame(false));
  EXPECT_NE(Saved().find("\"musicVolume\":0.0001,"), std::string::npos);
  Scene b = Relaunch();
  ASSERT_TRUE(b.save->LoadGame());
  EXPECT_NEAR(b.audio->musicDb, -80.0f, 1e-3);
}

TEST_F(SaveManagerTest, TheSensitivitySliderFollowsTheStoredMultiplier) {
  struct Case {
    bool mobile;
    const char* json;
    float slider;
  };
  // The slider covers multipliers of the default sensitivity from 0.5 to 1.5. On a PC, 30 against
  // the default 20 is 1.5, the right end at 1; 10 is 0.5, the left end at 0. On mobile, 0.16 is
  // the default itself, 1.0, so the slider sits in the middle at 0.5.
  for (const Case& c : {Case{false, R"({"sensitivitySettings":{"pcSensitivityX":30,"pcSensitivityY":15}})", 1.0f},
                        Case{false, R"({"sensitivitySettings":{"pcSensitivityX":10}})", 0.0f},
                        Case{true, R"({"sensitivitySettings":{"pcSensitivityX":30,"mobileSensitivityX":0.16}})", 0.5f}}) {
    WriteFile(savePath(), c.json);
    Scene s = Relaunch();
    // The platform decides which X value drives the slider. The mobile case also stores a PC value
    // of 30, which would give 1 if the wrong one were read.
    s.input->mobile = c.mobile;
    ASSERT_TRUE(s.save->LoadGame());
    EXPECT_NEAR(s.settings->sensitivitySlider, c.slider, 1e-6) << c.json;
    // Only the first file stores a vertical value, 15. The other two, picked out here by the
    // mobile flag or a slider of 0, must keep the default of 10.
    EXPECT_EQ(s.input->values.pcSensitivityY, c.mobile || c.slider == 0 ? 10.0f : 15.0f);
  }
}

TEST_F(SaveManagerTest, KeysMissingOrWronglyTypedKeepTheSceneValues) {
  // One key of each kind: a good value, a number given as a string, a null, a position with only
  // y, and audio with only one volume.
  WriteFile(savePath(), R"({"wins":5,"maxJumpCount":"0","maxJumpHeight":null,"lastPosition":{"y":50},)"
                        R"("audioSettings":{"sfxVolume":0.5}})");
  Scene s = Relaunch();
  s.game->values.MaxJumpCount = 4;  // the scene's value
  s.game->position = {1, 2, 3};
  ASSERT_TRUE(s.save->LoadGame());
  EXPECT_EQ(s.game->values.Wins, 5);
  EXPECT_EQ(s.game->values.MaxJumpCount, 4);
  EXPECT_EQ(s.game->values.MaxJumpHeight, 1000.0f);
  EXPECT_EQ(s.game->values.playerName, "Glimvault007");
  // The missing coordinates are taken from where the character stands, so (1, 2, 3) with a stored
  // y of 50 becomes (1, 50, 3).
  EXPECT_EQ(s.game->position, sky::Vec3(1, 50, 3));
  EXPECT_EQ(s.audio->musicDb, 0.0f);
  EXPECT_NEAR(s.audio->GetSFXVolume(), 0.5f, 1e-6);
  // With no tutorial data in the file Initialize is not called at all, which differs from calling
  // it with 0.
  EXPECT_EQ(s.tutorial->initialized, -1);
  EXPECT_EQ(s.pets->resets, 0);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "[GameSaveManager] PetManager не назначен!"));
}

// A partial record would replace good progress with defaults, so a save refuses to write when the
// game, the character, the audio or the input is missing.
TEST_F(SaveManagerTest, ASaveWithARequiredSubsystemMissingWritesNothing) {
  Scene a = Build();
  a.game->values.Wins = 9;
  ASSERT_TRUE(a.save->SaveGame(false));
  const std::string good = Saved();
  struct Case {
    const char* name;
    // Takes the scene by reference and looks up world() when it is called, so it acts on the scene
    // built for its own case.
    std::function<void(Scene&)> remove;
    const char* logged;
  };
  std::vector<Case> cases = {
      {"character", [](Scene& s) { s.game->hasCharacter = false; }, "the character (GameManager.playerController)"},
      {"audio", [this](Scene& s) { world().Destroy(&s.audio->gameObject()); }, "AudioManager"},
      {"input", [this](Scene& s) { world().Destroy(&s.input->gameObject()); }, "PlayerInputManager"},
      {"game", [this](Scene& s) { world().Destroy(&s.game->gameObject()); }, "GameManager not found"},
  };
  for (const auto& c : cases) {
    Scene s = Relaunch();
    // Without the load the save would be refused because the file is unread, and the missing
    // subsystem would never be tested.
    ASSERT_TRUE(s.save->LoadGame());
    // Differs from the 9 in the file, so a write that slipped through would change the text
    // compared below.
    s.game->values.Wins = 0;
    c.remove(s);
    // Lets the destruction take effect, so the save meets a subsystem that is really gone.
    StepFrames(1);
    log().Clear();
    EXPECT_FALSE(s.save->SaveGame(false)) << c.name;
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, c.logged)) << c.name << "\n" << log().Dump();
    EXPECT_EQ(Saved(), good) << c.name;
  }
}

// The fresh scene has 0 wins, so saving it before the load would wipe out the 77 on disk. Loading
// lifts the block.
TEST_F(SaveManagerTest, NothingIsSavedOverAFileThatWasNotLoadedYet) {
  Scene a = Build();
  a.game->values.Wins = 77;
  ASSERT_TRUE(a.save->SaveGame(false));
  Scene b = Relaunch();
  EXPECT_FALSE(b.save->SaveGame(false));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "has not been loaded yet"));
  EXPECT_EQ(SavedJson()["wins"], 77);
  ASSERT_TRUE(b.save->LoadGame());
  EXPECT_TRUE(b.save->SaveGame(false));
}

TEST_F(SaveManagerTest, AFailedWriteIsLoggedWithThePathAndKeepsTheOldSave) {
  Scene s = Build();
  s.game->values.Wins = 1;
  ASSERT_TRUE(s.save->SaveGame(false));
  s.game->values.Wins = 2;
  // The first save must be on disk before the fault is set, as the test needs an earlier save that
  // can be kept.
  ASSERT_TRUE(s.save->FlushWrites());
  game::detail::SetSaveWriteFaultForTesting(game::detail::SaveWriteFault::HalfWrite);
  EXPECT_TRUE(s.save->SaveGame(false));  // handed over; the disk says no later
  bool written = s.save->FlushWrites();
  // Switched off before the checks, so the later save in this test is not affected.
  game::detail::SetSaveWriteFaultForTesting(game::detail::SaveWriteFault::None);
  EXPECT_FALSE(written);
  // The path in the message is a temporary file named after the process. The real save is not
  // written in place, which is why a half-finished write leaves it intact.
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "[GameSaveManager] Could not write the save file " + savePath() +
                                                       ".tmp." + std::to_string(getpid()) +
                                                       ": No space left on device; the previous save is kept"))
      << log().Dump();
  EXPECT_EQ(SavedJson()["wins"], 1);
  // The game goes on and the next save works.
  s.game->values.Wins = 3;
  EXPECT_TRUE(s.save->SaveGame(false));
  EXPECT_EQ(SavedJson()["wins"], 3);
}

// Saves on every slider step: each is collected on its frame, the disk sees
// only as many writes as it can take, and the newest state always lands.
TEST_F(SaveManagerTest, BurstsOfSavesAreCoalescedAndTheLastOneLands) {
  Scene s = Build();
  constexpr int kSaves = 200;
  for (int i = 1; i <= kSaves; ++i) {
    s.game->values.Wins = i;
    ASSERT_TRUE(s.save->SaveGame(false));
  }
  EXPECT_TRUE(s.save->FlushWrites());
  EXPECT_EQ(SavedJson()["wins"], kSaves);
  // Fewer writes than requests shows that waiting records were replaced by newer ones. At least
  // one write must have happened for the last state to be on disk.
  EXPECT_LT(s.save->writer()->completed(), kSaves);
  EXPECT_GE(s.save->writer()->completed(), 1);
  // Once stopped (the restart), nothing more reaches the disk.
  s.save->StopSaving();
  s.game->values.Wins = 1;
  EXPECT_FALSE(s.save->SaveGame(false));
  EXPECT_EQ(SavedJson()["wins"], kSaves);
}

// Damaged save files end in a clear error and either the backup or a new game.
TEST_F(SaveManagerTest, DamagedFilesFallBackToTheBackupOrANewGame) {
  Scene a = Build();
  a.game->values.Wins = 11;
  ASSERT_TRUE(a.save->SaveGame(false));
  const std::string real = Saved();
  // Each text fails to load for a different reason: no content, wrong type, numbers JSON does not
  // allow, extreme depth and extreme size.
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"empty", ""},
      {"garbage", "\x7f" "ELF\x02\x01 garbage"},
      {"not an object", "[{\"wins\":3}]"},
      {"NaN", R"({"wins":NaN})"},
      {"Infinity", R"({"maxJumpHeight":Infinity})"},
      {"deep nesting", std::string(20000, '[') + std::string(20000, ']')},
      {"50 MB", "{\"playerName\":\"" + std::string(50u << 20, 'a') + "\"}"},
  };
  // Imitates a write that was cut off, at nine points from 10% to 90% of a real save.
  for (int pct = 10; pct < 100; pct += 10) damaged.push_back({"truncated " + std::to_string(pct) + "%", real.substr(0, real.size() * pct / 100)});

  for (bool withBackup : {true, false}) {
    for (const auto& [name, text] : damaged) {
      // The backup of the previous case must not help this one, so it is removed even when none is
      // wanted.
      std::filesystem::remove(savePath() + ".bak");
      if (withBackup) WriteFile(savePath() + ".bak", real);
      WriteFile(savePath(), text);
      Scene s = Relaunch();
      SCOPED_TRACE(name + (withBackup ? " with backup" : " alone"));
      // A damaged file without a backup counts as no save at all, so the caller goes on to start a
      // new game.
      EXPECT_EQ(s.save->HasSaveFile(), withBackup);
      EXPECT_EQ(s.save->LoadGame(), withBackup);
      EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "Cannot load the save file " + savePath() + ": "));
      // The backup holds 11 wins; without it the scene keeps its own 0.
      EXPECT_EQ(s.game->values.Wins, withBackup ? 11 : 0);
      EXPECT_TRUE(Exists(savePath() + ".corrupt"));
      // The new game's first save never destroys the good backup.
      s.game->values.Wins = 1;
      // Saving is allowed even after the load has failed, because the damaged file has already
      // been moved aside and nothing can be lost.
      ASSERT_TRUE(s.save->SaveGame(false));
      // Also keeps the cases apart: a write still pending here could land on top of the next
      // damaged text.
      ASSERT_TRUE(s.save->FlushWrites());
      if (withBackup) {
        // Compared byte for byte with the original save. The first save after a recovery must not
        // push the backup out.
        EXPECT_EQ(ReadFile(savePath() + ".bak"), real);
      }
      std::filesystem::remove(savePath());
    }
  }
}

TEST_F(SaveManagerTest, GetCurrentSaveReadsTheFileAnewWithoutSideEffects) {
  Scene s = Build();
  EXPECT_FALSE(s.save->GetCurrentSave());
  s.tutorial->index = 2;
  ASSERT_TRUE(s.save->SaveGame(false));
  // There is no flush in between, so this also shows that a save just handed over is already
  // visible to the reader.
  auto save = s.save->GetCurrentSave();
  ASSERT_TRUE(save);
  EXPECT_EQ(save->tutorialData->currentTutorialIndex, 2);
  WriteFile(savePath(), "garbage");
  // The result is empty for garbage, as it was for no file at all, so a caller cannot tell the two
  // apart from this value.
  EXPECT_FALSE(s.save->GetCurrentSave());
  // Unlike LoadGame, this call does not move the damaged file aside.
  EXPECT_TRUE(Exists(savePath()));
}

TEST_F(SaveManagerTest, ASecondSaveManagerDestroysItselfAndTheFirstSurvivesReloads) {
  Scene s = Build();
  // The Ref shows when the duplicate is gone; a plain pointer could not be tested after its
  // destruction.
  sky::Ref<GameSaveManager> second = &world().CreateObject("GameSaveManager2").AddComponent<GameSaveManager>();
  StepFrames(1);
  EXPECT_EQ(GameSaveManager::Instance(), s.save);
  EXPECT_FALSE(second);
  EXPECT_EQ(s.save->savePath, savePath());
  // The object must outlive a scene change, or the manager and any write it has pending would go
  // with the old scene.
  EXPECT_TRUE(s.save->gameObject().survivesLoad());
}

// The label's place in the object hierarchy, as world().Find expects it. It must match the names
// the manager gives to the notice's objects.
constexpr const char* kNoticeLabel = "SaveNoticeCanvas/SaveNotice/Text";

// The HUD's notice while writes fail, with the error's true wording, and gone
// once a save succeeds again.
TEST_F(SaveManagerTest, FailingWritesShowANoticeOnTheHudUntilASaveSucceeds) {
  Scene s = Build();
  using game::detail::SaveWriteFault;
  struct Case {
    SaveWriteFault fault;
    const char* notice;
  };
  // The order matters for the log check: the first failure happens with no save on disk, while the
  // second follows the successful save that ends the first round.
  const Case cases[] = {{SaveWriteFault::Open, "permission denied"}, {SaveWriteFault::HalfWrite, "no space left on device"}};
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    log().Clear();
    game::detail::SetSaveWriteFaultForTesting(c.fault);
    // The result is ignored, as the hand-over can succeed although the write then fails. The
    // failure comes to light in the flush, and the next frame shows it.
    s.save->SaveGame(false);
    s.save->FlushWrites();
    StepFrames(1);
    game::detail::SetSaveWriteFaultForTesting(SaveWriteFault::None);
    // Nothing was ever saved before the first failure: the log does not promise a kept save.
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, first ? "; there is no earlier save to keep" : "; the previous save is kept"))
        << log().Dump();
    EXPECT_EQ(s.save->noticeReason(), c.notice);
    sky::GameObject* label = world().Find(kNoticeLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->activeInHierarchy());
    EXPECT_EQ(label->GetComponent<sky::Label>()->text(), std::string("Progress can't be saved: ") + c.notice);
    // The notice is not a message that fades by itself: only a save that works may remove it.
    StepFrames(30);
    EXPECT_TRUE(label->activeInHierarchy()) << "it stays while the failure lasts";

    ASSERT_TRUE(s.save->SaveGame(false));
    s.save->FlushWrites();
    StepFrames(1);
    EXPECT_EQ(s.save->noticeReason(), "");
    // The same pointer is still valid here because the notice is hidden and not destroyed, ready
    // for the next failure.
    EXPECT_FALSE(label->activeInHierarchy());
    first = false;
  }
}

TEST_F(SaveManagerTest, ASecondGameOnTheFolderRunsWithoutSavingAndSaysSo) {
  Scene a = Build();
  a.game->values.Wins = 9;
  ASSERT_TRUE(a.save->SaveGame(false));
  a.save->FlushWrites();
  const std::string before = Saved();
  // Another process takes the folder first.
  ResetWorld();
  // A separate process is needed because the log message names the owner's process id, which is
  // compared with other.pid() below.
  sky::testing::OtherProcess other([&](const sky::testing::OtherProcess::Ready& ready) {
    auto held = game::DataFolderLock::Acquire(folder.path().string());
    ready(held.lock != nullptr);
  });
  ASSERT_TRUE(other.ready());
  log().Clear();
  // Build and not Relaunch, since the world and the log have already been reset. The manager now
  // finds the folder taken.
  Scene b = Build();
  EXPECT_FALSE(b.save->OwnsDataFolder());
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "[GameSaveManager] Another game (process " + std::to_string(other.pid()) +
                                                       ") is using the data folder " + folder.path().string() +
                                                       "; this game runs without saving"))
      << log().Dump();
  ASSERT_TRUE(b.save->HasSaveFile());
  ASSERT_TRUE(b.save->LoadGame());
  EXPECT_EQ(b.game->values.Wins, 9) << "it still plays the saved progress";
  b.game->values.Wins = 10;
  EXPECT_FALSE(b.save->SaveGame(false));
  // Asked twice on purpose: both calls are refused, but the reason is logged only once, so regular
  // autosaves would not flood the log.
  EXPECT_FALSE(b.save->SaveGame(false));
  EXPECT_EQ(log().Count("Saving is off for this game (another game is running on this data folder)"), 1);
  StepFrames(1);
  EXPECT_EQ(b.save->noticeReason(), "another game is running on this data folder");
  // The game without the folder has changed its wins to 10, yet the file stays as the first game
  // left it.
  EXPECT_EQ(Saved(), before);
  other.Stop();
  // Once that game is gone the next launch saves again.
  Scene c = Relaunch();
  EXPECT_TRUE(c.save->OwnsDataFolder());
  ASSERT_TRUE(c.save->LoadGame());
  EXPECT_TRUE(c.save->SaveGame(false));
}

// A file that cannot be opened may still hold good progress, so it is treated differently from a
// damaged one: it is not moved aside, and saving stays off even when the backup loads.
TEST_F(SaveManagerTest, AnUnreadableSaveIsNeitherReplacedNorWrittenOver) {
  struct Case {
    const char* name;
    bool backup;  // a good backup beside it
    bool loads;
  };
  const Case cases[] = {{"alone", false, false}, {"with a backup", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(savePath() + ".bak");
    WriteFile(savePath(), R"({"wins":31})");
    // One win fewer than the main file, so the result shows which of the two was read.
    if (c.backup) WriteFile(savePath() + ".bak", R"({"wins":30})");
    // The fault applies to this one path, so the backup beside it can still be read. It is set
    // before the relaunch so that the manager meets it from the start.
    game::detail::SetSaveReadFaultForTesting(savePath(), EACCES);
    Scene s = Relaunch();
    EXPECT_EQ(s.save->HasSaveFile(), c.loads);
    if (c.loads) {
      ASSERT_TRUE(s.save->LoadGame());
      EXPECT_EQ(s.game->values.Wins, 30);
    }
    EXPECT_EQ(s.save->savingOffReason(), "the save file can't be read (permission denied)");
    EXPECT_FALSE(s.save->SaveGame(false));
    s.save->FlushWrites();
    StepFrames(1);
    EXPECT_EQ(s.save->noticeReason(), "the save file can't be read (permission denied)");
    game::detail::SetSaveReadFaultForTesting("", 0);
    EXPECT_EQ(ReadFile(savePath()), R"({"wins":31})");
    // No copy was set aside: the file is whole as far as anyone can tell, and it should load once
    // it can be read again.
    EXPECT_TRUE(game::SaveStore(savePath()).SetAsideFiles().empty());
  }
}

// A saved position the character could never be at (y of 1e19, far beyond
// the ground) leaves it at the spawn; one the jumps can reach is taken.
TEST_F(SaveManagerTest, APositionOutsideTheWorldLeavesTheCharacterAtTheSpawn) {
  struct Case {
    const char* position;
    bool taken;
  };
  // The ground reaches from -50 to 50 on both axes, yet 140 is still accepted, so the limits lie
  // well outside it. Below the ground, -500 is refused, and so is a single coordinate that is far
  // off, even when the other two are fine.
  const Case cases[] = {
      {R"({"x":3,"y":1e19,"z":4})", false},  {R"({"x":1e19,"y":2,"z":4})", false},
      {R"({"x":3,"y":2,"z":-1e12})", false}, {R"({"x":3,"y":-500,"z":4})", false},
      {R"({"x":3,"y":2,"z":4})", true},      {R"({"x":140,"y":2,"z":-140})", true},
      {R"({"x":3,"y":150,"z":4})", true},  // 3 jumps of 10 m above the 100 m tower
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    WriteFile(savePath(), std::string(R"({"maxJumpCount":3,"maxJumpHeight":1000,"lastPosition":)") + c.position + "}");
    // An old backup must not stand in for the file this case is about.
    std::filesystem::remove(savePath() + ".bak");
    Scene s = Relaunch();
    auto& ground = world().CreateObject("Ground");
    ground.AddComponent<sky::BoxCollider>().size = {100, 1, 100};
    auto& tower = world().CreateObject("Tower");
    // The box is 100 high and centred at y 50, so its top is at 100. That height is what makes a
    // stored y of 150 believable.
    tower.transform().SetPosition({20, 50, 20});
    tower.AddComponent<sky::BoxCollider>().size = {10, 100, 10};
    StepFrames(1);
    // Taken after the frame and before the load, so a refused position can be compared with where
    // the character really stood.
    const sky::Vec3 spawn = s.game->position;
    ASSERT_TRUE(s.save->LoadGame());
    if (c.taken) {
      EXPECT_NE(s.game->position, spawn);
    } else {
      EXPECT_EQ(s.game->position, spawn);
      EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "is outside the world; the character starts at the spawn"));
    }
  }
}

TEST_F(SaveManagerTest, ValuesThatBreakTheGameLoadAsTheScenesAndAreLogged) {
  struct Case {
    const char* file;
    const char* logged;
  };
  // Each file pairs one unusable value with one good one. A jump count or height of 0 is as
  // unusable as a negative one, since the character could never leave the ground.
  const Case cases[] = {
      {R"({"maxJumpCount":0,"maxJumpHeight":2500})", "maxJumpCount: 0 would leave the character no jump"},
      {R"({"maxJumpCount":-4,"maxJumpHeight":2500})", "maxJumpCount: -4 would leave the character no jump"},
      {R"({"maxJumpCount":5,"maxJumpHeight":-300})", "maxJumpHeight: -300 is not a height to jump"},
      {R"({"maxJumpCount":5,"maxJumpHeight":0})", "maxJumpHeight: 0 is not a height to jump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(savePath(), c.file);
    std::filesystem::remove(savePath() + ".bak");
    Scene s = Relaunch();
    ASSERT_TRUE(s.save->LoadGame());
    // The scene starts with 3 jumps and a height of 1000, so a refused value leaves a positive
    // number in place, and a valid one such as 2500 is positive too.
    EXPECT_GT(s.game->values.MaxJumpCount, 0);
    EXPECT_GT(s.game->values.MaxJumpHeight, 0);
    // Exactly one message, so the player's log names the bad value without repeating it.
    EXPECT_EQ(log().Count(c.logged), 1) << log().Dump();
  }
}

}  // namespace

