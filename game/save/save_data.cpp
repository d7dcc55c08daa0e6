/*
 * Turns a save record into JSON text and back. Writing gives every key a value, using defaults for
 * absent fields, so a written file is complete. Reading first refuses text that cannot be a save
 * as a whole, then takes the fields one at a time through Reader, which repairs a value or leaves
 * the field absent and notes why. One bad value therefore never costs the player the rest of the
 * file. The functions share no state; the notes go into the result that ParseSave returns.
 */
#include "game/save/save_data.h"

#include "engine/core/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>


namespace game {
namespace {

using Json = nlohmann::ordered_json;

// ---- writing -----------------------------------------------------------------

// A float as the double with the shortest decimal form that reads back to the
// same float, so 0.1f is written "0.1" rather than "0.10000000149011612".
double ShortestFloat(float f) {
  char buf[32];
  // to_chars picks the fewest digits that read back to the same float but writes no terminator,
  // which strtod needs; hence the line after it.
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

Json Real(const std::optional<float>& v, float fallback) {
  float f = v.value_or(fallback);
  // JSON has no NaN or infinity, and the library would write null, which Reader drops as a wrong
  // type. The fallback keeps the key readable.
  if (!std::isfinite(f)) f = fallback;
  return Json(ShortestFloat(f));
}

Json Int(const std::optional<int>& v, int fallback) { return Json(v.value_or(fallback)); }

// An absent list is written as [], so it reads back as present and empty, not as absent.
Json Bonuses(const std::optional<std::vector<BonusData>>& list) {
  Json arr = Json::array();
  if (list)
    for (const auto& b : *list) {
      Json o = Json::object();
      o["bonusName"] = SanitizeUtf8(b.bonusName, std::string::npos);
      o["isCollected"] = b.isCollected.value_or(false);
      arr.push_back(std::move(o));
    }
  return arr;
}

// ---- reading -----------------------------------------------------------------

const Json* Field(const Json& obj, const char* key) {
  // Null stands for a missing key, and Reader passes over it without a note. A key whose value is
  // JSON null gives a real pointer and is noted as a wrong type. The pointer leads into obj, so
  // obj must outlive it.
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string Kind(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a real";
    // Signed and unsigned integers are separate types in the library, and both end up here.
    default: return "an integer";
  }
}

std::string Shown(double d) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  // to_chars adds no terminator, so the end of the text comes from r.ptr.
  return std::string(buf, r.ptr);
}

constexpr const char* kDropped = "; dropped, the game keeps its own value";

// Reads values one by one and notes every one it had to repair or drop, with
// the key's path and why ("wins: a string where an integer belongs; dropped,
// ..."). A missing key is not a repair: older files lack newer keys.
class Reader {
 public:
  explicit Reader(std::vector<std::string>& repairs) : repairs_(repairs) {}

  void Note(const std::string& key, const std::string& what) { repairs_.push_back(key + ": " + what); }
  // Returns nullopt so that a caller can note the reason and clear its value in one statement,
  // either by returning it or by assigning it to a field.
  std::nullopt_t Drop(const std::string& key, const std::string& why) {
    Note(key, why + kDropped);
    return std::nullopt;
  }
  std::nullopt_t WrongType(const std::string& key, const Json& v, const char* wanted) {
    return Drop(key, Kind(v) + " where " + wanted + " belongs");
  }

  // Prefers repairing to dropping: 3000000000 becomes 2147483647, 2.7 becomes 2, and with
  // nonNegative -5 becomes 0, each with a note. Only a value that is no number, or not a finite
  // one, is dropped.
  std::optional<int> Int(const std::string& key, const Json* v, bool nonNegative) {
    if (!v) return std::nullopt;
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t r;
    // Must be tested before is_number_integer, which is true for unsigned values too. Read as
    // signed, a number above the 64-bit signed range would turn negative and be clamped to the
    // wrong end.
    if (v->is_number_unsigned()) {
      auto u = v->get<std::uint64_t>();
      r = u > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(u);
      if (u > static_cast<std::uint64_t>(kMax)) Note(key, std::to_string(u) + " does not fit 32 bits; set to " + std::to_string(r));
    } else if (v->is_number_integer()) {
      auto i = v->get<std::int64_t>();
      r = i < kMin ? kMin : (i > kMax ? kMax : i);
      if (r != i) Note(key, std::to_string(i) + " does not fit 32 bits; set to " + std::to_string(r));
    } else if (v->is_number_float()) {
      double d = v->get<double>();
      if (!std::isfinite(d)) return Drop(key, "not a finite number");
      double t = std::trunc(d);
      // The limits are compared as doubles before the cast, because casting a double such as 1e20
      // to a 64-bit integer is undefined.
      r = t <= kMin ? kMin : (t >= kMax ? kMax : static_cast<std::int64_t>(t));
      // Comparing with the original value catches cut fractions and clamping alike; 5.0 passes as
      // 5 without a note.
      if (static_cast<double>(r) != d) Note(key, Shown(d) + " is not a whole 32-bit number; set to " + std::to_string(r));
    } else {
      return WrongType(key, *v, "an integer");
    }
    // Comes after the range repair, so one value can collect two notes: -2.5 is first cut to -2
    // and then set to 0.
    if (nonNegative && r < 0) {
      Note(key, std::to_string(r) + " cannot be negative; set to 0");
      r = 0;
    }
    return static_cast<int>(r);
  }

