#pragma once
// What the egg shop tells analytics. The analytics manager binds it when it
// claims its instance:
//   game::Link<game::IPetsAnalytics>::Bind(this, *this);
// Until then (or without analytics in the game) the shop skips the call.
#include <string>

#include "game/core/links.h"

namespace game {

class IPetsAnalytics {
 public:
  virtual ~IPetsAnalytics() = default;
  // "pet_obtained" with "pet_name": each pet revealed in a three-pet purchase.
  virtual void LogPetObtained(const std::string& petName) = 0;
};

}  // namespace game
