// The tutorial and the save file: every step is written at once, and the
// step restored by a load leaves the file with everything that load applied.
#include <functional>

#include <nlohmann/json.hpp>

#include "game/save/game_save_manager.h"
#include "tests/game/save/save_fakes.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace game::testing {
namespace {

using namespace savetest;
using OJson = nlohmann::ordered_json;

// Plays tutorial steps against the real GameSaveManager, with fakes for the game state, the audio
// and the input. The save file lies in a temporary folder, so a world can be torn down and a
// second one built over the same file, which is how these tests play a relaunch.
class TutorialSaveTest : public TutorialTest {
 protected:
  // The pointers don't own anything: the components belong to objects in the current world, so
  // after ResetWorld() a test calls Managers() again rather than reuse them.
  struct Game {
    FakeGame* game = nullptr;
    FakeAudio* audio = nullptr;
    FakeInput* input = nullptr;
    GameSaveManager* save = nullptr;
  };
  Game Managers() {
    Game g;
    g.game = &world().CreateObject("GameManager").AddComponent<FakeGame>();
    g.audio = &world().CreateObject("AudioManager").AddComponent<FakeAudio>();
    g.input = &world().CreateObject("PlayerInputManager").AddComponent<FakeInput>();
    g.save = &world().CreateObject("GameSaveManager").AddComponent<GameSaveManager>();
    return g;
  }
  // Flushes before reading, so a write still pending can't leave the test looking at the previous
  // file. It goes through GameSaveManager::Instance(), so Managers() must have run in the current
  // world.
  OJson Saved() {
    GameSaveManager::Instance()->FlushWrites();
    return OJson::parse(ReadFile(folder.file("gamesave.json")));
  }
  TempDataFolder folder;
};

TEST_F(TutorialSaveTest, EveryStepIsWrittenToTheSaveFileAtOnce) {
  [[maybe_unused]] Game g = Managers();
  // Hide index 10 lies past the last of the three points, so no step of this test reaches it.
  Stage s = Build({.points = 3, .autoHidePointIndex = 10});
  StepFrames(2);
  Reach(s, 0);
  EXPECT_EQ(Saved()["tutorialData"]["currentTutorialIndex"], 1);
  Reach(s, 1);
  EXPECT_EQ(Saved()["tutorialData"]["currentTutorialIndex"], 2);
}

TEST_F(TutorialSaveTest, ALoadWithTutorialDataKeepsTheLoadedVolumesAndSensitivitiesInTheFile) {
  {
    Game g = Managers();
    g.audio->SetMusicVolume(0.3f);
    g.audio->SetSFXVolume(0.6f);
    g.input->values = {28, 14, 0.2f, 0.7f};
    Stage s = Build({.points = 4, .autoHidePointIndex = 10});
    StepFrames(2);
    Reach(s, 0);
    Reach(s, 1);
    ASSERT_EQ(Saved()["tutorialData"]["currentTutorialIndex"], 2);
  }
  // Read before ResetWorld(), because Saved() needs the save manager of the first world.
  const OJson before = Saved();
  ResetWorld();
  // With the log emptied, the "0 -> 2" line checked below can come only from the load, not from
  // the steps of the first session.
  log().Clear();
  // A new launch: the scene starts at full volume and default sensitivities.
  Game g = Managers();
  Stage s = Build({.points = 4, .autoHidePointIndex = 10});
  ASSERT_TRUE(g.save->HasSaveFile());
  ASSERT_TRUE(g.save->LoadGame());
  EXPECT_EQ(s.manager->CurrentIndex(), 2);
  EXPECT_TRUE(log().Contains(std::string(kIndexChanged) + "0 -> 2"));
  OJson after = Saved();
  // (the stand-in mixer keeps decibels, so the volumes come back within a hair)
  EXPECT_NEAR(after["audioSettings"]["musicVolume"].get<float>(), 0.3f, 1e-5f);
  EXPECT_NEAR(after["audioSettings"]["sfxVolume"].get<float>(), 0.6f, 1e-5f);
  EXPECT_EQ(after["sensitivitySettings"], before["sensitivitySettings"]);
  EXPECT_EQ(after["tutorialData"]["currentTutorialIndex"], 2);
  StepFrames(2);
  EXPECT_EQ(BeaconTarget(s), s.points[2]);
  EXPECT_EQ(s.text->text(), "Step 2");
}

TEST_F(TutorialSaveTest, TheGuideTurnedOffStaysOffOnTheNextLaunchAndAnOlderFileStillLoads) {
  {
    [[maybe_unused]] Game g = Managers();
    Stage s = Build({.points = 4, .autoHidePointIndex = 10});
    StepFrames(2);
    Reach(s, 0);
    ASSERT_EQ(Saved()["tutorialData"]["isTutorialVisible"], true);
    s.manager->ToggleTutorial();  // the GUIDE button
    // Saved() flushes but does not ask for a save itself, so the switch is saved here before the
    // file is read.
    s.manager->SaveTutorialProgress();
  }
  const OJson off = Saved();
  ASSERT_EQ(off["tutorialData"]["isTutorialVisible"], false);
  struct Case {
    const char* file;
    std::function<void(OJson&)> edit;
    bool shown;
  };
  const Case cases[] = {
      {"the guide turned off", [](OJson&) {}, false},
      {"the guide on", [](OJson& j) { j["tutorialData"]["isTutorialVisible"] = true; }, true},
      {"a file from before the switch was kept", [](OJson& j) { j["tutorialData"].erase("isTutorialVisible"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ResetWorld();
    // Each case edits its own copy, so an edit can't carry over into the next one.
    OJson file = off;
    c.edit(file);
    WriteFile(folder.file("gamesave.json"), file.dump());
    Game g = Managers();
    Stage s = Build({.points = 4, .autoHidePointIndex = 10});
    ASSERT_TRUE(g.save->LoadGame());
    StepFrames(3);
    EXPECT_EQ(s.manager->CurrentIndex(), 1) << "the step comes back either way";
    EXPECT_EQ(s.manager->isTutorialVisible, c.shown);
    EXPECT_EQ(Shown(s), c.shown);
    EXPECT_EQ(ArrowsShown(s), c.shown);
    // In the third case the key is missing before the load and must read true afterwards, so the
    // load fills the default into the file as well as into the manager.
    EXPECT_EQ(Saved()["tutorialData"]["isTutorialVisible"], c.shown) << "the file written by the load keeps it";
  }
}

}  // namespace
}  // namespace game::testing
