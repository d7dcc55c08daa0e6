#pragma once
// The pieces the bots' city wiring builds: the bot template and the
// leaderboard boards.
//
// Bot template ("Bot", tagged "Bot", on the Bot layer): the capsule mover
// (height 2, radius 0.45), the wardrobe's character body under "Characters"
// (every piece of every category, the default look worn until the spawner
// dresses it), CharacterAnimator + BotAnimator, BotController, BotBehavior,
// BotDestroy, a world-space label canvas from `kBotLabelHeight` above the feet (name,
// "Jumps left N", "Height X.Xm"; canvases always face the camera) and
// "Bot/Pets" with the four pet slots of the player's pets, empty and hidden
// until the spawner shows some and builds catalogue pets into them.
//
// Board: two posts and a coloured beam on the ground (solid posts), and a
// world-space canvas between them with the title, the column heads and up to
// `kBoardVisibleRows` rows (the rest are kept, clipped). The face is 600 x 530
// canvas units; `BoardStand` says how big it is in the world and how high it
// hangs. Boards standing side by side can share a post (one leaves its own out).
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

// The label canvas's lower edge above the feet: the lowest line clears the
// head and hat seen from the camera's usual pitch.
constexpr float kBotLabelHeight = 2.35f;

constexpr int kBoardVisibleRows = 7;

constexpr float kBoardFaceWidth = 600, kBoardFaceHeight = 530;  // canvas units

struct BoardStand {
  sky::Vec3 at{0};            // on the ground, midway between the posts
  float yaw = 0;              // degrees
  float scale = 0.0056f;      // world units per canvas unit: a 3.4 x 3.0 face
  float faceBottom = 0.12f;   // world units from the ground to the face's lower edge
  float postGap = 0.18f;      // world units between the face's side and a post
  bool leftPost = true, rightPost = true;

  float faceWidth() const { return kBoardFaceWidth * scale; }
  float faceHeight() const { return kBoardFaceHeight * scale; }
  float postOffset() const { return faceWidth() / 2 + postGap; }  // from the middle to each post
};

LeaderboardController& BuildLeaderboard(sky::World& world, sky::GameObject* parent, LeaderboardType type,
                                        const BoardStand& stand);

}  // namespace game
