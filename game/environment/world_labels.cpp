/*
 * Keeps a world sign turned with the camera and fills text labels. The sign follows in LateUpdate,
 * the three-line label changes when SetText is called, and the version label is written once in
 * Start. A label reference that is not set is skipped.
 */
#include "game/environment/world_labels.h"

#include "engine/core/format.h"
#include "engine/core/transform.h"
#include "engine/core/version.h"
#include "engine/render/components.h"
#include "engine/ui/ui.h"

namespace game {

void HighlightTextBillboard::Start() { mainCamera = sky::Camera::main(); }

void HighlightTextBillboard::LateUpdate() {
  // Looked up again while the reference is empty, so a camera that appears later is still picked
  // up.
  if (!mainCamera) mainCamera = sky::Camera::main();
  sky::Camera* cam = mainCamera.get();
  if (!cam) return;
  const sky::Transform& c = cam->transform();
  // Aims at a point along the camera's forward direction from the sign itself, not at the camera,
  // so signs stay parallel to the view plane.
  transform().LookAt(transform().position() + c.forward(), c.up());
}

void HighlightTextController::SetText(const std::string& elementName, float elementEarningsRate, float elementPrice) {
  if (staminaTextDisplay) staminaTextDisplay->SetText("<size=0.25>" + elementName + "</size>");
  if (staminaEarningTextDisplay)
    staminaEarningTextDisplay->SetText(sky::Format("<size=0.1>(+{0:F0} в сек)</size>", elementEarningsRate));
  if (priceTextDisplay) priceTextDisplay->SetText(sky::Format("<size=0.2>${0:F0}</size>", elementPrice));
}

void BundleVersionDisplay::Start() {
  if (versionText) versionText->SetText("v." + std::string(sky::VersionText()));
}

}  // namespace game
