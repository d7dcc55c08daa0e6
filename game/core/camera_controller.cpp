/*
 * Places the camera on a sphere around the target each frame, after which it is pulled in by
 * obstacles and eased into place. Input calls only change the yaw, pitch and wanted distance, and
 * LateUpdate turns these into a position. There the order matters: the orbit offset is refreshed
 * first, the climb view is judged from it, and obstacle tests run on the resulting view. Hiding
 * the character comes last, since it depends on where the camera really ended up.
 */
#include "game/core/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/components.h"
#include "game/core/game_layers.h"

namespace game {

// Yaw 0 and pitch 0 put the camera on the target's +z side, so a distance of 5 gives (0, 0, 5). A
// positive pitch raises it.
sky::Vec3 CameraController::OrbitOffset(float yaw, float pitch, float distance) {
  float y = yaw * sky::kDeg2Rad, p = pitch * sky::kDeg2Rad;
  return {std::sin(y) * std::cos(p) * distance, std::sin(p) * distance, std::cos(y) * std::cos(p) * distance};
}

// fmod keeps the sign and leaves less than a full turn, so one correction is enough: 190 becomes
// -170, and -180 becomes 180. A yaw that is not finite falls back to 0 rather than spreading into
// the position.
float CameraController::WrapYaw(float yaw) {
  if (!std::isfinite(yaw)) return 0;
  float r = std::fmod(yaw, 360.0f);
  if (r > 180.0f) r -= 360.0f;
  if (r <= -180.0f) r += 360.0f;
  return r;
}

void CameraController::Awake() { ClaimInstance(*this); }

void CameraController::OnDestroy(bool) { ReleaseInstance(*this); }

void CameraController::Start() {
  if (!target) {
    sky::Log::Error("CameraController: Target is not assigned.");
    SetEnabled(false);
    return;
  }
  sky::Vec3 angles = transform().eulerAngles();
  currentYaw = angles.y;
  currentPitch = angles.x;
  // Both distances start equal, so the first frames show no zoom glide.
  currentDistance = desiredDistance = std::clamp(initialDistance, minDistance, maxDistance);
  RecomputeOffset();
}

void CameraController::SetRotation(float yaw, float pitch) {
  sinceLook_ = 0;  // the player looks: the climb view lets go
  currentYaw = WrapYaw(yaw);
  currentPitch = std::clamp(pitch, minPitch, maxPitch);
  RecomputeOffset();
}

// Moves only the wanted distance, and LateUpdate eases the current one towards it. A positive
// amount moves the camera out.
void CameraController::SetZoom(float zoomAmount) {
  desiredDistance = std::clamp(desiredDistance + zoomAmount, minDistance, maxDistance);
}

// The reverse of OrbitOffset: reads distance, yaw and pitch back from where the reference stands
// relative to the target, or to the origin without one. A reference on the very same spot gives
// zero angles.
void CameraController::SetInitialOffset(const sky::Transform& reference) {
  sky::Vec3 v = reference.position() - (target ? target->position() : sky::Vec3(0));
  float d = glm::length(v);
  sky::Vec3 u = d > 0.00001f ? v / d : sky::Vec3(0);
  currentDistance = desiredDistance = d;
  currentYaw = std::atan2(u.x, u.z) * sky::kRad2Deg;
  // Rounding can push the unit vector's height slightly past 1, where asin would return NaN.
  currentPitch = std::asin(std::clamp(u.y, -1.0f, 1.0f)) * sky::kRad2Deg;
  RecomputeOffset();
}

bool CameraController::FacadeAhead(const sky::Vec3& at) const {
  // The way the camera looks, level: from its orbit spot towards the target.
  sky::Vec2 f{-offset.x, -offset.z};
  // Looking straight up or down leaves no level direction to normalize.
  if (glm::length(f) < 1e-4f) return false;
  f = glm::normalize(f);
  sky::RaycastHit hit;
  for (float turn : {0.0f, 35.0f, -35.0f}) {
    const float a = turn * sky::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    const sky::Vec3 d{f.x * c - f.y * s, 0, f.x * s + f.y * c};
    if (sky::Physics::Raycast(at, d, hit, facadeRange, obstacleLayers)) return true;
  }
  return false;
}

void CameraController::UpdateClimbView(const sky::Vec3& targetPos, float dt) {
  // The target's rise, smoothed; a jump of the target (a teleport) is no rise.
  if (haveLastTarget_ && dt > 0) {
    // At 60 steps a second, 300 units a second is a move of 5 units in one step. Faster changes
    // are left out, so a teleport does not tilt the view.
    const float v = (targetPos.y - lastTargetY_) / dt;
    if (std::fabs(v) < 300) riseSpeed_ += (v - riseSpeed_) * std::min(1.0f, 10 * dt);
  }
  lastTargetY_ = targetPos.y;
  haveLastTarget_ = true;
  sinceLook_ += dt;
  float goal = 0;
  // The cheap conditions come first, so the rays of FacadeAhead are cast only when the rest
  // already holds.
  if (climbView && sinceLook_ >= lookHoldSeconds && targetPos.y - groundLevel > climbStartHeight &&
      FacadeAhead(targetPos))
    goal = 1;
  climbWeight_ += (goal - climbWeight_) * std::min(1.0f, std::max(0.0f, climbBlendSpeed * dt));
  // Easing alone would only approach zero. Snapping the remainder lets LateUpdate skip the climb
  // branch and return to the plain orbit.
  if (climbWeight_ < 1e-3f && goal == 0) climbWeight_ = 0;
}

void CameraController::LateUpdate() {
  if (!target) return;
  const float dt = sky::Time::deltaTime();
  // 1-2. Zoom smoothing, then the orbit offset.
  currentDistance += (desiredDistance - currentDistance) * std::min(1.0f, std::max(0.0f, zoomLerpSpeed * dt));
  // Must run before UpdateClimbView, because FacadeAhead takes the view direction from this
  // offset.
  RecomputeOffset();
  sky::Vec3 targetPos = target->position();
  // The climb view: eased towards a look up the façade (the header says how).
  UpdateClimbView(targetPos, dt);
  sky::Vec3 view = offset, lookAt = targetPos;
  float distance = currentDistance;
  if (climbWeight_ > 0) {
    // With the defaults, rising at 10 units a second lowers the pitch goal by 6 degrees, from -12
    // to -18, and falling at 10 raises it to -6.
    const float drop = std::clamp(riseSpeed_ * climbRisePitch, -climbMaxPitchDrop, climbMaxPitchDrop);
    const float pitch = std::min(currentPitch, std::max(climbPitch - drop, minPitch));
    distance = currentDistance + climbPullBack * climbWeight_;
    view = OrbitOffset(currentYaw, currentPitch + (pitch - currentPitch) * climbWeight_, distance);
    const float above = std::min(climbLookAbove + std::max(riseSpeed_, 0.0f) * climbLookAhead, climbLookAboveMax);
    lookAt = targetPos + sky::Vec3(0, above * climbWeight_, 0);
  }
  // 3-4. Wanted position, pulled in front of anything in the way.
  sky::Vec3 wanted = targetPos + view;
  float len = glm::length(view);
  sky::Vec3 u = len > 0.00001f ? view / len : sky::Vec3(0);
  sky::RaycastHit hit;
  // With the default offset of 0.5, a wall at 4 puts the camera at 3.5, while a wall at 0.6 puts
  // it at 0.3, because half the way wins over the 0.1 left after the offset.
  if (len > 0.00001f && CastView(targetPos, u, hit, distance))
    desiredPosition = targetPos + u * std::max(hit.distance - obstacleOffset, hit.distance * 0.5f);
  else
    desiredPosition = wanted;
  // The ray has no width, so a second pass shortens the result further where the camera's radius
  // would touch something.
  if (len > 0.00001f) desiredPosition = targetPos + u * ClearDistance(targetPos, u, glm::length(desiredPosition - targetPos));
  // 5. Horizontal smoothing; the height follows at once.
  float t = std::min(1.0f, std::max(0.0f, positionLerpSpeed * dt));
  sky::Vec3 p = transform().position();
  p.x += (desiredPosition.x - p.x) * t;
  p.z += (desiredPosition.z - p.z) * t;
  p.y = desiredPosition.y;
  transform().SetPosition(p);
  // 6. Look at the target (or above it, in the climb view).
  if (glm::length(lookAt - p) > 1e-5f) transform().LookAt(lookAt);
  // 7. Too close to see past the character: hide it.
  ShowCharacter(glm::length(targetPos - p) >= hideCharacterDistance);
}

const sky::LayerMask CameraController::kCameraBlockers = sky::MaskOf(Layers::CameraBlock);

// The second ray reaches only as far as the first hit, so any camera block it finds is the nearer
// one and replaces that hit. It must ask for triggers explicitly, since these blocks can be
// triggers.
bool CameraController::CastView(const sky::Vec3& from, const sky::Vec3& u, sky::RaycastHit& hit, float distance) const {
  sky::RaycastHit block;
  const bool solid = sky::Physics::Raycast(from, u, hit, distance, obstacleLayers);
  if (!sky::Physics::Raycast(from, u, block, solid ? hit.distance : distance, kCameraBlockers,
                             sky::QueryTriggers::Collide))
    return solid;
  hit = block;
  return true;
}

float CameraController::ClearDistance(const sky::Vec3& from, const sky::Vec3& u, float distance) const {
  const float r = obstacleRadius;
  if (r <= 0 || distance <= 0) return distance;
  // Tests the whole stretch from the target out to this distance. A longer capsule contains the
  // shorter one, so once it touches, it keeps touching, which is what makes the halving below
  // valid.
  auto touches = [&](float along) {
    const sky::Vec3 to = from + u * along;
    return sky::Physics::CheckCapsule(from, to, r, obstacleLayers) ||
           sky::Physics::CheckCapsule(from, to, r, kCameraBlockers, sky::QueryTriggers::Collide);
  };
  // Already touching something at the target: the ray alone decides.
  if (touches(0) || !touches(distance)) return distance;
  // The clear end does not touch and the blocked end does, and each step keeps it so. Twelve
  // halvings narrow a distance of 5 to about 0.001.
  float clear = 0, blocked = distance;
  for (int i = 0; i < 12; ++i) {
    const float mid = (clear + blocked) / 2;
    (touches(mid) ? blocked : clear) = mid;
  }
  return std::max(clear, distance * 0.5f);  // like the ray: never past half the way in
}

void CameraController::ShowCharacter(bool shown) {
  // LateUpdate calls this every frame, so the work is done only when the state changes.
  if (characterHidden_ == !shown) return;
  characterHidden_ = !shown;
  if (shown) {
    // Only what this camera switched off comes back.
    for (auto& r : hiddenRenderers_)
      if (r) r->SetEnabled(true);
    hiddenRenderers_.clear();
    return;
  }
  if (!target) return;
  sky::Transform* root = target.get();
  while (root->parent()) root = root->parent();
  for (auto* r : root->gameObject().GetComponentsInChildren<sky::MeshRenderer>(true)) {
    // A renderer that was already off is not remembered, so it stays off when the character comes
    // back.
    if (!r->enabled()) continue;
    r->SetEnabled(false);
    hiddenRenderers_.emplace_back(r);
  }
}

}  // namespace game
