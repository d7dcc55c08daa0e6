/*
 * Turns the JSON outfit catalogue into categories, items, blocks and named looks, and answers
 * lookups on them. ShippedWardrobe calls LoadWardrobe, which reads the text and hands it to
 * ParseWardrobe, which runs Read on the parsed JSON. Read and its helpers report bad data by
 * throwing through Fail with the place in the catalogue; ParseWardrobe turns the exception into an
 * empty optional and a message. One bad entry therefore rejects the whole catalogue, and no
 * half-filled wardrobe gets out.
 */
#include "game/shop/wardrobe.h"

#include <map>
#include <set>
#include <stdexcept>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/log.h"

namespace game {
namespace {

using sky::Json;

// Being noreturn lets ShapeNamed end on a call to it without a return value.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

sky::Vec3 V3(const Json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 3) Fail(where + ": expected [x, y, z]");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The digits are checked before std::stoul because stoul alone would also accept a sign, leading
// spaces or a "0x" prefix. "#F2C49B" passes and becomes 0xF2C49B; "#FFF" fails on its length.
sky::Color HexColor(const std::string& s, const std::string& where) {
  if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    Fail(where + ": expected a palette name or \"#rrggbb\", got \"" + s + "\"");
  return sky::Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
}

Bone BoneNamed(const std::string& s, const std::string& where) {
  // Built on the first call and shared by later ones. The lookup is case-sensitive, so "head" is
  // refused.
  static const std::map<std::string, Bone> bones = {{"Hips", Bone::Hips}, {"Chest", Bone::Chest},
                                                   {"Head", Bone::Head}, {"ArmL", Bone::ArmL},
                                                   {"ArmR", Bone::ArmR}, {"LegL", Bone::LegL},
                                                   {"LegR", Bone::LegR}};
  auto it = bones.find(s);
  if (it == bones.end()) Fail(where + ": unknown bone \"" + s + "\"");
  return it->second;
}

sky::PrimitiveType ShapeNamed(const std::string& s, const std::string& where) {
  if (s == "box") return sky::PrimitiveType::Box;
  if (s == "sphere") return sky::PrimitiveType::Sphere;
  if (s == "cylinder") return sky::PrimitiveType::Cylinder;
  if (s == "capsule") return sky::PrimitiveType::Capsule;
  Fail(where + ": unknown shape \"" + s + "\"");
}

std::string Name(const Json& j, const std::string& where) {
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get_ref<const std::string&>().empty())
    Fail(where + ": a name is required");
  return j["name"].get<std::string>();
}

// The order matters: block colours are looked up in the palette, and looks are checked against the
// finished categories, so each part must be read before the one that uses it.
Wardrobe Read(const Json& root) {
  if (!root.is_object()) Fail("the wardrobe must be a JSON object");
  std::map<std::string, sky::Color> palette;
  if (root.contains("palette"))
    for (const auto& [name, value] : root["palette"].items())
      palette[name] = HexColor(value.get<std::string>(), "palette " + name);

  Wardrobe w;
  std::set<std::string> categoryNames;
  for (const Json& jc : root.at("categories")) {
    WardrobeCategory cat{Name(jc, "a category"), {}};
    if (!categoryNames.insert(cat.name).second) Fail("category " + cat.name + " appears twice");
    std::set<std::string> itemNames;
    for (const Json& ji : jc.at("items")) {
      WardrobeItem item{Name(ji, cat.name + ": an item"), ji.value("worn", false), {}};
      std::string where = cat.name + "/" + item.name;
      // insert reports false for a name already in the set. The set is new for each category, so
      // two categories may use the same item name.
      if (!itemNames.insert(item.name).second) Fail(where + " appears twice");
      for (const Json& jb : ji.at("blocks")) {
        WardrobeBlock b;
        b.name = Name(jb, where + ": a block");
        std::string at = where + "/" + b.name;
        b.bone = BoneNamed(jb.at("bone").get<std::string>(), at);
        b.at = V3(jb.at("at"), at + " at");
        b.size = V3(jb.at("size"), at + " size");
        // Without these keys the block keeps the struct's defaults: no rotation and a box.
        if (jb.contains("rotation")) b.rotation = V3(jb["rotation"], at + " rotation");
        if (jb.contains("shape")) b.shape = ShapeNamed(jb["shape"].get<std::string>(), at);
        std::string colour = jb.at("color").get<std::string>();
        auto named = palette.find(colour);
        // A palette name wins; anything else must be a "#rrggbb" value, or HexColor throws.
        b.color = named != palette.end() ? named->second : HexColor(colour, at);
        item.blocks.push_back(std::move(b));
      }
      cat.items.push_back(std::move(item));
    }
    w.categories.push_back(std::move(cat));
  }

  if (root.contains("looks")) {
    for (const auto& [lookName, jl] : root["looks"].items()) {
      if (!jl.is_object()) Fail("look " + lookName + ": expected an object of categories");
      OutfitConfig look;
      // One empty entry per category, in category order, so an entry's position in the look equals
      // its category's position in w.categories. The index below relies on this.
      for (const WardrobeCategory& cat : w.categories) look.push_back({cat.name, {}});
      for (const auto& [catName, items] : jl.items()) {
        const WardrobeCategory* cat = w.Category(catName);
        if (!cat) Fail("look " + lookName + ": unknown category " + catName);
        // Category returned a pointer into w.categories, so the subtraction gives its index: the
        // third category gives 2 and selects look[2].
        OutfitEntry& entry = look[static_cast<std::size_t>(cat - w.categories.data())];
        for (const Json& ji : items) {
          std::string item = ji.get<std::string>();
          bool known = false;
          // The piece must belong to this very category; the same name in another one does not
          // count.
          for (const WardrobeItem& it : cat->items) known = known || it.name == item;
          if (!known) Fail("look " + lookName + ": unknown piece " + catName + "/" + item);
          entry.items.push_back(item);
        }
      }
      w.looks.emplace_back(lookName, std::move(look));
    }
  }
  return w;
}

}  // namespace

