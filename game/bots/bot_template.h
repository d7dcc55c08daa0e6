#pragma once
// The pieces the bots' city wiring builds: the bot template and the
// leaderboard boards.
//
// Bot template ("Bot", tagged "Bot", on the Bot layer): the capsule mover
// (height 2, radius 0.45), the wardrobe's character body under "Characters"
// (every piece of every category, the default look worn until the spawner
// dresses it), CharacterAnimator + BotAnimator, BotController, BotBehavior,
// BotDestroy, a world-space label canvas 2.45 units above the feet (name,
// "Jumps left N", "Height X.Xm"; canvases always face the camera) and
// "Bot/Pets" with the four pet slots of the player's pets, empty and hidden
// until the spawner shows some and builds catalogue pets into them.
//
// Board: two posts and a coloured beam on the ground (solid posts), and a
// world-space canvas between them with the title, the column heads and up to
// `kBoardVisibleRows` rows (the rest are kept, clipped).
#include <string>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "game/bots/leaderboard.h"

namespace game {

struct BotTuning {
  float jumpTriggerDistance2D = 20;  // the towers' roofs lie up to ~19 units in from their top balconies
  float moveSpeed = 4;
  float yThreshold = -50;
};

sky::GameObject& BuildBotTemplate(sky::World& world, const BotTuning& tuning);

constexpr int kBoardVisibleRows = 7;

// A board standing at `at` (ground), facing `yaw` degrees.
LeaderboardController& BuildLeaderboard(sky::World& world, sky::GameObject* parent, LeaderboardType type,
                                        sky::Vec3 at, float yaw);

}  // namespace game
