#pragma once
// The outfit shop's scene content: the full-screen card ("OutfitShopCanvas")
// with the turning preview on the left (on top on a phone held upright), the
// nickname row, one tile per category with its minus and plus buttons, and
// the confirm button that plays a rewarded advertisement; the preview model
// on its stage with its camera; and the shop's managers ("OutfitShop":
// ShopManager, and one ShopItemManager per category under "OutfitShop/Panels",
// outside the screen so their item lists are built at the start).
//
// Object paths (for scripts): OutfitShopCanvas/Card/Side/Categories/<Category>/Plus
// (and /Minus), OutfitShopCanvas/Card/Side/NameRow/NameInput,
// OutfitShopCanvas/Card/Side/BuyButton, OutfitShopCanvas/Card/CloseButton,
// OutfitShopCanvas/Card/Preview/RotateLeftButton (and RotateRightButton).
#include "engine/core/world.h"
#include "engine/ui/components.h"
#include "game/core/city_extension.h"
#include "game/shop/shop_item_manager.h"
#include "game/shop/shop_manager.h"
#include "game/shop/shop_preview.h"
#include "game/shop/shop_stage.h"

namespace game {

// The categories' tiles, head to toe, with the names the screen shows.
struct CategoryTileDef {
  const char* category;
  const char* caption;
};
inline constexpr CategoryTileDef kCategoryTiles[] = {
    {"Hair", "Hair"},  {"Headgear", "Hat"}, {"Face", "Face"},   {"Eyewear", "Glasses"}, {"Head", "Skin"},
    {"Top", "Top"},    {"Glove", "Hands"},  {"Bottom", "Bottom"}, {"Shoes", "Shoes"},     {"Bag", "Bag"},
};

// Shows what the preview wears in a tile's category: "2 of 5", or "none".
class ShopCategoryTile : public sky::Component {
 public:
  sky::Ref<ShopItemManager> panel;
  sky::Ref<sky::Label> count;
  void Update() override;
};

// Side by side on a landscape screen, stacked on a portrait one.
class ShopCardLayout : public sky::Component {
 public:
  sky::Ref<sky::RectTransform> preview;
  sky::Ref<sky::RectTransform> side;
  float headerHeight = 120;
  void LateUpdate() override;
  bool portrait() const { return portrait_ == 1; }

 private:
  int portrait_ = -1;
};

struct OutfitShop {
  ShopManager* manager = nullptr;
  sky::GameObject* canvas = nullptr;       // "OutfitShopCanvas"
  sky::GameObject* previewModel = nullptr; // the turning model's root
  sky::GameObject* previewParts = nullptr;
  ShopCameraInventoryController* camera = nullptr;
};

// Builds the shop (closed) for the city's player; the HUD's canvas and the
// shop button are set in the link phase.
OutfitShop BuildOutfitShop(sky::World& world, const CityScene& scene, sky::Vec3 stagePosition);

}  // namespace game
