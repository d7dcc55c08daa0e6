#include "game/save/save_setup.h"

#include "engine/core/log.h"
#include "game/core/links.h"
#include "game/save/game_auto_save.h"
#include "game/save/game_restart_manager.h"
#include "game/save/game_save_manager.h"

namespace game {
namespace {

// Stands in for the character choice on a first launch: GameManager
// activates it when there is no save file; it keeps the character as it is,
// switches autosave on, writes the first save and removes itself.
class FirstLaunch : public StartShopBase {
 public:
  void Start() override {
    if (auto* autoSave = GameAutoSave::Instance()) autoSave->EnableAutoSave();
    if (auto* save = GameSaveManager::Instance()) save->SaveGame(false);
    world().Destroy(&gameObject());
  }
};

void BuildSave(CityBuild& b) {
  GameSaveManager* save = GameSaveManager::Instance();
  if (!save) save = &b.world.CreateObject("GameSaveManager").AddComponent<GameSaveManager>();
  save->partsParent = b.scene.partsParent;
  if (!GameRestartManager::Instance()) b.world.CreateObject("GameRestartManager").AddComponent<GameRestartManager>();
  b.world.CreateObject("GameAutoSave").AddComponent<GameAutoSave>();
}

// After every build, so a real character choice from any subsystem is seen.
void LinkSave(CityBuild& b) {
  if (b.world.FindObjectOfType<StartShopBase>(true)) return;
  auto& first = b.world.CreateObject("StartShop");
  first.AddComponent<FirstLaunch>();
  first.SetActive(false);  // GameManager shows it on a first launch only
}

}  // namespace

void AddSaveSystem(CityOptions& options) {
  options.extensions.push_back({.name = "save", .build = BuildSave, .link = LinkSave});
}

}  // namespace game
