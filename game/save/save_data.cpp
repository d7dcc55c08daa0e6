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
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

Json Real(const std::optional<float>& v, float fallback) {
  float f = v.value_or(fallback);
  if (!std::isfinite(f)) f = fallback;
  return Json(ShortestFloat(f));
}

Json Int(const std::optional<int>& v, int fallback) { return Json(v.value_or(fallback)); }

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
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::optional<int> ReadInt(const Json* v, bool nonNegative) {
  if (!v) return std::nullopt;
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t r;
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    r = u > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(u);
  } else if (v->is_number_integer()) {
    auto i = v->get<std::int64_t>();
    r = i < kMin ? kMin : (i > kMax ? kMax : i);
  } else if (v->is_number_float()) {
    double d = v->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    d = std::trunc(d);
    r = d <= kMin ? kMin : (d >= kMax ? kMax : static_cast<std::int64_t>(d));
  } else {
    return std::nullopt;
  }
  if (nonNegative && r < 0) r = 0;
  return static_cast<int>(r);
}

std::optional<float> ReadReal(const Json* v) {
  if (!v || !v->is_number()) return std::nullopt;
  double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  auto f = static_cast<float>(d);
  if (!std::isfinite(f)) return std::nullopt;  // beyond single precision
  return f;
}

std::optional<bool> ReadBool(const Json* v) {
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::string> ReadString(const Json* v, std::size_t maxCodePoints = std::string::npos) {
  if (!v || !v->is_string()) return std::nullopt;
  return SanitizeUtf8(v->get_ref<const std::string&>(), maxCodePoints);
}

const Json* ReadObject(const Json* v) { return v && v->is_object() ? v : nullptr; }
const Json* ReadArray(const Json* v) { return v && v->is_array() ? v : nullptr; }

std::optional<std::vector<BonusData>> ReadBonuses(const Json* v) {
  const Json* arr = ReadArray(v);
  if (!arr) return std::nullopt;
  std::vector<BonusData> out;
  for (const auto& e : *arr) {
    auto name = ReadString(Field(e, "bonusName"));
    if (!name) continue;  // a record without a name matches nothing
    out.push_back({std::move(*name), ReadBool(Field(e, "isCollected"))});
  }
  return out;
}

// Depth of the deepest array/object, counted without parsing (strings are
// skipped), so absurd nesting is refused before the parser sees it.
bool NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::string SanitizeUtf8(std::string_view text, std::size_t maxCodePoints) {
  std::string valid = sky::SanitizeUtf8(text);
  return maxCodePoints == std::string::npos ? valid : sky::TruncateCodePoints(valid, maxCodePoints);
}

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
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    r.error = std::string("not valid JSON: ") + e.what();
    return r;
  }
  if (!j.is_object()) {
    r.error = "the JSON is not an object";
    return r;
  }

  SaveDataWrapper& d = r.data;
  d.playerName = ReadString(Field(j, "playerName"), kMaxPlayerNameLength);
  d.wins = ReadInt(Field(j, "wins"), true);
  d.maxJumpCount = ReadInt(Field(j, "maxJumpCount"), true);
  d.maxJumpHeight = ReadReal(Field(j, "maxJumpHeight"));
  d.autoMaxJumpHeightIncrement = ReadInt(Field(j, "autoMaxJumpHeightIncrement"), false);
  d.rebirthCount = ReadInt(Field(j, "rebirthCount"), true);
  d.winsForRebirth = ReadInt(Field(j, "winsForRebirth"), true);
  d.winsIncrementStep = ReadInt(Field(j, "winsIncrementStep"), true);
  d.rebirthBonus = ReadReal(Field(j, "rebirthBonus"));
  d.rebirthBonusIncrement = ReadReal(Field(j, "rebirthBonusIncrement"));

  if (const Json* p = ReadObject(Field(j, "lastPosition")))
    d.lastPosition = PositionData{ReadReal(Field(*p, "x")), ReadReal(Field(*p, "y")), ReadReal(Field(*p, "z"))};

  if (const Json* arr = ReadArray(Field(j, "pets"))) {
    auto& pets = d.pets.emplace();
    for (const auto& e : *arr) {
      auto name = ReadString(Field(e, "name"));
      if (!name) continue;
      pets.push_back({std::move(*name), ReadBool(Field(e, "bought")), ReadBool(Field(e, "equipped"))});
    }
  }

  if (const Json* s = ReadObject(Field(j, "petShopData")))
    d.petShopData = PetShopData{ReadInt(Field(*s, "freePetsReceived"), true)};

  if (const Json* arr = ReadArray(Field(j, "playerOutfit"))) {
    auto& outfit = d.playerOutfit.emplace();
    for (const auto& e : *arr) {
      auto name = ReadString(Field(e, "categoryName"));
      if (!name) continue;
      OutfitCategory cat{std::move(*name), {}};
      if (const Json* items = ReadArray(Field(e, "activeItems")))
        for (const auto& item : *items)
          if (item.is_string()) cat.activeItems.push_back(SanitizeUtf8(item.get_ref<const std::string&>(), std::string::npos));
      outfit.push_back(std::move(cat));
    }
  }

  d.jumpBonuses = ReadBonuses(Field(j, "jumpBonuses"));
  d.heightBonuses = ReadBonuses(Field(j, "heightBonuses"));

  if (const Json* t = ReadObject(Field(j, "tutorialData")))
    d.tutorialData = TutorialData{ReadInt(Field(*t, "currentTutorialIndex"), true)};

  if (const Json* a = ReadObject(Field(j, "audioSettings")))
    d.audioSettings = AudioSaveData{ReadReal(Field(*a, "musicVolume")), ReadReal(Field(*a, "sfxVolume"))};

  if (const Json* s = ReadObject(Field(j, "sensitivitySettings")))
    d.sensitivitySettings = SensitivityData{ReadReal(Field(*s, "pcSensitivityX")), ReadReal(Field(*s, "pcSensitivityY")),
                                            ReadReal(Field(*s, "mobileSensitivityX")),
                                            ReadReal(Field(*s, "mobileSensitivityY"))};
  r.ok = true;
  return r;
}

}  // namespace game
