// A leaderboard is solid scenery: the orbit camera stops in front of it.
#include "game/bots/bot_template.h"
#include "game/bots/leaderboard.h"
#include "tests/game/bots/bots_fixture.h"
#include "tests/game/core/orbit_camera_rig.h"

namespace game::testing {
namespace {

class BoardCamera : public BotsTest {};

TEST_F(BoardCamera, ABoardBetweenTheCameraAndTheTargetPullsTheCameraInFrontOfIt) {
  Ground();
  const sky::Vec3 target{0, 1.7f, 0};
  const OrbitCameraRig camera = BuildOrbitCamera(world(), target);
  // The board's face looks towards the camera, 3 units out, its middle on the camera's line.
  BoardStand stand;
  stand.at = {0, 0, 3};
  BuildLeaderboard(world(), nullptr, LeaderboardType::Jumps, stand);
  StepFrames(1);
  camera.rig->SetRotation(0, 0);
  StepSeconds(1);
  const sky::Vec3 cam = camera.camera->transform().position();
  EXPECT_GT(cam.z, target.z) << "on its own side of the character";
  EXPECT_LT(cam.z, stand.at.z - 0.2f) << "in front of the board, not inside or behind it";
}

// A board's face is drawn at the depth of its middle, so a drawn part of the
// stand just behind the face hides the rows whenever the board is seen at an
// angle. Whatever is drawn where the face is stays well behind it.
TEST_F(BoardCamera, NothingDrawnSitsJustBehindTheFace) {
  BoardStand stand;
  auto& board = BuildLeaderboard(world(), nullptr, LeaderboardType::Wins, stand);
  // The face less its rim: a foot plate just over its lower edge hides no row.
  const float rim = 0.05f;
  const float halfW = stand.faceWidth() / 2 - rim, bottom = stand.faceBottom + rim;
  const float top = stand.faceBottom + stand.faceHeight() - rim;
  for (auto* r : board.gameObject().GetComponentsInChildren<sky::MeshRenderer>(true)) {
    const sky::Transform& t = r->transform();
    const sky::Vec3 c = t.localPosition(), half = t.localScale() * 0.5f;
    const bool overFace = c.x + half.x > -halfW && c.x - half.x < halfW && c.y + half.y > bottom && c.y - half.y < top;
    if (!overFace) continue;
    SCOPED_TRACE(r->gameObject().name());
    EXPECT_LE(c.z + half.z, -0.1f) << "its front is at least 0.1 behind the face";
  }
}

}  // namespace
}  // namespace game::testing
