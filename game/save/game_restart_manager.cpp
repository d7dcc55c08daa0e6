/*
 * Returns the game to a fresh start in five ordered steps: stop autosaving, halt gameplay, delete
 * the save, destroy the long-lived managers, reload the scene. Each step runs guarded, so a
 * failure is logged and the next step still runs. Components to destroy are found through Track or
 * through the owner of their save link.
 */
#include "game/save/game_restart_manager.h"

#include <exception>
#include <stdexcept>

#include "engine/core/backtrace.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "game/save/game_auto_save.h"
#include "game/save/game_save_manager.h"
#include "engine/core/files.h"
#include "game/save/save_store.h"

namespace game {
namespace {

constexpr const char* kRestartTag = "[GameRestartManager] ";

void Info(const std::string& text) { sky::Log::Info(kRestartTag + text); }

// Runs one step; an exception inside it is logged with the step's message.
template <class F>
void Guarded(const char* errorPrefix, F&& step) {
  // A throw ends only the rest of this step, which is why the steps can use exceptions to bail out
  // early.
  try {
    step();
  } catch (const std::exception& e) {
    sky::Log::Error(std::string(kRestartTag) + errorPrefix + e.what());
  } catch (...) {
    sky::Log::Error(std::string(kRestartTag) + errorPrefix + "unknown error");
  }
}

void DestroyObjectOf(sky::Component* c) {
  // Destroys the whole game object, so other components on it go too.
  if (c) c->world().Destroy(&c->gameObject());
}

}  // namespace

sky::Event<>& GameRestartManager::BeforeSceneReload() {
  // A function-local static belongs to no scene or manager, so the event and its listeners outlast
  // the reload it announces.
  static sky::Event<> event;
  return event;
}

void GameRestartManager::Track(RestartTarget target, sky::Component& component) {
  // One entry per target, indexed by the enum's value; a later call for the same target replaces
  // the earlier component.
  tracked_[static_cast<std::size_t>(target)] = &component;
}

// A tracked component comes first, then the owner of the matching link. UIManager and
// PlayerUIManager have no link here, so they are found only if tracked. Anything already marked
// for destruction counts as absent, which avoids destroying it twice.
sky::Component* GameRestartManager::Target(RestartTarget target) {
  if (auto* c = tracked_[static_cast<std::size_t>(target)].get(); c && !c->destroyRequested()) return c;
  sky::Component* owner = nullptr;
  switch (target) {
    case RestartTarget::SettingsManager: owner = Link<ISaveSettings>::Owner(); break;
    case RestartTarget::AudioManager: owner = Link<ISaveAudio>::Owner(); break;
    case RestartTarget::TutorialManager: owner = Link<ISaveTutorial>::Owner(); break;
    case RestartTarget::GameManager: owner = GameManagerComponent(); break;
    default: break;
  }
  return owner && !owner->destroyRequested() ? owner : nullptr;
}

void GameRestartManager::Awake() {
  if (!ClaimInstance(*this)) return;
  // Only the claimed instance is kept across scene loads.
  world().DontDestroyOnLoad(gameObject());
}

// The order matters: saving and gameplay stop before the file is deleted, so that progress is not
// written again, and the deletion comes before the managers are destroyed because it asks
// GameSaveManager who owns the folder.
void GameRestartManager::RestartGame() {
  try {
    Info("Начинаем процесс перезапуска игры...");

    Info("1. Отключаем автосохранение...");
    Guarded("Ошибка при отключении автосохранения: ", [&] {
      if (auto* autoSave = world().FindObjectOfType<GameAutoSave>()) {
        Info("Отключаем GameAutoSave...");
        autoSave->DisableAutoSave();
      }
    });

    Info("2. Останавливаем все процессы...");
    Guarded("Ошибка при остановке процессов: ", [&] {
      if (auto* gm = GameStateHook()) {
        Info("Останавливаем корутины GameManager...");
        gm->StopForRestart();
      }
      Info("Останавливаем все анимации твинов...");
      sky::Tweens::KillAll(/*complete=*/false);
      Info("Сбрасываем масштаб времени на 1");
      // Put back to normal so that the new scene does not start on a slowed or stopped clock.
      sky::Time::SetTimeScale(1);
    });

    Info("3. Удаляем файл сохранения...");
    Guarded("Ошибка при удалении файла сохранения: ", [&] {
      // Nothing handed to the writer may bring the file back afterwards.
      if (auto* save = GameSaveManager::Instance()) {
        // Comes before the ownership check, so saving stops even when the throw below skips the
        // deletion; the restart itself still goes on.
        save->StopSaving();
        // Another game's progress is not this game's to delete.
        if (!save->OwnsDataFolder()) throw std::runtime_error("another game is using the data folder; its save is left as it is");
      }
      std::string path = sky::Files::Combine(sky::Files::PersistentDataPath(), GameSaveManager::kFileName);
      SaveStore store(path);
      SaveIoResult error;
      // Two separate answers: no file at all is a normal outcome that is only logged, while a
      // failed deletion is reported through error and thrown.
      bool existed = store.DeleteAll(&error);
      if (!error.ok) throw std::runtime_error(error.message());
      if (existed)
        Info("Файл сохранения удален: " + path);
      else
        Info("Файл сохранения не найден");
    });

    Info("4. Сбрасываем состояние синглтонов и данные...");
    Guarded("Ошибка при уничтожении синглтонов: ", [&] {
      if (auto* autoSave = GameAutoSave::Instance()) autoSave->DisableAutoSave();
      if (auto* c = Target(RestartTarget::SettingsManager)) {
        Info("Уничтожаем SettingsManager...");
        DestroyObjectOf(c);
      }
      if (auto* c = Target(RestartTarget::UIManager)) {
        Info("Уничтожаем UIManager...");
        DestroyObjectOf(c);
      }
      if (auto* c = Target(RestartTarget::PlayerUIManager)) {
        Info("Уничтожаем PlayerUIManager...");
        DestroyObjectOf(c);
      }
      if (auto* c = Target(RestartTarget::AudioManager)) {
        Info("Сбрасываем настройки звука...");
        // The volumes are set while the audio object still exists, and only when a component to
        // destroy was found.
        if (auto* audio = Link<ISaveAudio>::Get()) {
          audio->SetMusicVolume(1);
          audio->SetSFXVolume(1);
        }
        DestroyObjectOf(c);
      }
      if (auto* c = Target(RestartTarget::TutorialManager)) {
        Info("Уничтожаем TutorialManager...");
        DestroyObjectOf(c);
      }
      if (auto* c = Target(RestartTarget::GameManager)) {
        Info("Уничтожаем GameManager...");
        DestroyObjectOf(c);
      }
      // Last of the destroyed managers, after those whose state it saves.
      if (auto* save = GameSaveManager::Instance()) {
        Info("Уничтожаем GameSaveManager...");
        DestroyObjectOf(save);
      }
      if (auto* input = InputHook()) {
        Info("Сбрасываем настройки чувствительности...");
        // The input manager is not destroyed in this step, so its values are overwritten with the
        // defaults instead; the rebirth values below are handled the same way.
        input->SetSensitivities(SensitivityValues{});
      }
      if (auto* rebirth = Link<ISaveRebirth>::Get()) {
        Info("Сбрасываем RebirthController...");
        rebirth->SetRebirthValues(RebirthValues{});
      }
    });

    Info("5. Перезагружаем сцену...");
    Guarded("Ошибка при перезагрузке сцены: ", [&] {
      std::string scene = world().activeScene();
      Info("Перезагружаем сцену: " + scene);
      // Listeners run before the load is requested. If the scene name is unknown, the throw below
      // is logged and no reload follows, although the managers have already been told to go.
      BeforeSceneReload().Invoke();
      if (!world().LoadScene(scene)) throw std::runtime_error("unknown scene \"" + scene + "\"");
    });
  } catch (const std::exception& e) {
    // Exceptions from the step bodies end in Guarded, so this sees only what is thrown outside
    // them.
    sky::Log::Error(std::string(kRestartTag) + "Критическая ошибка при перезапуске: " + e.what());
    sky::Log::Error(std::string(kRestartTag) + "Stack Trace: " + sky::Backtrace());
  }
}

}  // namespace game
