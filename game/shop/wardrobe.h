#pragma once
// The wardrobe: every outfit piece a character can wear, as data
// (assets/outfits/wardrobe.json). Each category lists its items in the order
// the parts hierarchy keeps them; each item is a few coloured blocks riding on
// the character's bones. Item names are what the save file stores, so a
// shipped name never changes meaning.
//
// File format (one JSON object):
//   "palette":    { "skin": "#F2C49B", ... }  colour names the blocks may use
//   "categories": [ { "name": "Top", "items": [
//                     { "name": "Top01", "worn": true,      // part of a new character's look
//                       "blocks": [ { "name": "Torso", "bone": "Chest",
//                                     "at": [x, y, z],      // rest position on the bone, world units
//                                     "size": [x, y, z],    // world units
//                                     "rotation": [x, y, z],// optional, degrees
//                                     "shape": "box",       // optional: box, sphere, cylinder, capsule
//                                     "color": "skin" } ] } ] } ]   // a palette name or "#rrggbb"
//   "looks":      { "boy": { "Top": ["Top01"], ... }, ... }  named looks (the start shop's models)
// Bones: Hips, Chest, Head, ArmL, ArmR, LegL, LegR. Category names are unique,
// item names unique within their category, and looks name only known pieces.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "game/core/character_animator.h"
#include "game/shop/outfit_model.h"

namespace game {

struct WardrobeBlock {
  std::string name;
  Bone bone = Bone::Chest;
  sky::Vec3 at{0};
  sky::Vec3 size{1};
  sky::Vec3 rotation{0};  // degrees
  sky::PrimitiveType shape = sky::PrimitiveType::Box;
  sky::Color color;
};

struct WardrobeItem {
  std::string name;
  bool worn = false;
  std::vector<WardrobeBlock> blocks;
};

struct WardrobeCategory {
  std::string name;
  std::vector<WardrobeItem> items;
};

struct Wardrobe {
  std::vector<WardrobeCategory> categories;
  std::vector<std::pair<std::string, OutfitConfig>> looks;

  // A new character's look (the items marked worn), one entry per category.
  OutfitConfig DefaultLook() const;
  // A named look, one entry per category (empty where it names none); null when unknown.
  const OutfitConfig* Look(std::string_view name) const;
  const WardrobeCategory* Category(std::string_view name) const;
};

std::optional<Wardrobe> ParseWardrobe(std::string_view json, std::string* error = nullptr);
std::optional<Wardrobe> LoadWardrobe(const std::string& path, std::string* error = nullptr);

// The shipped catalogue's path, and the catalogue itself, read once per run.
// When it cannot be read the error is logged once and an empty wardrobe
// stands in (characters are then built without pieces).
std::string WardrobePath();
const Wardrobe& ShippedWardrobe();

}  // namespace game
