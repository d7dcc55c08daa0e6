#pragma once
// ShopManager: the outfit shop. A full-screen panel opened from the HUD's
// outfit button, in which the player dresses the preview model (one
// ShopItemManager per category panel) and may rename the character
// (ShopPlayerNameChanger). The preview starts from the player's look on every
// opening, so changes not confirmed are gone at the next one.
//
// Confirming costs one rewarded advertisement: when it was watched, the
// preview's look is copied onto the player category by category, a changed
// nickname is applied and the shop closes; when it fails (not ready, skipped,
// closed early) "Shop: Ошибка показа рекламы" is logged and the shop stays
// open with nothing changed. The exit button closes without changes. The new
// look reaches the save file with the next save.
//
// While open: the HUD and the sticky banner hidden, the player's controls off.
// Closed: the reverse. OpenShop and CloseShop switch between the two.
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/widgets.h"
#include "game/shop/player_outfit.h"
#include "game/shop/shop_player_name_changer.h"

namespace game {

class ShopManager : public sky::Component {
 public:
  // The categories reset on opening, in this order.
  static constexpr std::array<const char*, 10> kCategories = {"Top",     "Bottom", "Shoes", "Head", "Face",
                                                              "Eyewear", "Hair",   "Bag",   "Glove", "Headgear"};

  sky::Ref<sky::GameObject> shopCanvas;
  sky::Ref<sky::GameObject> gameCanvas;
  sky::Ref<sky::Button> shopButton;
  sky::Ref<sky::Button> exitShopButton;
  sky::Ref<sky::Button> buyButton;
  sky::Ref<ShopPlayerInventory> shopPlayerInventory;
  sky::Ref<ShopPlayerNameChanger> shopPlayerNameChanger;  // optional
  sky::Ref<PlayerOutfit> playerOutfit;
  sky::Ref<PlayerOutfit> shopPlayerOutfit;

  bool IsShopOpen() const { return shopCanvas && shopCanvas->activeSelf(); }

  void OpenShop();
  void CloseShop();
  // The player's look onto the preview model (full apply).
  void SyncPlayerOutfit();
  void OnShopOpen();
  // Leaves the last worn item of the category when several are worn.
  void ResetCategoryState(const std::string& category);
  void OnBuyButtonClick();

  void Awake() override;
  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  int shopListener_ = -1, exitListener_ = -1;
};

}  // namespace game
