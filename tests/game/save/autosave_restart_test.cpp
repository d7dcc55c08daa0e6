// Autosave's interval on game time, and the five guarded steps of the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "game/save/game_auto_save.h"
#include "game/save/game_restart_manager.h"
#include "game/save/game_save_manager.h"
#include "game/save/data_folder_lock.h"
#include "tests/game/save/save_fakes.h"
#include "tests/support/game_test_context.h"
#include "tests/support/other_process.h"

namespace {

using namespace savetest;
using game::GameAutoSave;
using game::GameRestartManager;
using game::GameSaveManager;

// Runs the timed autosave and the full game restart against fake managers and a temporary data
// folder. The autosave tests step game time and count log lines to see when a save is due. The
// restart tests load a registered scene, call RestartGame inside a frame and look at the old
// objects before the scene is reloaded, then at the new ones after it. Much of the evidence is the
// log, so the Russian texts here must match the game's messages exactly.
class AutoSaveTest : public sky::testing::GameTestContext {
 protected:
  TempDataFolder folder;
  std::string savePath() const { return folder.file("gamesave.json"); }
  // Counts the saves autosave has started, as logged; whether a file reached the disk is checked
  // separately.
  int Saves() { return log().Count("[GameAutoSave] Выполняем автосохранение"); }
  // Leaves the autosave component out, so each test can add it with or without a save manager
  // present.
  void Game() {
    world().CreateObject("GameManager").AddComponent<FakeGame>();
    world().CreateObject("AudioManager").AddComponent<FakeAudio>();
    world().CreateObject("PlayerInputManager").AddComponent<FakeInput>();
    world().CreateObject("GameSaveManager").AddComponent<GameSaveManager>();
  }
};

TEST_F(AutoSaveTest, SavesEveryIntervalCountedFromTheSwitchOn) {
  Game();
  auto& autoSave = world().CreateObject("AutoSave").AddComponent<GameAutoSave>();
  EXPECT_TRUE(log().Contains("[GameAutoSave] Инициализация, autoSaveInterval: 30"));
  // Time before the switch-on must not count. If it did, the first save would come 18 seconds
  // after enabling instead of 30.
  StepSeconds(12);
  EXPECT_EQ(Saves(), 0);
  autoSave.EnableAutoSave();
  EXPECT_TRUE(log().Contains("[GameAutoSave] Автосохранение включено"));
  StepSeconds(29.9);
  EXPECT_EQ(Saves(), 0);
  EXPECT_FALSE(Exists(savePath()));
  StepSeconds(0.2);
  EXPECT_EQ(Saves(), 1);
  // The log line alone does not mean the file is written, so pending writes are flushed before
  // looking for it.
  GameSaveManager::Instance()->FlushWrites();
  EXPECT_TRUE(Exists(savePath()));
  // 30.1 + 29.7 = 59.8 seconds since the switch-on, just short of the second save; the next 0.4
  // brings it to 60.2.
  StepSeconds(29.7);
  EXPECT_EQ(Saves(), 1);
  StepSeconds(0.4);
  EXPECT_EQ(Saves(), 2);
  EXPECT_TRUE(log().Contains("[GameAutoSave] Таймер: 5.0 / 30"));
  EXPECT_TRUE(log().Contains("[GameAutoSave] Таймер: 25.0 / 30"));
  // Once in each of the two intervals, which shows that the timer starts again from zero after a
  // save. The third interval has run for only about 0.2 seconds.
  EXPECT_EQ(log().Count("[GameAutoSave] Таймер: 5.0 / 30"), 2);
}

TEST_F(AutoSaveTest, StandsStillWhileGameTimeIsPaused) {
  Game();
  auto& autoSave = world().CreateObject("AutoSave").AddComponent<GameAutoSave>();
  autoSave.EnableAutoSave();
  sky::Time::SetTimeScale(0);
  StepSeconds(60);
  EXPECT_EQ(Saves(), 0);
  sky::Time::SetTimeScale(1);
  // One save and no more: the 60 paused seconds are neither counted nor caught up afterwards.
  StepSeconds(30.1);
  EXPECT_EQ(Saves(), 1);
}

TEST_F(AutoSaveTest, WithoutASaveManagerWarnsEveryIntervalAndKeepsCounting) {
  auto& autoSave = world().CreateObject("AutoSave").AddComponent<GameAutoSave>();
  autoSave.autoSaveInterval = 2;
  autoSave.EnableAutoSave();
  StepSeconds(6.1);
  // Warnings fall at 2, 4 and 6 seconds. The timer restarts after a failed attempt too, otherwise
  // the warning would come every frame.
  EXPECT_EQ(log().Count("[GameAutoSave] GameSaveManager.Instance не найден!"), 3);
  autoSave.DisableAutoSave();
  EXPECT_TRUE(log().Contains("[GameAutoSave] Автосохранение отключено"));
  // Long enough for two more warnings if the timer were still running.
  StepSeconds(4);
  EXPECT_EQ(log().Count("[GameAutoSave] GameSaveManager.Instance не найден!"), 3);
}

TEST_F(AutoSaveTest, LogsBeingSwitchedOnAndOff) {
  auto& autoSave = world().CreateObject("AutoSave").AddComponent<GameAutoSave>();
  autoSave.SetEnabled(false);
  autoSave.SetEnabled(true);
  EXPECT_EQ(log().Count("[GameAutoSave] Компонент отключён"), 1);
  // Twice, because adding the component already logs it as enabled once, before the explicit
  // switch.
  EXPECT_EQ(log().Count("[GameAutoSave] Компонент включён"), 2);
}

// An empty component that gives the UIManager object something for the restart manager to track.
struct Marker : sky::Component {};

// Runs `press` once from its frame step, as the settings button's click does.
struct Presser : sky::Component {
  std::function<void()> press;
  void Update() override {
    // Empties press before calling it, so a later frame finds nothing to run, even if the call
    // throws.
    if (auto f = std::exchange(press, nullptr)) f();
  }
};

// The game scene for the restart: registered so it can be reloaded.
class RestartTest : public sky::testing::GameTestContext {
 protected:
  TempDataFolder folder;
  std::string savePath() const { return folder.file("gamesave.json"); }

