#pragma once
// What the climb loop has done in a world, for the state dump.
#include "engine/core/world.h"

namespace game {

class ClimbStats : public sky::WorldSystem {
 public:
  explicit ClimbStats(sky::World&) {}
  static ClimbStats& Of(sky::World& world) { return world.System<ClimbStats>(); }
  int heightBonusesByPlayer = 0;
  int heightBonusesByBots = 0;
  int jumpBonusesByPlayer = 0;
  int roofWinsByPlayer = 0;
  int roofWinsByBots = 0;
  int keepHeightYes = 0;
  int keepHeightNo = 0;
};

}  // namespace game
