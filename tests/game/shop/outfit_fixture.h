#pragma once
// Small parts hierarchies for the outfit tests: categories with items, some worn.
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/shop/outfit_model.h"

namespace game {
// Readable failures: "Top: [T01] Shoes: []".
inline void PrintTo(const OutfitEntry& e, std::ostream* os) {
  *os << e.category << ": [";
  for (std::size_t i = 0; i < e.items.size(); ++i) *os << (i ? " " : "") << e.items[i];
  *os << "]";
}
}  // namespace game

namespace game::testing {

struct CategoryDef {
  std::string name;
  std::vector<std::string> items;
  std::vector<std::string> worn;
  bool active = true;  // the category object's own flag
};

inline sky::GameObject& BuildParts(sky::World& w, const std::vector<CategoryDef>& categories,
                                   const std::string& name = "Parts") {
  auto& parts = w.CreateObject(name);
  for (const CategoryDef& c : categories) {
    auto& cat = w.CreateObject(c.name, &parts);
    for (const std::string& item : c.items) {
      auto& it = w.CreateObject(item, &cat);
      bool worn = false;
      for (const std::string& n : c.worn) worn = worn || n == item;
      it.SetActive(worn);
    }
    cat.SetActive(c.active);
  }
  return parts;
}

// Top (T01 T02 T03), Shoes (S01 S02 S03), Hair (H01 H02), Bag (B01), nothing worn.
inline std::vector<CategoryDef> SmallWardrobe() {
  return {{"Top", {"T01", "T02", "T03"}, {}},
          {"Shoes", {"S01", "S02", "S03"}, {}},
          {"Hair", {"H01", "H02"}, {}},
          {"Bag", {"B01"}, {}}};
}

inline std::vector<CategoryDef> Wearing(std::vector<CategoryDef> defs, const std::string& category,
                                        std::vector<std::string> worn) {
  for (CategoryDef& d : defs)
    if (d.name == category) d.worn = std::move(worn);
  return defs;
}

}  // namespace game::testing