  void SetUp() override {
    // This builder runs for the first load and again for the reload, so each restart gets a fresh
    // set of fakes.
    world().RegisterScene("City", [](sky::World& w) {
      w.CreateObject("GameManager").AddComponent<FakeGame>();
      w.CreateObject("Input").AddComponent<FakeInput>();
      w.CreateObject("AutoSave").AddComponent<GameAutoSave>();
      w.CreateObject("Settings").AddComponent<FakeSettings>();
      w.CreateObject("Rebirth").AddComponent<FakeRebirth>();
      w.CreateObject("UIManager");
      // The long-lived managers (their copies in a reloaded scene destroy themselves).
      w.CreateObject("Audio").AddComponent<FakeAudio>();
      w.CreateObject("Tutorial").AddComponent<FakeTutorial>();
      w.CreateObject("GameSaveManager").AddComponent<GameSaveManager>();
      w.CreateObject("Restart").AddComponent<GameRestartManager>();
    });
    world().LoadScene("City");
    // Done after the load, because the object must exist to be found. The UIManager of a reloaded
    // scene is not tracked by this.
    GameRestartManager::Track(game::RestartTarget::UIManager, world().Find("UIManager")->AddComponent<Marker>());
  }

  // Searches the world on each call, so after a restart it finds the new scene's objects, while
  // pointers taken earlier may be dangling.
  template <class T>
  T* Get() {
    return world().FindObjectOfType<T>();
  }