  std::optional<float> Real(const std::string& key, const Json* v) {
    if (!v) return std::nullopt;
    // Integers are welcome here, so 3 reads as 3.0.
    if (!v->is_number()) return WrongType(key, *v, "a number");
    double d = v->get<double>();
    if (!std::isfinite(d)) return Drop(key, "not a finite number");
    auto f = static_cast<float>(d);
    // 1e39 is finite as a double but too large for a float. It is dropped, not clamped as Int
    // would do.
    if (!std::isfinite(f)) return Drop(key, Shown(d) + " is beyond single precision");
    return f;
  }

  std::optional<bool> Bool(const std::string& key, const Json* v) {
    if (!v) return std::nullopt;
    // Only true and false count; a 0 or 1 in their place is dropped with a note.
    if (!v->is_boolean()) return WrongType(key, *v, "a boolean");
    return v->get<bool>();
  }

  // Text is repaired, not dropped: first the encoding, then the length. The order matters, since
  // the count and the cut work on whole code points of valid text.
  std::optional<std::string> String(const std::string& key, const Json* v,
                                    std::size_t maxCodePoints = std::string::npos) {
    if (!v) return std::nullopt;
    if (!v->is_string()) return WrongType(key, *v, "a string");
    const std::string& raw = v->get_ref<const std::string&>();
    std::string valid = sky::SanitizeUtf8(raw);
    if (valid != raw) Note(key, "invalid UTF-8 replaced by U+FFFD");
    // The limit is in code points, not bytes, so a Cyrillic letter counts as one although it takes
    // two bytes.
    if (maxCodePoints != std::string::npos && sky::CodePointCount(valid) > maxCodePoints) {
      Note(key, "longer than " + std::to_string(maxCodePoints) + " characters; cut");
      valid = sky::TruncateCodePoints(valid, maxCodePoints);
    }
    return valid;
  }

  const Json* Object(const std::string& key, const Json* v) {
    if (!v) return nullptr;
    if (!v->is_object()) {
      // Called for its note only. The null returned next makes the caller skip the whole section,
      // just as for a missing key.
      WrongType(key, *v, "an object");
      return nullptr;
    }
    return v;
  }
  const Json* Array(const std::string& key, const Json* v) {
    if (!v) return nullptr;
    if (!v->is_array()) {
      WrongType(key, *v, "an array");
      return nullptr;
    }
    return v;
  }

  // An array entry's name; an entry without one matches nothing and is dropped.
  std::optional<std::string> EntryName(const std::string& entry, const Json& e, const char* nameKey) {
    if (!e.is_object()) {
      // Uses Note and not Drop, because Drop's ending says the game keeps its own value, whereas
      // here a whole entry leaves the list.
      Note(entry, Kind(e) + " where an object belongs; dropped");
      return std::nullopt;
    }
    const Json* n = Field(e, nameKey);
    if (!n) {
      Note(entry, std::string("no \"") + nameKey + "\"; dropped");
      return std::nullopt;
    }
    if (!n->is_string()) {
      Note(entry + "." + nameKey, Kind(*n) + " where a string belongs; the entry is dropped");
      return std::nullopt;
    }
    return String(entry + "." + nameKey, n);
  }

