#pragma once
// The outfit model: a character's look is which of its part objects are
// active. Below a parts parent sit category objects (one per category, named
// by it: "Top", "Bottom", "Shoes", "Head", "Face", "Eyewear", "Hair", "Bag",
// "Glove", "Headgear"), and below each category its item objects. An item is
// worn when its own active flag is set; the flags of its parents do not count.
//
// An outfit configuration captures a look: category name → names of the worn
// items, in the parts parent's category order and each category's item order,
// with an entry (possibly empty) for every category. A configuration collected
// from one character applies to any other with the same hierarchy, by name.
// The player, the bots, the outfit shop's preview, the start shop's display
// models and the save file all use these three operations.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace game {

struct OutfitEntry {
  std::string category;
  std::vector<std::string> items;
  bool operator==(const OutfitEntry&) const = default;
};
using OutfitConfig = std::vector<OutfitEntry>;

// The entry for `category`, or null.
const OutfitEntry* FindOutfitEntry(const OutfitConfig& config, std::string_view category);

// Every category (direct child, whatever its own flag) with its worn items.
OutfitConfig CollectOutfit(const sky::GameObject& partsParent);

// Full apply: every item of every category off, then, for each category the
// configuration names, each listed item on (several in one category may be
// worn at once). Categories it does not name end up empty; names that match
// nothing are ignored.
void ApplyOutfit(const OutfitConfig& config, sky::GameObject& partsParent);

// Category apply: only the categories the configuration names change, each to
// exactly its listed items; a named category the model lacks is skipped.
// `onItem` (optional) hears every item set, with its new flag.
using OutfitItemListener = std::function<void(const std::string& item, bool worn)>;
void ApplyOutfitCategories(const OutfitConfig& config, sky::GameObject& partsParent,
                           const OutfitItemListener& onItem = {});

}  // namespace game
