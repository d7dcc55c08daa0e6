#pragma once
// The third-person orbit camera: a yaw, a pitch and a distance around a target
// point on the character, pulled in by obstacles, smoothed horizontally while
// the height follows at once.
//
// Against a wall the camera stops `obstacleOffset` before it, but never nearer
// the target than half the way to the wall, so it stays on its side of the
// character. The camera also keeps `obstacleRadius` clear of everything in
// `obstacleLayers` along its way out from the target (a swept sphere), so an
// edge that the line from the target just misses (a board, an awning) cannot
// stand in front of the lens; this too pulls it at most half the way in.
// Shapes on the CameraBlock layer (triggers that movers walk through, such as a
// leaderboard's face) stop the camera like obstacles do. Closer than `hideCharacterDistance` to the target (world units)
// the character's own renderers (everything under the target's root object)
// are switched off, so the view is never from inside the head; they come back
// as soon as the camera is farther again.
//
// The climb view (`climbView`, off unless the scene switches it on): while the
// target is more than `climbStartHeight` above `groundLevel` and the camera
// looks at a wall of `obstacleLayers` within `facadeRange` beyond it (world
// units, measured level along the view and 35 degrees either side of it), the
// camera eases (`climbBlendSpeed` a second)
// to a view of what lies above: the pitch goes down to at most `climbPitch`
// (degrees; the camera below the target, looking up), `climbRisePitch` more
// per world unit a second of rise (up to `climbMaxPitchDrop`; a fall pitches
// it back up), the orbit is `climbPullBack` farther out, and the camera looks
// at a point `climbLookAbove` above the target, plus `climbLookAhead` seconds
// of its rise, up to `climbLookAboveMax`. The player's look wins: a
// SetRotation lets the climb view go for `lookHoldSeconds`, and a pitch the
// player already holds below `climbPitch` is kept. The orbit fields
// (`currentPitch`, `currentDistance`, `offset`) stay the player's; the obstacle
// test and the height rule apply to the eased view as to any other.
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
  float obstacleRadius = 0.3f;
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
  bool climbView = false;
  float groundLevel = 0;
  float climbStartHeight = 6;
  float facadeRange = 14;
  float climbBlendSpeed = 2.5f;
  float climbPitch = -12;
  float climbRisePitch = 0.6f;
  float climbMaxPitchDrop = 18;
  float climbPullBack = 5;
  float climbLookAbove = 2;
  float climbLookAhead = 0.12f;
  float climbLookAboveMax = 5;
  float lookHoldSeconds = 1.5f;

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
  bool FacadeAhead(const sky::Vec3& at) const;
  // How far out along u (unit) from `from`, up to distance, a sphere of
  // obstacleRadius goes before it touches an obstacle.
  float ClearDistance(const sky::Vec3& from, const sky::Vec3& u, float distance) const;
  // The nearest obstacle or camera block along u (unit) within distance.
  bool CastView(const sky::Vec3& from, const sky::Vec3& u, sky::RaycastHit& hit, float distance) const;
  static const sky::LayerMask kCameraBlockers;
  void UpdateClimbView(const sky::Vec3& targetPos, float dt);
  bool characterHidden_ = false;
  std::vector<sky::Ref<sky::MeshRenderer>> hiddenRenderers_;
  float climbWeight_ = 0;
  float riseSpeed_ = 0;
  float lastTargetY_ = 0;
  bool haveLastTarget_ = false;
  float sinceLook_ = 1e6f;

 public:
  bool characterHidden() const { return characterHidden_; }
  // How far the climb view is eased in: 0 (the plain orbit) to 1.
  float climbWeight() const { return climbWeight_; }
  // The rise speed of the target the climb view uses (world units a second, smoothed).
  float riseSpeed() const { return riseSpeed_; }
};

}  // namespace game
