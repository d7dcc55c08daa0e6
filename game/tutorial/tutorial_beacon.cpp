/*
 * Keeps a row of arrow objects laid between the beacon and its target. SetTarget builds the row
 * through GenerateArrows, and LateUpdate then has UpdateArrows correct the count, poses and colour
 * each frame while a target is set. Both paths take their numbers from the same geometry methods,
 * and an arrow's index in `arrows` is also its place on the line, so arrows are added and removed
 * only at the far end. The private flags keep repeated refusals from filling the log.
 */
#include "game/tutorial/tutorial_beacon.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/components.h"

namespace game {
namespace {

constexpr const char* kNullTarget = "TutorialBeacon: Попытка установить null как цель.";
constexpr const char* kNoTemplate = "TutorialBeacon: Префаб стрелки не назначен.";
constexpr const char* kNoTarget = "TutorialBeacon: target не назначен.";
constexpr const char* kTooCloseToCreate =
    "TutorialBeacon: Эффективное расстояние меньше или равно нулю. Стрелки не будут созданы.";
constexpr const char* kTooCloseToUpdate =
    "TutorialBeacon: Эффективное расстояние меньше или равно нулю. Стрелки не будут обновляться.";
constexpr const char* kNoRenderer = "TutorialBeacon: У стрелки нет Renderer, цвет не применён.";

}  // namespace

void TutorialBeacon::SetTarget(sky::GameObject* newTarget) {
  if (!newTarget) {
    sky::Log::Error(kNullTarget);
    return;
  }
  target = newTarget;
  // Rebuilds the whole row, even when the target is the same as before.
  GenerateArrows();
}

void TutorialBeacon::ToggleArrows(bool isVisible) {
  // Remembered as well as applied, because AddArrow gives later arrows this state.
  arrowsVisible = isVisible;
  for (auto& arrow : arrows)
    if (arrow) arrow->SetActive(isVisible);
}

sky::Vec3 TutorialBeacon::AimPoint() const {
  // A clamp would let NaN through, so an offset that is not finite counts as 0. An offset of 25
  // becomes 10.
  float offset = std::isfinite(targetHeightOffset) ? std::clamp(targetHeightOffset, -10.0f, 10.0f) : 0.0f;
  return target ? target->transform().position() + sky::kUp * offset : transform().position();
}

// Negative when the beacon stands inside the first arrow's offset: 1.5 units away with an offset
// of 2 gives -0.5.
float TutorialBeacon::EffectiveDistance() const {
  return glm::length(AimPoint() - transform().position()) - initialArrowOffset;
}

int TutorialBeacon::ArrowCount() const {
  float effective = EffectiveDistance();
  // Written as !(x > 0) so that a NaN spacing is refused too.
  if (!(arrowSpacing > 0) || !std::isfinite(arrowSpacing) || !std::isfinite(effective) || effective <= 0) return 0;
  // At 9.5 units with the default offset and spacing, 7.5 / 2 = 3.75 gives 3 arrows. The limit is
  // tested while the value is still a double, since converting one too large for an int is
  // undefined.
  double n = std::floor(static_cast<double>(effective) / arrowSpacing);
  return n >= kMaxArrows ? kMaxArrows : static_cast<int>(n);
}

sky::Vec3 TutorialBeacon::ArrowPosition(int index) const {
  sky::Vec3 from = transform().position();
  sky::Vec3 towards = AimPoint() - from;
  float length = glm::length(towards);
  // A zero direction avoids dividing by a length of almost nothing.
  sky::Vec3 d = length > 1e-5f ? towards / length : sky::Vec3(0);
  return from + d * (initialArrowOffset + arrowSpacing * static_cast<float>(index)) + sky::kUp * arrowHeight;
}

sky::Quat TutorialBeacon::ArrowRotation() const {
  sky::Vec3 towards = AimPoint() - transform().position();
  sky::Vec3 d = glm::length(towards) > 1e-5f ? glm::normalize(towards) : sky::Vec3(0);
  // Multiplying on the right applies the extra rotation in the arrow's own frame, after it has
  // been turned along the line.
  return sky::LookRotation(d, sky::kUp) * sky::Euler(arrowRotation);
}

bool TutorialBeacon::LineIsSound() {
  float effective = EffectiveDistance();
  // A finite distance of zero or less still counts as sound; the callers handle being too close
  // separately, with their own warning.
  bool sound = arrowSpacing > 0 && std::isfinite(arrowSpacing) && std::isfinite(effective);
  if (sound) {
    refusalLogged_ = false;
  } else if (!refusalLogged_) {
    refusalLogged_ = true;
    sky::Log::Error(sky::Format("TutorialBeacon: arrowSpacing must be a positive number and the distance finite "
                                "(spacing {0}, distance {1}); no arrows are laid.",
                                arrowSpacing, effective));
  }
  return sound;
}

// `index` must equal the current size of `arrows`, or the arrow's slot and its place on the line
// would differ.
void TutorialBeacon::AddArrow(int index) {
  sky::GameObject& arrow = world().Instantiate(*arrowTemplate, ArrowPosition(index), ArrowRotation());
  ApplyColorToArrow(arrow);
  arrow.transform().SetParent(&transform(), true);
  arrow.SetActive(arrowsVisible);
  arrows.emplace_back(&arrow);
}

void TutorialBeacon::GenerateArrows() {
  // Done before the checks, so a refusal below leaves no old arrows standing.
  ClearArrows();
  if (!arrowTemplate) {
    sky::Log::Error(kNoTemplate);
    return;
  }
  if (!target) {
    sky::Log::Error(kNoTarget);
    return;
  }
  if (!LineIsSound()) return;
  if (EffectiveDistance() <= 0) {
    sky::Log::Warning(kTooCloseToCreate);
    // UpdateArrows reads the same flag, so it does not repeat the warning for this approach.
    tooCloseLogged_ = true;
    return;
  }
  tooCloseLogged_ = false;
  int n = ArrowCount();
  for (int i = 0; i < n; ++i) AddArrow(i);
}

void TutorialBeacon::UpdateArrows() {
  if (!LineIsSound()) {
    ClearArrows();
    return;
  }
  if (EffectiveDistance() <= 0) {
    // Once per approach: standing next to the point must not flood the log.
    if (!tooCloseLogged_) sky::Log::Warning(kTooCloseToUpdate);
    tooCloseLogged_ = true;
    ClearArrows();
    return;
  }
  tooCloseLogged_ = false;
  const std::size_t n = static_cast<std::size_t>(ArrowCount());
  if (arrowTemplate)
    while (arrows.size() < n) AddArrow(static_cast<int>(arrows.size()));
  // Trimmed from the back, so the remaining indices stay right. If the distance falls from 10 to 7
  // with the defaults, the count drops from 4 to 2 and arrows 3 and 2 go.
  while (arrows.size() > n) {
    if (sky::GameObject* last = arrows.back().get()) world().Destroy(last);
    arrows.pop_back();
  }
  const sky::Quat rotation = ArrowRotation();
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    sky::GameObject* arrow = arrows[i].get();
    if (!arrow) continue;
    arrow->transform().SetPositionAndRotation(ArrowPosition(static_cast<int>(i)), rotation);
    ApplyColorToArrow(*arrow);
  }
}

void TutorialBeacon::ClearArrows() {
  for (auto& arrow : arrows)
    if (arrow) world().Destroy(arrow.get());
  arrows.clear();
}

void TutorialBeacon::ApplyColorToArrow(sky::GameObject& arrow) {
  auto* renderer = arrow.GetComponent<sky::MeshRenderer>();
  if (!renderer) {
    if (!noRendererLogged_) sky::Log::Error(kNoRenderer);
    noRendererLogged_ = true;
    return;
  }
  // Only a change touches the material: an unchanged colour keeps the
  // renderer's cached instance data.
  if (!renderer->sharedMaterial || renderer->sharedMaterial->color() != arrowColor)
    renderer->material().SetColor(arrowColor);
}

void TutorialBeacon::LateUpdate() {
  if (target) UpdateArrows();
}

}  // namespace game