  // Restarts from inside a frame; `during` runs right after RestartGame, before
  // the reload at the end of the frame.
  void RestartInFrame(std::function<void()> during = {}) {
    // RestartGame runs from a component's Update, so the frame is still in progress when `during`
    // looks at the result.
    world().CreateObject("Button").AddComponent<Presser>().press = [during] {
      GameRestartManager::Instance()->RestartGame();
      if (during) during();
    };
    StepFrames(1);
  }
};

TEST_F(RestartTest, WipesProgressAndStartsAgainAsANewGame) {
  auto* input = Get<FakeInput>();
  // None of these sensitivities equals a value expected after the restart, so a field the reset
  // missed would show.
  input->values = {30, 15, 0.24f, 0.75f};
  Get<FakeRebirth>()->values = {3, 25, 5, 80, 10};
  Get<FakeAudio>()->SetMusicVolume(0.2f);
  Get<GameAutoSave>()->EnableAutoSave();
  // Saves and flushes twice so that the .bak copy exists too; the assertion below makes its later
  // absence proof of deletion.
  ASSERT_TRUE(GameSaveManager::Instance()->SaveGame(false));
  ASSERT_TRUE(GameSaveManager::Instance()->FlushWrites());
  ASSERT_TRUE(GameSaveManager::Instance()->SaveGame(false));
  ASSERT_TRUE(GameSaveManager::Instance()->FlushWrites());
  ASSERT_TRUE(Exists(savePath() + ".bak"));
  sky::Time::SetTimeScale(0.25f);
  bool tweenCompleted = false;
  float tweened = 0;
  // A ten-second tween that is barely under way when the restart comes. It must be killed where it
  // stands: finishing it would set tweened to 1 and call OnComplete.
  sky::Tween::Float(*GameRestartManager::Instance(), 0, 1, 10, [&](float v) { tweened = v; })
      .OnComplete([&] { tweenCompleted = true; });
  StepFrames(2);
  // A Ref turns false once its object is destroyed, so it can still be tested after the reload.
  // The raw pointers below are used only inside the restart's frame.
  sky::Ref<FakeGame> oldGame = Get<FakeGame>();
  auto* rebirth = Get<FakeRebirth>();
  auto* audio = Get<FakeAudio>();
  log().Clear();

  // At this point the old objects still exist, so the stopped game and the reset values can be
  // read from them before the reload.
  RestartInFrame([&] {
    EXPECT_TRUE(oldGame->stopped);
    EXPECT_FALSE(oldGame->enabled());
    EXPECT_EQ(sky::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Exists(savePath()));
    EXPECT_FALSE(Exists(savePath() + ".bak"));
    EXPECT_EQ(input->values.pcSensitivityX, 20.0f);
    EXPECT_EQ(input->values.pcSensitivityY, 10.0f);
    EXPECT_EQ(input->values.mobileSensitivityX, 0.16f);
    EXPECT_EQ(input->values.mobileSensitivityY, 0.5f);
    EXPECT_EQ(rebirth->values.rebirthCount, 0);
    EXPECT_EQ(rebirth->values.winsForRebirth, 10);
    EXPECT_EQ(rebirth->values.winsIncrementStep, 5);
    EXPECT_EQ(rebirth->values.rebirthBonus, 50.0f);
    EXPECT_EQ(rebirth->values.rebirthBonusIncrement, 10.0f);
    EXPECT_NEAR(audio->GetMusicVolume(), 1.0f, 1e-6);
    EXPECT_EQ(sky::Tweens::ActiveCount(), 0);
  });
  EXPECT_FALSE(tweenCompleted);
  EXPECT_LT(tweened, 0.1f);
  EXPECT_EQ(log().CountLevel(sky::LogLevel::Error), 0) << log().Dump();

  // The order matters: autosave goes off before the file is deleted, so that it cannot write a new
  // one, and the reload comes last. Autosave logs being switched off twice, in step 1 and again in
  // step 4.
  const std::string lines[] = {
      "[GameRestartManager] Начинаем процесс перезапуска игры...",
      "[GameRestartManager] 1. Отключаем автосохранение...",
      "[GameRestartManager] Отключаем GameAutoSave...",
      "[GameAutoSave] Автосохранение отключено",
      "[GameRestartManager] 2. Останавливаем все процессы...",
      "[GameRestartManager] Останавливаем корутины GameManager...",
      "[GameRestartManager] Останавливаем все анимации твинов...",
      "[GameRestartManager] Сбрасываем масштаб времени на 1",
      "[GameRestartManager] 3. Удаляем файл сохранения...",
      "[GameRestartManager] Файл сохранения удален: " + savePath(),
      "[GameRestartManager] 4. Сбрасываем состояние синглтонов и данные...",
      "[GameAutoSave] Автосохранение отключено",
      "[GameRestartManager] Уничтожаем SettingsManager...",
      "[GameRestartManager] Уничтожаем UIManager...",
      "[GameRestartManager] Сбрасываем настройки звука...",
      "[GameRestartManager] Уничтожаем TutorialManager...",
      "[GameRestartManager] Уничтожаем GameManager...",
      "[GameRestartManager] Уничтожаем GameSaveManager...",
      "[GameRestartManager] Сбрасываем настройки чувствительности...",
      "[GameRestartManager] Сбрасываем RebirthController...",
      "[GameRestartManager] 5. Перезагружаем сцену...",
      "[GameRestartManager] Перезагружаем сцену: City",
  };
  std::vector<std::string> got;
  // rfind with position 0 tests for a prefix. The "Авто" part keeps the autosave on and off
  // messages and drops its timer lines.
  for (const auto& e : log().entries())
    if (e.text.rfind("[GameRestartManager]", 0) == 0 || e.text.rfind("[GameAutoSave] Авто", 0) == 0) got.push_back(e.text);
  // Cuts off whatever was logged after the last expected line. The min keeps a short log short
  // instead of padding it with empty strings.
  got.resize(std::min(got.size(), std::size(lines)));
  EXPECT_EQ(got, std::vector<std::string>(std::begin(lines), std::end(lines)));

  // The scene came back: fresh managers took over, the restart manager survived.
  StepFrames(1);
  auto* restart = GameRestartManager::Instance();
  // One load in SetUp and one by the restart.
  EXPECT_EQ(world().sceneLoadCount(), 2);
  ASSERT_NE(GameSaveManager::Instance(), nullptr);
  EXPECT_FALSE(GameSaveManager::Instance()->HasSaveFile());
  EXPECT_FALSE(oldGame);
  EXPECT_TRUE(Get<FakeGame>()->enabled());
  // The reloaded scene creates a second restart manager, which must have removed itself in favour
  // of the surviving one.
  EXPECT_EQ(world().FindObjectsOfType<GameRestartManager>().size(), 1u);
  EXPECT_EQ(restart, world().FindObjectOfType<GameRestartManager>());
  EXPECT_FALSE(Get<GameAutoSave>()->isEnabled);
}

TEST_F(RestartTest, WithoutASaveFileStillReloadsTheScene) {
  RestartInFrame();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Info, "[GameRestartManager] Файл сохранения не найден"));
  EXPECT_EQ(world().sceneLoadCount(), 2);
}