  // Absent and empty differ here. A missing or mistyped list gives nothing, and the load leaves
  // those bonuses alone; an empty array gives an empty list, for which ApplyBonuses destroys every
  // child.
  std::optional<std::vector<BonusData>> Bonuses(const std::string& key, const Json* v) {
    const Json* arr = Array(key, v);
    if (!arr) return std::nullopt;
    std::vector<BonusData> out;
    for (std::size_t i = 0; i < arr->size(); ++i) {
      const Json& e = (*arr)[i];
      const std::string entry = key + "[" + std::to_string(i) + "]";
      auto name = EntryName(entry, e, "bonusName");
      if (!name) continue;
      // An unusable isCollected does not cost the entry: it stays with an empty flag, so the
      // object is kept on load and its state left alone.
      out.push_back({std::move(*name), Bool(entry + ".isCollected", Field(e, "isCollected"))});
    }
    return out;
  }

 private:
  std::vector<std::string>& repairs_;
};

// Depth of the deepest array/object, counted without parsing (strings are
// skipped), so absurd nesting is refused before the parser sees it.
bool NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets behind it are not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      // With a limit of 2, "[[1]]" passes and "[[[1]]]" is refused at the third bracket. Arrays
      // and objects count alike.
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      // A surplus closing bracket can take the depth below zero. That does no harm, because the
      // parser stops with an error at that same bracket.
      --depth;
    }
  }
  return true;
}

}  // namespace

// Passing npos means no length limit. The text is made valid before it is cut, so the cut falls
// between whole code points.
std::string SanitizeUtf8(std::string_view text, std::size_t maxCodePoints) {
  std::string valid = sky::SanitizeUtf8(text);
  return maxCodePoints == std::string::npos ? valid : sky::TruncateCodePoints(valid, maxCodePoints);
}

