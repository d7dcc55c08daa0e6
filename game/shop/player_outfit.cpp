/*
 * Moves a worn-item configuration between models: one call reads it from a parts hierarchy,
 * another writes it to one. The free functions of the outfit model do the collecting and applying,
 * and the components here add the reference checks and the log lines. For a purchase, the preview
 * side collects and passes the result straight to the apply component on the player. Preparing the
 * preview instead collects first, then switches objects off, and finally switches one worn item
 * per category back on from what was collected. No configuration is kept between calls.
 */
#include "game/shop/player_outfit.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/core/character_animator.h"

namespace game {
namespace {

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// A visible block of a piece (what the character model builder puts below an
// item): the item's own body, not an outfit object, so it stays as it is.
bool IsBodyBlock(const sky::GameObject& go) { return go.GetComponent<BodyPiece>() != nullptr; }

// Every object below `root` at every depth, an object before its children.
void CollectBelow(sky::GameObject& root, std::vector<sky::GameObject*>& out) {
  // Parents come first, so InitializeShopModel has settled which item a category wears before it
  // reaches the objects below that item. `root` itself is not added, which is why the direct
  // children of the parts parent are never switched off there.
  for (sky::Transform* child : root.transform().children()) {
    out.push_back(&child->gameObject());
    CollectBelow(child->gameObject(), out);
  }
}

}  // namespace

// PlayerOutfit ----------------------------------------------------------------

void PlayerOutfit::Awake() {
  if (!partsParent) sky::Log::Error("PlayerOutfit: PartsParent не назначен в инспекторе.");
}

OutfitConfig PlayerOutfit::CollectOutfit() const {
  if (!partsParent) {
    sky::Log::Error("PlayerOutfit: partsParent is null!");
    return {};
  }
  // The qualifier is needed: inside this class the plain name finds the member, which takes no
  // argument.
  return game::CollectOutfit(*partsParent);
}

void PlayerOutfit::ApplyOutfit(const OutfitConfig* outfitConfig) {
  if (!partsParent) {
    sky::Log::Error("PlayerOutfit: partsParent is null!");
    return;
  }
  if (!outfitConfig) {
    sky::Log::Error("PlayerOutfit: outfitConfig is null!");
    return;
  }
  game::ApplyOutfit(*outfitConfig, *partsParent);
}

// ShopPlayerInventoryApply -------------------------------------------------------

void ShopPlayerInventoryApply::Awake() {
  if (!partsParent) sky::Log::Error("ShopPlayerInventoryApply: PartsParent не назначен в инспекторе.");
}

void ShopPlayerInventoryApply::ApplyInventoryConfiguration(const OutfitConfig& config) {
  if (!partsParent) return;  // reported when the component woke
  // The callback only writes the log; which items change is decided in ApplyOutfitCategories.
  ApplyOutfitCategories(config, *partsParent, [](const std::string& item, bool worn) {
    sky::Log::Info("ShopPlayerInventoryApply: Предмет " + item + " установлен в " + (worn ? "True" : "False"));
  });
  sky::Log::Info("ShopPlayerInventoryApply: Конфигурация инвентаря применена к модели.");
}

// ShopPlayerInventory --------------------------------------------------------------

void ShopPlayerInventory::Awake() {
  if (!partsParent) sky::Log::Error("ShopPlayerInventory: PartsParent не назначен в инспекторе.");
  if (!targetApplyScript) sky::Log::Error("ShopPlayerInventory: ShopPlayerInventoryApply не назначен в инспекторе.");
}

OutfitConfig ShopPlayerInventory::CollectInventoryConfiguration() const {
  if (!partsParent) return {};
  OutfitConfig config = CollectOutfit(*partsParent);
  for (const OutfitEntry& e : config)
    sky::Log::Info("ShopPlayerInventory: Категория " + e.category + " содержит " + std::to_string(e.items.size()) +
                   " активных предметов: " + Join(e.items));
  return config;
}

void ShopPlayerInventory::CollectAndApplyInventory() {
  OutfitConfig config = CollectInventoryConfiguration();
  std::vector<std::string> categories;
  for (const OutfitEntry& e : config) categories.push_back(e.category);
  sky::Log::Info("ShopPlayerInventory: Собрана конфигурация инвентаря: " + Join(categories));
  // Without a target the configuration is still collected and logged, but no model changes.
  if (auto* target = targetApplyScript.get()) target->ApplyInventoryConfiguration(config);
}

void ShopPlayerInventory::InitializeShopModel() {
  sky::Log::Info("ShopPlayerInventory: Инициализация модели магазина");
  if (!partsParent) return;  // reported when the component woke
  // Must be read before the loop below, which clears the active flags it is built from.
  OutfitConfig config = CollectInventoryConfiguration();
  // The list is taken before anything changes.
  std::vector<sky::GameObject*> below;
  CollectBelow(*partsParent, below);
  for (sky::GameObject* object : below) {
    // Everything goes off first, so an object that is no category, or a category with nothing
    // worn, ends with its children off.
    for (sky::Transform* child : object->transform().children())
      if (!IsBodyBlock(child->gameObject())) child->gameObject().SetActive(false);
    const OutfitEntry* entry = FindOutfitEntry(config, object->name());
    if (!entry || entry->items.empty()) continue;
    for (sky::Transform* child : object->transform().children()) {
      sky::GameObject& first = child->gameObject();
      // The entry holds names, not objects, so the first worn item is looked up again by name.
      // With "CapA" and "CapB" worn, in that order, only "CapA" comes back on; the break keeps a
      // second child of the same name off.
      if (first.name() != entry->items.front()) continue;
      first.SetActive(true);
      sky::Log::Info("ShopPlayerInventory: Установлен активный предмет " + first.name() + " в категории " +
                     object->name());
      break;
    }
  }
}

}  // namespace game