TEST_F(RestartTest, AFailingStepIsLoggedAndTheNextStepsStillRun) {
  // Makes step 2 throw. Its error must be logged there, while step 3 still deletes the file and
  // step 5 still reloads the scene.
  Get<FakeGame>()->throwOnStop = true;
  ASSERT_TRUE(GameSaveManager::Instance()->SaveGame(false));
  RestartInFrame();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error,
                             "[GameRestartManager] Ошибка при остановке процессов: routine table broken"));
  EXPECT_FALSE(Exists(savePath()));
  EXPECT_EQ(world().sceneLoadCount(), 2);
}

// The restart of a game that found another one on its data folder deletes
// nothing: that progress is the other game's.
TEST_F(RestartTest, AGameThatDoesNotOwnTheDataFolderDeletesNothing) {
  ASSERT_TRUE(GameSaveManager::Instance()->SaveGame(false));
  GameSaveManager::Instance()->FlushWrites();
  const std::string saved = ReadFile(savePath());
  world().Destroy(&GameSaveManager::Instance()->gameObject());
  StepFrames(1);  // the folder's lock goes with the manager
  // The lock has to be held by a separate process, as a second running game would hold it. It
  // reports ready with whether it got the lock.
  sky::testing::OtherProcess other([&](const sky::testing::OtherProcess::Ready& ready) {
    auto held = game::DataFolderLock::Acquire(folder.path().string());
    ready(held.lock != nullptr);
  });
  ASSERT_TRUE(other.ready());
  auto& save = world().CreateObject("GameSaveManager").AddComponent<GameSaveManager>();
  // Without this the deletion would be legitimate and the test would prove nothing.
  ASSERT_FALSE(save.OwnsDataFolder());
  RestartInFrame();
  other.Stop();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "[GameRestartManager] Ошибка при удалении файла сохранения: another game "
                                                   "is using the data folder; its save is left as it is"));
  // The file must keep its exact content, yet the refused deletion does not stop the scene from
  // reloading.
  EXPECT_EQ(ReadFile(savePath()), saved);
  EXPECT_EQ(world().sceneLoadCount(), 2);
}

TEST_F(RestartTest, AnUnknownSceneIsReportedByItsStep) {
  ResetWorld();  // objects made by hand, no scene to reload
  world().CreateObject("Restart").AddComponent<GameRestartManager>().RestartGame();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "[GameRestartManager] Ошибка при перезагрузке сцены: unknown scene"));
}

TEST_F(RestartTest, AnErrorEscapingTheStepsIsLoggedWithARealStackTrace) {
  // The log itself fails on the restart's first line, outside every step.
  struct FailingLog : sky::LogSink {
    bool armed = true;
    void Write(sky::LogLevel, std::string_view text) override {
      if (armed && text == "[GameRestartManager] Начинаем процесс перезапуска игры...") {
        // Disarms before throwing, so that the error report that follows can pass through this
        // same sink.
        armed = false;
        throw std::runtime_error("log full");
      }
    }
  };
  const int sink = sky::Log::AddSink(std::make_shared<FailingLog>());
  GameRestartManager::Instance()->RestartGame();
  // Sinks belong to the global log, so this one is taken out again before the test reads the
  // result.
  sky::Log::RemoveSink(sink);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "[GameRestartManager] Критическая ошибка при перезапуске: log full"));
  const std::string kTrace = "[GameRestartManager] Stack Trace: ";
  std::string trace;
  for (const auto& e : log().entries())
    if (e.level == sky::LogLevel::Error && e.text.rfind(kTrace, 0) == 0) trace = e.text.substr(kTrace.size());
  EXPECT_EQ(trace.rfind("#0 ", 0), 0u) << trace;
  // A frame numbered 2 means the trace holds at least three frames.
  EXPECT_NE(trace.find("\n#2 "), std::string::npos) << "several frames: " << trace;
  EXPECT_EQ(trace.find("(unavailable)"), std::string::npos);
}

}  // namespace
