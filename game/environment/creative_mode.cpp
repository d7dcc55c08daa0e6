/*
 * Polls the bound keys and turns each press into a call on whichever object owns the effect: the
 * game manager, the outfit shop, the tutorial or the UI manager. Targets are looked up at the
 * moment of the press, so a key whose target does not exist does nothing and logs nothing. The
 * build flag is only reported here; Update itself obeys isCreativeModeEnabled, which starts false
 * and has to be set by whoever adds the tool.
 */
#include "game/environment/creative_mode.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/core/game_manager.h"
#include "game/core/player_controller.h"
#include "game/core/links.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/ui/ui_manager.h"

namespace game {

bool CreativeModeBuilt() {
#ifdef SKYHOP_CREATIVE_MODE
  return true;
#else
  return false;
#endif
}

void CreativeModeTool::Update() {
  if (!isCreativeModeEnabled) return;
  // Letters typed into a text field (a new nickname with an F in it) are text, not keys.
  if (sky::UiSystem::Of(world()).focusedField()) return;
  // Binding an action to None switches it off, since None never reaches GetKeyDown.
  auto down = [](sky::Key k) { return k != sky::Key::None && sky::Input::GetKeyDown(k); };
  if (down(jumpBonusKey))
    if (auto* gm = GameManager::Instance()) {
      gm->ApplyJumpBonus(1, true);
      sky::Log::Info("CreativeMode: Добавлен 1 Jump Bonus");
    }
  if (down(heightBonusKey))
    if (auto* gm = GameManager::Instance()) {
      // 1000 stands for the 10 m that the log reports, 100 to the metre.
      gm->ApplyHeightBonus(1000, true);
      sky::Log::Info("CreativeMode: Добавлено 10м Height Bonus");
    }
  if (down(winBonusKey))
    if (auto* gm = GameManager::Instance()) {
      gm->ApplyWinBonus(1);
      sky::Log::Info("CreativeMode: Добавлен 1 Win");
    }
  if (down(outfitShopKey))
    if (auto* shop = Link<IOutfitShopScreen>::Get()) {
      // The shop's own state picks the direction, so the key also closes a shop that was opened
      // some other way.
      if (shop->IsShopOpen()) {
        shop->CloseShop();
        sky::Log::Info("CreativeMode: Магазин закрыт");
      } else {
        shop->OnShopOpen();
        shop->OpenShop();
        sky::Log::Info("CreativeMode: Магазин открыт");
      }
    }
  if (down(tutorialKey))
    if (auto* tutorial = TutorialManager::Instance()) {
      tutorial->ToggleTutorial();
      sky::Log::Info("CreativeMode: Переключено состояние туториала");
    }
  if (down(settingsKey))
    if (auto* ui = UIManager::Instance()) {
      ui->ToggleSettingsMenu();
      sky::Log::Info("CreativeMode: Переключено меню настроек");
    }
}

}  // namespace game
