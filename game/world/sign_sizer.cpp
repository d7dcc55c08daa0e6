/*
 * Start measures the sign once, and LateUpdate then rescales it each frame by the factor ScaleFor
 * works out from the camera's depth and field of view. The factor multiplies the scale stored at
 * Start, so it doesn't compound from frame to frame.
 */
#include "game/world/sign_sizer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "engine/ui/ui.h"

namespace game {

float SignSizer::ScaleFor(float heightMetres, float depth, float fovDegrees, float minFraction, float maxFraction,
                          float maxGrowth) {
  // Written as a negated test so that a NaN height is turned away too.
  if (!(heightMetres > 0) || !std::isfinite(depth)) return 1.0f;
  // Behind or right at the camera the sign is as small as it gets.
  float d = std::max(depth, 0.5f);
  // Height of the view at that depth: 10 m at 60 degrees gives about 11.5 m, so a 5 m sign fills
  // 0.43 of it and a limit of 0.22 returns 0.51.
  float view = 2.0f * d * std::tan(std::clamp(fovDegrees, 1.0f, 179.0f) * 0.5f * sky::kDeg2Rad);
  float fraction = heightMetres / view;
  if (fraction > maxFraction) return maxFraction / fraction;
  if (fraction < minFraction) return std::min(minFraction / fraction, std::max(maxGrowth, 1.0f));
  return 1.0f;
}

void SignSizer::Start() {
  builtScale_ = transform().localScale();
  mainCamera = sky::Camera::main();
  auto* rt = gameObject().GetComponent<sky::RectTransform>();
  auto* canvas = gameObject().GetComponent<sky::Canvas>();
  if (!rt) return;
  float unit = canvas ? canvas->worldUnitsPerCanvasUnit : 1.0f;
  // Read before LateUpdate rescales the object, or the factor would count in the height.
  heightMetres_ = rt->sizeDelta.y * unit * transform().lossyScale().y;
}

void SignSizer::LateUpdate() {
  if (heightMetres_ <= 0) return;
  if (!mainCamera) mainCamera = sky::Camera::main();
  sky::Camera* cam = mainCamera.get();
  if (!cam) return;
  const sky::Transform& c = cam->transform();
  float depth = glm::dot(transform().position() - c.position(), c.forward());
  float k = ScaleFor(heightMetres_, depth, cam->fieldOfView, minViewFraction, maxViewFraction, maxGrowth);
  transform().SetLocalScale(builtScale_ * k);
}

}  // namespace game
