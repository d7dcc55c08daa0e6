#pragma once
// The outfit shop on a small stage: a player and a preview model with the
// same parts hierarchy, the HUD and shop layers as plain objects, the
// buttons, one category panel per category, the nickname field, the game
// state, the input manager and (optionally) the advertisement service.
#include <map>
#include <string>

#include "game/core/game_manager.h"
#include "game/core/player_controller.h"
#include "game/core/player_input_manager.h"
#include "game/shop/shop_item_manager.h"
#include "game/shop/shop_manager.h"
#include "tests/game/ads/ads_test_support.h"
#include "tests/game/shop/outfit_fixture.h"

namespace game::testing {

struct NameChanges : sky::Component, INameChangeListener {
  std::vector<std::string> names;
  void Awake() override { Link<INameChangeListener>::Bind(this, *this); }
  void LogNameChanged(const std::string& n) override { names.push_back(n); }
};

class ShopTest : public AdsTest {
 protected:
  struct Shop {
    sky::GameObject* playerParts = nullptr;
    sky::GameObject* previewParts = nullptr;
    sky::GameObject* gameCanvas = nullptr;
    sky::GameObject* shopCanvas = nullptr;
    ShopManager* shop = nullptr;
    ShopPlayerNameChanger* names = nullptr;
    sky::InputField* field = nullptr;
    sky::Button* editButton = nullptr;  // the pencil next to the field
    GameManager* game = nullptr;
    PlayerInputManager* input = nullptr;
    NameChanges* analytics = nullptr;
    std::map<std::string, ShopItemManager*> panels;
  };

  sky::Button& MakeButton(const std::string& name, sky::GameObject* parent) {
    auto& go = world().CreateObject(name, parent);
    go.AddComponent<sky::RectTransform>();
    return go.AddComponent<sky::Button>();
  }

  // Everything is built as a scene builds it (wake-ups after the build), then
  // one frame runs the starts; the category panels need a frame per item.
  Shop BuildShop(const std::vector<CategoryDef>& playerLook, const std::vector<CategoryDef>& previewLook) {
    Shop s;
    world().RegisterScene("Shop", [&](sky::World& w) {
      s.game = &w.CreateObject("GameManager").AddComponent<GameManager>();
      s.input = &w.CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
      s.analytics = &w.CreateObject("Analytics").AddComponent<NameChanges>();
      s.playerParts = &BuildParts(w, playerLook, "PlayerParts");
      auto& playerOutfit = s.playerParts->AddComponent<PlayerOutfit>();
      playerOutfit.partsParent = s.playerParts;
      auto& apply = s.playerParts->AddComponent<ShopPlayerInventoryApply>();
      apply.partsParent = s.playerParts;
      s.previewParts = &BuildParts(w, previewLook, "PreviewParts");
      auto& previewOutfit = s.previewParts->AddComponent<PlayerOutfit>();
      previewOutfit.partsParent = s.previewParts;
      auto& inventory = s.previewParts->AddComponent<ShopPlayerInventory>();
      inventory.partsParent = s.previewParts;
      inventory.targetApplyScript = &apply;

      s.gameCanvas = &w.CreateObject("GameCanvas");
      s.shopCanvas = &w.CreateObject("ShopCanvas");
      auto& fieldGo = w.CreateObject("NameInput", s.shopCanvas);
      fieldGo.AddComponent<sky::RectTransform>();
      s.field = &fieldGo.AddComponent<sky::InputField>();
      s.names = &fieldGo.AddComponent<ShopPlayerNameChanger>();
      s.names->nameInputField = s.field;
      s.editButton = &MakeButton("EditButton", s.shopCanvas);
      s.names->nameImage = &s.editButton->gameObject().AddComponent<sky::Image>();

      auto& shop = w.CreateObject("ShopManager").AddComponent<ShopManager>();
      shop.shopCanvas = s.shopCanvas;
      shop.gameCanvas = s.gameCanvas;
      shop.shopButton = &MakeButton("ShopButton", s.gameCanvas);
      shop.exitShopButton = &MakeButton("ExitButton", s.shopCanvas);
      shop.buyButton = &MakeButton("BuyButton", s.shopCanvas);
      shop.shopPlayerInventory = &inventory;
      shop.shopPlayerNameChanger = s.names;
      shop.playerOutfit = &playerOutfit;
      shop.shopPlayerOutfit = &previewOutfit;
      s.shop = &shop;
      // The panels' components live outside the shop's layer, so their item
      // lists are built at the start whether or not the shop is open.
      auto& panels = w.CreateObject("ShopPanels");
      for (sky::Transform* cat : s.previewParts->transform().children()) {
        const std::string& name = cat->gameObject().name();
        auto& panel = w.CreateObject(name + "Panel", &panels).AddComponent<ShopItemManager>();
        panel.playerTransform = s.playerParts;
        panel.itemsParent = &cat->gameObject();
        panel.buttonPlus = &MakeButton(name + "Plus", s.shopCanvas);
        panel.buttonMinus = &MakeButton(name + "Minus", s.shopCanvas);
        s.panels[name] = &panel;
      }
    });
    world().LoadScene("Shop");
    StepFrames(6);  // starts, then the panels' item lists
    return s;
  }

  static std::vector<std::string> Worn(const sky::GameObject& parts, const std::string& category) {
    OutfitConfig config = CollectOutfit(parts);
    const OutfitEntry* e = FindOutfitEntry(config, category);
    return e ? e->items : std::vector<std::string>{};
  }
};

}  // namespace game::testing
