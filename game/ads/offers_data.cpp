/*
 * Turns the offers section into an OffersData whose fields start at their defaults and are
 * overwritten by the keys that are present. Exceptions are the skip signal: the helpers and the
 * JSON library throw on bad content, and the catch around each list entry logs the reason and goes
 * on with the next entry. An entry joins its list only as the last step of its block, so a
 * half-read one is never kept.
 */
#include "game/ads/offers_data.h"

#include "engine/core/log.h"

namespace game {
namespace {

using Json = nlohmann::json;

sky::Vec3 Vec3Of(const Json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

// Leaves `out` untouched when the key is absent, which is how defaults survive. A key holding the
// wrong type, such as text for a number, throws.
template <class T>
void Read(const Json& j, const char* key, T& out) {
  if (j.is_object() && j.contains(key)) out = j.at(key).get<T>();
}

// Takes exactly a hash and six characters: "#FFC93C" becomes 0xFFC93C. A wrong length, or text
// that does not start as a hexadecimal number, throws and so drops the sector.
sky::Color ColorOf(const Json& j) {
  std::string s = j.get<std::string>();
  if (s.size() != 7 || s[0] != '#') throw std::runtime_error("colour must read \"#rrggbb\"");
  return sky::Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
}

// Compares with RewardTypeName, so the spelling is exact and "wins" is refused. A new reward type
// has to join this list to be readable.
bool RewardOf(const std::string& name, RewardType& out) {
  for (RewardType t : {RewardType::Wins, RewardType::Jumps, RewardType::Height})
    if (name == RewardTypeName(t)) {
      out = t;
      return true;
    }
  return false;
}

}  // namespace

OffersData ParseOffersData(const Json& s) {
  OffersData d;
  if (!s.is_object()) return d;
  if (s.contains("offerZones")) {
    for (const Json& z : s.at("offerZones")) {
      try {
        OfferZoneData o;
        Read(z, "name", o.name);
        std::string kind = "rewarded";
        Read(z, "kind", kind);
        if (kind != "rewarded" && kind != "shop") throw std::runtime_error("kind must be \"rewarded\" or \"shop\"");
        o.shop = kind == "shop";
        if (z.contains("position")) o.position = Vec3Of(z.at("position"));
        Read(z, "ledge", o.ledge);
        Read(z, "wins", o.wins);
        Read(z, "jumps", o.jumps);
        d.offerZones.push_back(o);
      } catch (const std::exception& e) {
        sky::Log::Error(std::string("Offers: offer zone skipped (") + e.what() + ")");
      }
    }
  }
  if (s.contains("interstitials")) {
    const Json& i = s.at("interstitials");
    Read(i, "cooldown", d.interstitialCooldown);
    Read(i, "countdown", d.countdownDuration);
    if (i.contains("zones"))
      for (const Json& z : i.at("zones")) {
        try {
          AdTriggerZoneData a;
          // The position is required here, unlike for an offer zone: `at` throws when it is
          // missing, and the zone is skipped.
          a.position = Vec3Of(z.at("position"));
          Read(z, "radius", a.radius);
          d.adZones.push_back(a);
        } catch (const std::exception& e) {
          sky::Log::Error(std::string("Offers: interstitial zone skipped (") + e.what() + ")");
        }
      }
  }
  if (s.contains("wheel")) {
    const Json& w = s.at("wheel");
    Read(w, "cooldown", d.wheelCooldown);
    Read(w, "minSpins", d.minSpins);
    Read(w, "maxSpins", d.maxSpins);
    Read(w, "spinDuration", d.spinDuration);
    if (w.contains("sectors"))
      for (const Json& z : w.at("sectors")) {
        try {
          WheelSectorData sd;
          // A sector that names no reward pays Wins; one that names an unknown reward is skipped.
          std::string reward = "Wins";
          Read(z, "reward", reward);
          if (!RewardOf(reward, sd.reward)) throw std::runtime_error("unknown reward \"" + reward + "\"");
          Read(z, "amount", sd.amount);
          Read(z, "probability", sd.probability);
          if (z.contains("color")) sd.color = ColorOf(z.at("color"));
          d.sectors.push_back(sd);
        } catch (const std::exception& e) {
          sky::Log::Error(std::string("Offers: wheel sector skipped (") + e.what() + ")");
        }
      }
  }
  return d;
}

}  // namespace game
