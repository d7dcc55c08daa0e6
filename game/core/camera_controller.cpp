#include "game/core/camera_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/components.h"

namespace game {

sky::Vec3 CameraController::OrbitOffset(float yaw, float pitch, float distance) {
  float y = yaw * sky::kDeg2Rad, p = pitch * sky::kDeg2Rad;
  return {std::sin(y) * std::cos(p) * distance, std::sin(p) * distance, std::cos(y) * std::cos(p) * distance};
}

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
  currentDistance = desiredDistance = std::clamp(initialDistance, minDistance, maxDistance);
  RecomputeOffset();
}

void CameraController::SetRotation(float yaw, float pitch) {
  currentYaw = WrapYaw(yaw);
  currentPitch = std::clamp(pitch, minPitch, maxPitch);
  RecomputeOffset();
}

void CameraController::SetZoom(float zoomAmount) {
  desiredDistance = std::clamp(desiredDistance + zoomAmount, minDistance, maxDistance);
}

void CameraController::SetInitialOffset(const sky::Transform& reference) {
  sky::Vec3 v = reference.position() - (target ? target->position() : sky::Vec3(0));
  float d = glm::length(v);
  sky::Vec3 u = d > 0.00001f ? v / d : sky::Vec3(0);
  currentDistance = desiredDistance = d;
  currentYaw = std::atan2(u.x, u.z) * sky::kRad2Deg;
  currentPitch = std::asin(std::clamp(u.y, -1.0f, 1.0f)) * sky::kRad2Deg;
  RecomputeOffset();
}

void CameraController::LateUpdate() {
  if (!target) return;
  const float dt = sky::Time::deltaTime();
  // 1-2. Zoom smoothing, then the orbit offset.
  currentDistance += (desiredDistance - currentDistance) * std::min(1.0f, std::max(0.0f, zoomLerpSpeed * dt));
  RecomputeOffset();
  // 3-4. Wanted position, pulled in front of anything in the way.
  sky::Vec3 targetPos = target->position();
  sky::Vec3 wanted = targetPos + offset;
  float len = glm::length(offset);
  sky::Vec3 u = len > 0.00001f ? offset / len : sky::Vec3(0);
  sky::RaycastHit hit;
  if (len > 0.00001f && sky::Physics::Raycast(targetPos, u, hit, currentDistance, obstacleLayers))
    desiredPosition = targetPos + u * std::max(hit.distance - obstacleOffset, hit.distance * 0.5f);
  else
    desiredPosition = wanted;
  // 5. Horizontal smoothing; the height follows at once.
  float t = std::min(1.0f, std::max(0.0f, positionLerpSpeed * dt));
  sky::Vec3 p = transform().position();
  p.x += (desiredPosition.x - p.x) * t;
  p.z += (desiredPosition.z - p.z) * t;
  p.y = desiredPosition.y;
  transform().SetPosition(p);
  // 6. Look at the target.
  if (glm::length(targetPos - p) > 1e-5f) transform().LookAt(targetPos);
  // 7. Too close to see past the character: hide it.
  ShowCharacter(glm::length(targetPos - p) >= hideCharacterDistance);
}

void CameraController::ShowCharacter(bool shown) {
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
    if (!r->enabled()) continue;
    r->SetEnabled(false);
    hiddenRenderers_.emplace_back(r);
  }
}

}  // namespace game
