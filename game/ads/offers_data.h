#pragma once
// The city's advertisement offers as data: the "offers" section of
// assets/city/city.json. Every field is optional; an absent one keeps the
// default below, so an empty section gives an empty but working setup.
//
//   "offers": {
//     "offerZones": [ { "name": "PlazaWins", "kind": "rewarded" | "shop",
//                       "position": [x, y, z]  (ground point, world units)
//                       or "ledge": "Tower01/Ledge01" (on top of that ledge slab),
//                       "wins": 5, "jumps": 0 } ],
//     "interstitials": { "cooldown": 180, "countdown": 2,
//                        "zones": [ { "position": [x, y, z], "radius": 15 } ] },
//     "wheel": { "cooldown": 300, "minSpins": 5, "maxSpins": 8, "spinDuration": 5,
//                "sectors": [ { "reward": "Wins" | "Jumps" | "Height", "amount": 3,
//                               "probability": 30, "color": "#FFC93C" } ] }
//   }
// Wheel sectors are listed as drawn, counter-clockwise from the pointer at
// the top; Height amounts are game metres (500 = 5 m).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "game/ads/luck_spin_manager.h"

namespace game {

struct OfferZoneData {
  std::string name = "Offer";
  bool shop = false;  // InAppBonus; otherwise BonusReward
  sky::Vec3 position{0};
  std::string ledge;  // "Building/LedgeNN": placed on that slab instead
  int wins = 0, jumps = 0;
};

struct AdTriggerZoneData {
  sky::Vec3 position{0};
  float radius = 15;
};

struct WheelSectorData {
  RewardType reward = RewardType::Wins;
  float amount = 1;
  float probability = 0;
  sky::Color color = sky::Color::White();
};

struct OffersData {
  std::vector<OfferZoneData> offerZones;
  float interstitialCooldown = 180;
  float countdownDuration = 2;
  std::vector<AdTriggerZoneData> adZones;
  float wheelCooldown = 300;
  int minSpins = 5, maxSpins = 8;
  float spinDuration = 5;
  std::vector<WheelSectorData> sectors;
};

// Reads the section; a malformed entry is skipped with an error naming it.
OffersData ParseOffersData(const nlohmann::json& section);

}  // namespace game
