#pragma once
// The orbit camera as the game sets it up, looking at a target from 8 units
// out and stopping at ground and obstacles: for tests of what scenery the
// camera stays in front of.
#include "engine/core/world.h"
#include "game/core/camera_controller.h"
#include "game/core/game_layers.h"

namespace game::testing {

struct OrbitCameraRig {
  sky::GameObject* camera = nullptr;
  CameraController* rig = nullptr;
};

inline OrbitCameraRig BuildOrbitCamera(sky::World& world, const sky::Vec3& target) {
  auto& aim = world.CreateObject("CameraTarget");
  aim.transform().SetPosition(target);
  auto& camObj = world.CreateObject("Main Camera");
  camObj.transform().SetPosition(target + CameraController::OrbitOffset(0, 0, 8));
  auto& rig = camObj.AddComponent<CameraController>();
  rig.target = &aim.transform();
  rig.obstacleLayers = sky::MaskOf(game::Layers::Ground) | sky::MaskOf(game::Layers::Obstacle);
  rig.initialDistance = 8;
  rig.maxDistance = 20;
  return {&camObj, &rig};
}

}  // namespace game::testing
