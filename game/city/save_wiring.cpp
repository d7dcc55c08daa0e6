#include "game/city/save_wiring.h"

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

void Build(sky::World& w, CityScene& scene) {
  GameSaveManager* save = GameSaveManager::Instance();
  if (!save) save = &w.CreateObject("GameSaveManager").AddComponent<GameSaveManager>();
  save->partsParent = scene.partsParent;
  save->jumpBonusParent = w.Find("JumpBonuses");
  save->heightBonusParent = w.Find("HeightBonuses");
  if (!GameRestartManager::Instance()) w.CreateObject("GameRestartManager").AddComponent<GameRestartManager>();
  w.CreateObject("GameAutoSave").AddComponent<GameAutoSave>();
  if (!w.FindObjectOfType<StartShopBase>(true)) {
    auto& first = w.CreateObject("StartShop");
    first.AddComponent<FirstLaunch>();
    first.SetActive(false);  // GameManager shows it on a first launch only
  }
}

}  // namespace

void AddSaveSystem(CityOptions& options) { options.extensions.push_back(Build); }

}  // namespace game
