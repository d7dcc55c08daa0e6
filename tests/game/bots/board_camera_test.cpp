// A leaderboard is solid scenery: the orbit camera stops in front of it.
#include "game/bots/bot_template.h"
#include "game/bots/leaderboard.h"
#include "game/core/camera_controller.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

class BoardCamera : public BotsTest {};

TEST_F(BoardCamera, ABoardBetweenTheCameraAndTheTargetPullsTheCameraInFrontOfIt) {
  Ground();
  const sky::Vec3 target{0, 1.7f, 0};
  auto& aim = world().CreateObject("CameraTarget");
  aim.transform().SetPosition(target);
  auto& camObj = world().CreateObject("Main Camera");
  camObj.transform().SetPosition(target + CameraController::OrbitOffset(0, 0, 8));
  auto& rig = camObj.AddComponent<CameraController>();
  rig.target = &aim.transform();
  rig.obstacleLayers = sky::MaskOf(game::Layers::Ground) | sky::MaskOf(game::Layers::Obstacle);
  rig.initialDistance = 8;
  rig.maxDistance = 20;
  // The board's face looks towards the camera, 3 units out, its middle on the camera's line.
  BoardStand stand;
  stand.at = {0, 0, 3};
  BuildLeaderboard(world(), nullptr, LeaderboardType::Jumps, stand);
  StepFrames(1);
  rig.SetRotation(0, 0);
  StepSeconds(1);
  const sky::Vec3 cam = camObj.transform().position();
  EXPECT_GT(cam.z, target.z) << "on its own side of the character";
  EXPECT_LT(cam.z, stand.at.z - 0.2f) << "in front of the board, not inside or behind it";
}

}  // namespace
}  // namespace game::testing