// The keys appear in the file in the order of these assignments, because ordered_json keeps
// insertion order. Absent numbers get the defaults of save_defaults, or 0 where none is named, and
// absent lists are written as [].
std::string SerializeSave(const SaveDataWrapper& d) {
  namespace def = save_defaults;
  Json j = Json::object();
  j["playerName"] = SanitizeUtf8(d.playerName.value_or(""), kMaxPlayerNameLength);
  j["wins"] = Int(d.wins, 0);
  j["maxJumpCount"] = Int(d.maxJumpCount, def::kMaxJumpCount);
  j["maxJumpHeight"] = Real(d.maxJumpHeight, def::kMaxJumpHeight);
  j["autoMaxJumpHeightIncrement"] = Int(d.autoMaxJumpHeightIncrement, def::kAutoMaxJumpHeightIncrement);
  j["rebirthCount"] = Int(d.rebirthCount, def::kRebirthCount);
  j["winsForRebirth"] = Int(d.winsForRebirth, def::kWinsForRebirth);
  j["winsIncrementStep"] = Int(d.winsIncrementStep, def::kWinsIncrementStep);
  j["rebirthBonus"] = Real(d.rebirthBonus, def::kRebirthBonus);
  j["rebirthBonusIncrement"] = Real(d.rebirthBonusIncrement, def::kRebirthBonusIncrement);

  // With no position at all, an empty record stands in, and each coordinate then falls back to 0
  // on its own. Audio and sensitivities are handled the same way below.
  PositionData pos = d.lastPosition.value_or(PositionData{});
  Json p = Json::object();
  p["x"] = Real(pos.x, 0);
  p["y"] = Real(pos.y, 0);
  p["z"] = Real(pos.z, 0);
  j["lastPosition"] = std::move(p);

  Json pets = Json::array();
  if (d.pets)
    for (const auto& pet : *d.pets) {
      Json o = Json::object();
      o["name"] = SanitizeUtf8(pet.name, std::string::npos);
      o["bought"] = pet.bought.value_or(false);
      o["equipped"] = pet.equipped.value_or(false);
      pets.push_back(std::move(o));
    }
  j["pets"] = std::move(pets);

  Json shop = Json::object();
  // Two levels can be missing, the section or the value inside it, and both end up as 0.
  shop["freePetsReceived"] = Int(d.petShopData ? d.petShopData->freePetsReceived : std::nullopt, 0);
  j["petShopData"] = std::move(shop);

  Json outfit = Json::array();
  if (d.playerOutfit)
    for (const auto& cat : *d.playerOutfit) {
      Json o = Json::object();
      o["categoryName"] = SanitizeUtf8(cat.categoryName, std::string::npos);
      Json items = Json::array();
      for (const auto& item : cat.activeItems) items.push_back(SanitizeUtf8(item, std::string::npos));
      o["activeItems"] = std::move(items);
      outfit.push_back(std::move(o));
    }
  j["playerOutfit"] = std::move(outfit);

  j["jumpBonuses"] = Bonuses(d.jumpBonuses);
  j["heightBonuses"] = Bonuses(d.heightBonuses);

  Json tut = Json::object();
  tut["currentTutorialIndex"] = Int(d.tutorialData ? d.tutorialData->currentTutorialIndex : std::nullopt, 0);
  // Without a tutorial section or without the flag the tutorial is written as visible, matching
  // what CollectCurrentState records when there is no tutorial.
  tut["isTutorialVisible"] = d.tutorialData ? d.tutorialData->isTutorialVisible.value_or(true) : true;
  j["tutorialData"] = std::move(tut);

  AudioSaveData audio = d.audioSettings.value_or(AudioSaveData{});
  Json a = Json::object();
  a["musicVolume"] = Real(audio.musicVolume, def::kVolume);
  a["sfxVolume"] = Real(audio.sfxVolume, def::kVolume);
  j["audioSettings"] = std::move(a);

  SensitivityData sens = d.sensitivitySettings.value_or(SensitivityData{});
  Json s = Json::object();
  s["pcSensitivityX"] = Real(sens.pcSensitivityX, def::kPcSensitivityX);
  s["pcSensitivityY"] = Real(sens.pcSensitivityY, def::kPcSensitivityY);
  s["mobileSensitivityX"] = Real(sens.mobileSensitivityX, def::kMobileSensitivityX);
  s["mobileSensitivityY"] = Real(sens.mobileSensitivityY, def::kMobileSensitivityY);
  j["sensitivitySettings"] = std::move(s);

  return j.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

// Refuses only the text as a whole, with the cheap checks before the parse. On refusal ok stays
// false, error says why and data is left empty.
SaveParseResult ParseSave(std::string_view text) {
  SaveParseResult r;
  if (text.empty()) {
    r.error = "the file is empty";
    return r;
  }
  if (text.size() > kMaxSaveFileBytes) {
    r.error = "the file is too large (" + std::to_string(text.size()) + " bytes)";
    return r;
  }
  if (!NestingWithin(text, kMaxSaveNesting)) {
    r.error = "the JSON is nested too deeply";
    return r;
  }
  Json j;
  // The parser reports bad text by throwing; the catch turns that into an ordinary error result,
  // so a caller handles a damaged file like an empty one.
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    r.error = std::string("not valid JSON: ") + e.what();
    return r;
  }
  // Without this check "[]" or "3" would pass as a save with every field absent. "{}" does pass in
  // just that form, and applying it keeps the game's own values.
  if (!j.is_object()) {
    r.error = "the JSON is not an object";
    return r;
  }

  SaveDataWrapper& d = r.data;
  // Writes its notes straight into r, so they travel with the returned result.
  Reader in(r.repairs);
  d.playerName = in.String("playerName", Field(j, "playerName"), kMaxPlayerNameLength);
  d.wins = in.Int("wins", Field(j, "wins"), true);
  // Negative values are let through unrepaired, so that -3 reaches the check below and is dropped
  // under its own number instead of being turned into 0 first.
  d.maxJumpCount = in.Int("maxJumpCount", Field(j, "maxJumpCount"), false);
  // Values the game cannot be played with read as absent: the scene's own.
  if (d.maxJumpCount && *d.maxJumpCount <= 0)
    d.maxJumpCount = in.Drop("maxJumpCount", std::to_string(*d.maxJumpCount) + " would leave the character no jump");
  d.maxJumpHeight = in.Real("maxJumpHeight", Field(j, "maxJumpHeight"));
  // Real has already dropped values that are not finite, so this is left to catch zero and
  // negative heights.
  if (d.maxJumpHeight && !(*d.maxJumpHeight > 0))
    d.maxJumpHeight = in.Drop("maxJumpHeight", Shown(*d.maxJumpHeight) + " is not a height to jump");
  d.autoMaxJumpHeightIncrement = in.Int("autoMaxJumpHeightIncrement", Field(j, "autoMaxJumpHeightIncrement"), false);
  d.rebirthCount = in.Int("rebirthCount", Field(j, "rebirthCount"), true);
  d.winsForRebirth = in.Int("winsForRebirth", Field(j, "winsForRebirth"), true);
  d.winsIncrementStep = in.Int("winsIncrementStep", Field(j, "winsIncrementStep"), true);
  d.rebirthBonus = in.Real("rebirthBonus", Field(j, "rebirthBonus"));
  d.rebirthBonusIncrement = in.Real("rebirthBonusIncrement", Field(j, "rebirthBonusIncrement"));

  // Each coordinate is read by itself. If only y is unusable, x and z still count, and
  // ApplyInOrder takes y from the character's current position.
  if (const Json* p = in.Object("lastPosition", Field(j, "lastPosition")))
    d.lastPosition = PositionData{in.Real("lastPosition.x", Field(*p, "x")), in.Real("lastPosition.y", Field(*p, "y")),
                                  in.Real("lastPosition.z", Field(*p, "z"))};

  if (const Json* arr = in.Array("pets", Field(j, "pets"))) {
    // Made before the loop, so the list is present even when every entry in it is dropped.
    auto& pets = d.pets.emplace();
    for (std::size_t i = 0; i < arr->size(); ++i) {
      const Json& e = (*arr)[i];
      const std::string entry = "pets[" + std::to_string(i) + "]";
      auto name = in.EntryName(entry, e, "name");
      if (!name) continue;
      // A flag that is missing or of the wrong type stays empty, and the pet then keeps its
      // current value on load.
      pets.push_back({std::move(*name), in.Bool(entry + ".bought", Field(e, "bought")),
                      in.Bool(entry + ".equipped", Field(e, "equipped"))});
    }
  }

  if (const Json* s = in.Object("petShopData", Field(j, "petShopData")))
    d.petShopData = PetShopData{in.Int("petShopData.freePetsReceived", Field(*s, "freePetsReceived"), true)};

  if (const Json* arr = in.Array("playerOutfit", Field(j, "playerOutfit"))) {
    auto& outfit = d.playerOutfit.emplace();
    for (std::size_t i = 0; i < arr->size(); ++i) {
      const Json& e = (*arr)[i];
      const std::string entry = "playerOutfit[" + std::to_string(i) + "]";
      auto name = in.EntryName(entry, e, "categoryName");
      if (!name) continue;
      OutfitCategory cat{std::move(*name), {}};
      // A category whose items are missing or not an array is kept with no items; only a category
      // without a usable name is dropped.
      if (const Json* items = in.Array(entry + ".activeItems", Field(e, "activeItems")))
        for (std::size_t k = 0; k < items->size(); ++k) {
          const std::string itemKey = entry + ".activeItems[" + std::to_string(k) + "]";
          // A bad item is dropped alone and the rest move up, so positions in the list may differ
          // from those in the file.
          if (auto item = in.String(itemKey, &(*items)[k])) cat.activeItems.push_back(std::move(*item));
        }
      outfit.push_back(std::move(cat));
    }
  }

  d.jumpBonuses = in.Bonuses("jumpBonuses", Field(j, "jumpBonuses"));
  d.heightBonuses = in.Bonuses("heightBonuses", Field(j, "heightBonuses"));

  // A negative index becomes 0, but no upper limit is applied here, since the number of steps is
  // not known to this code.
  if (const Json* t = in.Object("tutorialData", Field(j, "tutorialData")))
    d.tutorialData = TutorialData{in.Int("tutorialData.currentTutorialIndex", Field(*t, "currentTutorialIndex"), true),
                                  in.Bool("tutorialData.isTutorialVisible", Field(*t, "isTutorialVisible"))};

  if (const Json* a = in.Object("audioSettings", Field(j, "audioSettings")))
    d.audioSettings = AudioSaveData{in.Real("audioSettings.musicVolume", Field(*a, "musicVolume")),
                                    in.Real("audioSettings.sfxVolume", Field(*a, "sfxVolume"))};

  if (const Json* s = in.Object("sensitivitySettings", Field(j, "sensitivitySettings")))
    d.sensitivitySettings = SensitivityData{in.Real("sensitivitySettings.pcSensitivityX", Field(*s, "pcSensitivityX")),
                                            in.Real("sensitivitySettings.pcSensitivityY", Field(*s, "pcSensitivityY")),
                                            in.Real("sensitivitySettings.mobileSensitivityX", Field(*s, "mobileSensitivityX")),
                                            in.Real("sensitivitySettings.mobileSensitivityY", Field(*s, "mobileSensitivityY"))};
  // Reached however many values were repaired: ok means the text as a whole was a save, and
  // repairs lists what was changed or dropped on the way.
  r.ok = true;
  return r;
}

}  // namespace game
