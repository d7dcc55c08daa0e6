/*
 * Reads and sets a character's look through the active flags of the item objects two levels below
 * a parts parent, matching by name. CollectOutfit turns flags into a configuration and the two
 * apply functions turn one back into flags; they differ in how they treat categories it leaves
 * out.
 */
#include "game/shop/outfit_model.h"

#include <algorithm>

#include "engine/core/transform.h"

namespace game {
namespace {

bool Listed(const OutfitEntry& entry, const std::string& name) {
  return std::find(entry.items.begin(), entry.items.end(), name) != entry.items.end();
}

template <class Fn>
void ForEachChild(const sky::GameObject& parent, Fn&& fn) {
  for (sky::Transform* child : parent.transform().children()) fn(child->gameObject());
}

}  // namespace

const OutfitEntry* FindOutfitEntry(const OutfitConfig& config, std::string_view category) {
  for (const OutfitEntry& e : config)
    if (e.category == category) return &e;
  return nullptr;
}

OutfitConfig CollectOutfit(const sky::GameObject& partsParent) {
  OutfitConfig out;
  ForEachChild(partsParent, [&](const sky::GameObject& category) {
    OutfitEntry entry{category.name(), {}};
    ForEachChild(category, [&](const sky::GameObject& item) {
      if (item.activeSelf()) entry.items.push_back(item.name());
    });
    out.push_back(std::move(entry));
  });
  return out;
}

void ApplyOutfit(const OutfitConfig& config, sky::GameObject& partsParent) {
  ForEachChild(partsParent, [](sky::GameObject& category) {
    ForEachChild(category, [](sky::GameObject& item) { item.SetActive(false); });
  });
  // Walks the model, so if the configuration names a category twice, the first entry counts.
  ForEachChild(partsParent, [&](sky::GameObject& category) {
    const OutfitEntry* entry = FindOutfitEntry(config, category.name());
    if (!entry) return;
    ForEachChild(category, [&](sky::GameObject& item) {
      if (Listed(*entry, item.name())) item.SetActive(true);
    });
  });
}

void ApplyOutfitCategories(const OutfitConfig& config, sky::GameObject& partsParent,
                           const OutfitItemListener& onItem) {
  // Walks the configuration instead: entries run in order and each sets every item of its
  // category, so for a category named twice, first with A and then with B, only B stays on. Among
  // model categories of the same name, the first is used.
  for (const OutfitEntry& entry : config) {
    sky::GameObject* category = nullptr;
    ForEachChild(partsParent, [&](sky::GameObject& c) {
      if (!category && c.name() == entry.category) category = &c;
    });
    if (!category) continue;
    ForEachChild(*category, [&](sky::GameObject& item) {
      bool worn = Listed(entry, item.name());
      item.SetActive(worn);
      if (onItem) onItem(item.name(), worn);
    });
  }
}

}  // namespace game
