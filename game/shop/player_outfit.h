#pragma once
// The three components that offer the outfit model's operations to the scene
// (outfit_model.h has the rules):
//
//   PlayerOutfit               on the player's character and on the outfit
//                              shop's preview model: collect and full apply.
//   ShopPlayerInventory        on the preview model: its configuration with a
//                              log line per category, the hand-over of the
//                              preview's look to the player, and the shop
//                              model's initialisation (one worn item per category).
//   ShopPlayerInventoryApply   on the player's character: the category apply
//                              that takes the preview's look.
//
// Each checks its references when it wakes and logs one error per missing one.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/shop/outfit_model.h"

namespace game {

class PlayerOutfit : public sky::Component {
 public:
  sky::Ref<sky::GameObject> partsParent;

  // Empty (with an error) without a parts parent.
  OutfitConfig CollectOutfit() const;
  // Full apply; without a parts parent or a configuration it logs an error
  // and changes nothing.
  void ApplyOutfit(const OutfitConfig* outfitConfig);
  void ApplyOutfit(const OutfitConfig& outfitConfig) { ApplyOutfit(&outfitConfig); }

  void Awake() override;
};

class ShopPlayerInventoryApply : public sky::Component {
 public:
  sky::Ref<sky::GameObject> partsParent;

  // Category apply, logging each item set and the end of the apply.
  void ApplyInventoryConfiguration(const OutfitConfig& config);

  void Awake() override;
};

class ShopPlayerInventory : public sky::Component {
 public:
  sky::Ref<sky::GameObject> partsParent;                  // the preview model's
  sky::Ref<ShopPlayerInventoryApply> targetApplyScript;   // the player's

  // The preview model's configuration, one log line per category (empty,
  // silently, without a parts parent).
  OutfitConfig CollectInventoryConfiguration() const;
  // Collects and hands the configuration to `targetApplyScript` (when set).
  void CollectAndApplyInventory();
  // Leaves each category of the preview wearing only the first (in child
  // order) of its worn items, and nothing below an item, except the item's
  // own visible blocks (objects with a BodyPiece), which are its body.
  void InitializeShopModel();

  void Awake() override;
};

}  // namespace game