// A category with no worn item still gets an entry, with an empty list.
OutfitConfig Wardrobe::DefaultLook() const {
  OutfitConfig out;
  for (const WardrobeCategory& cat : categories) {
    OutfitEntry e{cat.name, {}};
    for (const WardrobeItem& item : cat.items)
      if (item.worn) e.items.push_back(item.name);
    out.push_back(std::move(e));
  }
  return out;
}

// The pointer leads into this wardrobe's own looks, so it is good only while the wardrobe lives
// and that list is unchanged.
const OutfitConfig* Wardrobe::Look(std::string_view name) const {
  for (const auto& [n, look] : looks)
    if (n == name) return &look;
  return nullptr;
}

const WardrobeCategory* Wardrobe::Category(std::string_view name) const {
  for (const WardrobeCategory& c : categories)
    if (c.name == name) return &c;
  return nullptr;
}

// On success `error` is left untouched; it may be null, in which case the reason is dropped.
std::optional<Wardrobe> ParseWardrobe(std::string_view text, std::string* error) {
  sky::Result<Json> root = sky::ParseJson(text);
  if (!root) {
    if (error) *error = root.reason;
    return std::nullopt;
  }
  try {
    return Read(root.value);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<Wardrobe> LoadWardrobe(const std::string& path, std::string* error) {
  sky::TextResult r = sky::Files::ReadAllText(path);
  if (!r) {
    if (error) *error = r.message();
    return std::nullopt;
  }
  // The reason is collected locally so that the path can be put in front of it.
  std::string why;
  auto w = ParseWardrobe(r.value, &why);
  if (!w && error) *error = path + ": " + why;
  return w;
}

std::string WardrobePath() { return std::string(SKYHOP_ASSETS_DIR) + "/outfits/wardrobe.json"; }

// The static is filled on the first call and kept, so a failed read is not tried again during the
// run and the returned reference stays valid.
const Wardrobe& ShippedWardrobe() {
  static const Wardrobe shipped = [] {
    std::string error;
    auto w = LoadWardrobe(WardrobePath(), &error);
    if (w) return std::move(*w);
    sky::Log::Error("Wardrobe: the outfit catalogue could not be read (" + error +
                    "); characters are built without outfit pieces.");
    return Wardrobe{};
  }();
  return shipped;
}

}  // namespace game
