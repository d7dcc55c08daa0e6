#pragma once
// Labels in the world and on screen:
// - HighlightTextBillboard turns its object, after every other frame step,
//   to show the same face as the camera's view plane (roof signs read from
//   anywhere).
// - HighlightTextController is a three-line world label: a name, an earning
//   rate ("(+13 в сек)") and a price ("$1500"), each at its own relative size.
// - BundleVersionDisplay writes "v." and the game's version into its label.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sky {
class Camera;
class Label;
}  // namespace sky

namespace game {

class HighlightTextBillboard : public sky::Component {
 public:
  sky::Ref<sky::Camera> mainCamera;
  void Start() override;
  void LateUpdate() override;
};

class HighlightTextController : public sky::Component {
 public:
  sky::Ref<sky::Label> staminaTextDisplay;
  sky::Ref<sky::Label> staminaEarningTextDisplay;
  sky::Ref<sky::Label> priceTextDisplay;
  // Texts the scene gives (names of things for sale), in rich text with size tags.
  void SetText(const std::string& elementName, float elementEarningsRate, float elementPrice);
};

class BundleVersionDisplay : public sky::Component {
 public:
  sky::Ref<sky::Label> versionText;
  void Start() override;
};

}  // namespace game
