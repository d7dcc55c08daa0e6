#pragma once
// The third-person orbit camera: a yaw, a pitch and a distance around a target
// point on the character, pulled in by obstacles, smoothed horizontally while
// the height follows at once.
//
// Against a wall the camera stops `obstacleOffset` before it, but never nearer
// the target than half the way to the wall, so it stays on its side of the
// character. Closer than `hideCharacterDistance` to the target (world units)
// the character's own renderers (everything under the target's root object)
// are switched off, so the view is never from inside the head; they come back
// as soon as the camera is farther again.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/singleton.h"
#include "engine/core/transform.h"
#include "game/core/engine_api.h"

namespace game {

class CameraController : public sky::Component, public sky::Singleton<CameraController> {
 public:
  sky::Ref<sky::Transform> target;
  float initialDistance = 5;
  float positionLerpSpeed = 15;
  float zoomLerpSpeed = 10;
  sky::LayerMask obstacleLayers = 0;
  float obstacleOffset = 0.5f;
  float hideCharacterDistance = 0.9f;
  float minDistance = 1;
  float maxDistance = 15;
  float minPitch = -80;
  float maxPitch = 80;
  float currentYaw = 0;
  float currentPitch = 20;
  float currentDistance = 0;
  float desiredDistance = 0;
  sky::Vec3 offset{0};
  sky::Vec3 desiredPosition{0};

  // Camera position relative to the target for yaw/pitch (degrees) and distance.
  static sky::Vec3 OrbitOffset(float yaw, float pitch, float distance);
  // The same direction in (-180, 180]: a yaw that kept growing while turning
  // would lose the precision to take a small mouse move.
  static float WrapYaw(float yaw);

  void SetRotation(float yaw, float pitch);  // keeps the yaw wrapped
  void SetZoom(float zoomAmount);
  void SetInitialOffset(const sky::Transform& reference);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void RecomputeOffset() { offset = OrbitOffset(currentYaw, currentPitch, currentDistance); }
  void ShowCharacter(bool shown);
  bool characterHidden_ = false;
  std::vector<sky::Ref<sky::MeshRenderer>> hiddenRenderers_;

 public:
  bool characterHidden() const { return characterHidden_; }
};

}  // namespace game
