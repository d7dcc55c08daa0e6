#pragma once
// Player input: the phone scheme (on-screen joystick, jump button, touch-drag
// look, zoom slider) or the desktop scheme (keyboard axes, jump key,
// right-mouse look, scroll wheel), the look sensitivities, and the switch
// that overlays use to take the controls away and give them back.
#include "game/core/links.h"
#include "engine/core/component.h"
#include "engine/core/singleton.h"
#include "engine/core/transform.h"
#include "game/core/engine_api.h"

namespace game {

// The touch-drag look area of the on-screen controls.
class TouchField : public sky::Component {
 public:
  sky::Vec2 TouchDist{0};
  sky::Vec2 PointerOld{0};
  int PointerId = 0;
  bool Pressed = false;

  void OnPointerDown(const sky::PointerEventData& e) override;
  void OnPointerUp(const sky::PointerEventData& e) override;
  // Hidden, it lets go of its press: the finger's lift cannot reach it then.
  void OnDisable() override;
  void Update() override;
};

class PlayerInputManager : public sky::Component, public sky::Singleton<PlayerInputManager>, public IPlayerControls {
 public:
  sky::Ref<sky::Joystick> leftJoystick;
  sky::Ref<sky::Button> jumpButton;
  sky::Ref<sky::Slider> zoomSlider;
  sky::Ref<TouchField> touchField;
  static constexpr float DEFAULT_PC_SENSITIVITY_X = 20;
  static constexpr float DEFAULT_PC_SENSITIVITY_Y = 10;
  static constexpr float DEFAULT_MOBILE_SENSITIVITY_X = 0.16f;
  static constexpr float DEFAULT_MOBILE_SENSITIVITY_Y = 0.5f;
  static constexpr float MIN_SENSITIVITY_MULTIPLIER = 0.5f;
  static constexpr float DEFAULT_SENSITIVITY_MULTIPLIER = 1.0f;
  static constexpr float MAX_SENSITIVITY_MULTIPLIER = 1.5f;
  bool simulateMobileInEditor = false;
  float pcSensitivityX = 0;
  float pcSensitivityY = 0;
  float leftJoystickSensitivity = 1;
  float mobileSensitivityX = 0;
  float mobileSensitivityY = 0;
  float zoomSpeed = 10;
  bool invertZoom = false;
  float cameraYaw = 0;
  float cameraPitch = 20;
  bool isMobilePlatform = false;
  bool controlsEnabled = true;
  bool ControlsEnabled() const override { return controlsEnabled; }
  float lastSliderValue = 0;
  sky::Ref<sky::Transform> cameraPosition;

  sky::Vec2 GetMovementInput() const;
  void DisablePlayerControls() override;
  void EnablePlayerControls() override;
  void ResetJoystickAndCamera() override;
  bool IsMobilePlatform() const { return isMobilePlatform; }
  // The zoom slider's value that leaves the camera at its starting distance.
  float NeutralSliderValue() const;

  void Awake() override;
  void Update() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void OnJumpButtonPressed();
  void OnZoomSliderChanged(float value);
  void SetPhoneControlsVisible(bool visible);
  void DesktopStep();
  void PhoneStep();
  bool phonePath() const { return isMobilePlatform || simulateMobileInEditor; }
};

}  // namespace game
