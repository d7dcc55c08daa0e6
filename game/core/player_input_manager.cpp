/*
 * Turns touch, mouse and keyboard input into calls on the camera and player controllers.
 * TouchField measures how far its finger moved since the last frame, and PlayerInputManager adds
 * that to its own yaw and pitch before handing both to the camera. Awake sets up the phone
 * controls; after that Update takes either the phone or the desktop path while controlsEnabled is
 * set. On the phone path, jumps and zoom arrive through callbacks instead of the per-frame step.
 */
#include "game/core/player_input_manager.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/core/camera_controller.h"
#include "game/core/input_bindings.h"
#include "game/core/player_controller.h"

namespace game {
namespace {
bool NearlyZero(float v) { return std::fabs(v) < 1e-6f; }
void SetShown(sky::Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}
}  // namespace

// TouchField ------------------------------------------------------------------

void TouchField::OnPointerDown(const sky::PointerEventData& e) {
  Pressed = true;
  PointerId = e.pointerId;
  // The drag is measured from the press point, so touching down does not swing the view by the
  // distance from an earlier touch.
  PointerOld = e.position;
}

void TouchField::OnPointerUp(const sky::PointerEventData&) { Pressed = false; }

void TouchField::OnDisable() {
  // Hiding the field in mid-drag must not leave a press or a stale movement behind for when it is
  // shown again.
  Pressed = false;
  TouchDist = sky::Vec2(0);
}

void TouchField::Update() {
  if (!Pressed) {
    TouchDist = sky::Vec2(0);
    return;
  }
  // The pressing finger is found by its id: with two thumbs down, lifting the
  // other one reorders the touch list but must not move the look.
  sky::Vec2 position = sky::Input::mousePosition();
  // If no touch has the stored id, the mouse position read above is used.
  for (int i = 0, n = sky::Input::touchCount(); i < n; ++i) {
    sky::Touch t = sky::Input::GetTouch(i);
    if (t.fingerId == PointerId) {
      position = t.position;
      break;
    }
  }
  // This is movement per frame, not since the press: going from (100, 200) to (112, 195) gives
  // (12, -5).
  TouchDist = position - PointerOld;
  PointerOld = position;
}

// PlayerInputManager ------------------------------------------------------------

void PlayerInputManager::Awake() {
  if (ClaimInstance(*this)) {
    Link<IPlayerControls>::Bind(this, *this);
    // A sensitivity of zero counts as unset and gets its default.
    if (NearlyZero(pcSensitivityX)) pcSensitivityX = DEFAULT_PC_SENSITIVITY_X;
    if (NearlyZero(pcSensitivityY)) pcSensitivityY = DEFAULT_PC_SENSITIVITY_Y;
    if (NearlyZero(mobileSensitivityX)) mobileSensitivityX = DEFAULT_MOBILE_SENSITIVITY_X;
    if (NearlyZero(mobileSensitivityY)) mobileSensitivityY = DEFAULT_MOBILE_SENSITIVITY_Y;
  }
  isMobilePlatform = sky::Input::isPhone();

  SetShown(jumpButton.get(), isMobilePlatform);
  if (isMobilePlatform && jumpButton) {
    // The jump fires on the press, not on the release a click waits for.
    auto* relay = jumpButton->GetComponent<sky::PointerEventRelay>();
    if (!relay) relay = &jumpButton->gameObject().AddComponent<sky::PointerEventRelay>();
    relay->onPointerDown.Add(
        [this](const sky::PointerEventData& e) {
          if (e.button == sky::PointerButton::Left) OnJumpButtonPressed();
        },
        this);
  }
  SetShown(leftJoystick.get(), isMobilePlatform);
  SetShown(touchField.get(), isMobilePlatform);
  SetShown(zoomSlider.get(), isMobilePlatform);
  if (isMobilePlatform && zoomSlider) {
    CameraController* cam = CameraController::Instance();
    if (!cam) {
      sky::Log::Error("PlayerInputManager: CameraController.Instance не найден, ползунок масштаба не настроен.");
    } else {
      zoomSlider->minValue = cam->minDistance;
      zoomSlider->maxValue = cam->maxDistance;
      float neutral = NeutralSliderValue();
      // The value is set silently and the handler added afterwards, so setting up the slider does
      // not zoom the camera.
      zoomSlider->SetValueWithoutNotify(neutral);
      lastSliderValue = neutral;
      zoomSlider->onValueChanged.Add([this](float v) { OnZoomSliderChanged(v); }, this);
    }
  }
}

void PlayerInputManager::OnDestroy(bool) { ReleaseInstance(*this); }

// Gives the slider position that matches the camera's initial distance. When inverted it is
// mirrored within the range: with limits 2 and 10 and an initial distance of 4, the result is 10 +
// 2 - 4 = 8.
float PlayerInputManager::NeutralSliderValue() const {
  CameraController* cam = CameraController::Instance();
  if (!cam) return lastSliderValue;
  return invertZoom ? cam->maxDistance + cam->minDistance - cam->initialDistance : cam->initialDistance;
}

sky::Vec2 PlayerInputManager::GetMovementInput() const {
  if (phonePath()) {
    if (!leftJoystick) return sky::Vec2(0);
    // Both axes share one factor, so a positive sensitivity keeps the stick's direction.
    return sky::Vec2(leftJoystick->Horizontal() * leftJoystickSensitivity,
                     leftJoystick->Vertical() * leftJoystickSensitivity);
  }
  return sky::Vec2(sky::Input::GetAxis(kHorizontalAxis), sky::Input::GetAxis(kVerticalAxis));
}

void PlayerInputManager::SetPhoneControlsVisible(bool visible) {
  SetShown(leftJoystick.get(), visible);
  SetShown(jumpButton.get(), visible);
  SetShown(touchField.get(), visible);
  SetShown(zoomSlider.get(), visible);
}

void PlayerInputManager::DisablePlayerControls() {
  controlsEnabled = false;
  // On desktop the touch controls were hidden in Awake, so only the flag changes.
  if (isMobilePlatform) SetPhoneControlsVisible(false);
}

void PlayerInputManager::EnablePlayerControls() {
  controlsEnabled = true;
  if (isMobilePlatform) SetPhoneControlsVisible(true);
}

void PlayerInputManager::ResetJoystickAndCamera() {
  // An empty release event stands in for the finger being lifted.
  if (leftJoystick) leftJoystick->OnPointerUp(sky::PointerEventData{});
  CameraController* cam = CameraController::Instance();
  if (cameraPosition && cam) cam->SetInitialOffset(*cameraPosition);
  if (zoomSlider && cam) {
    zoomSlider->SetValue(NeutralSliderValue());
    // Reading the value back makes the next drag count from where the slider really stands.
    lastSliderValue = zoomSlider->value();
  }
}

void PlayerInputManager::Update() {
  if (!controlsEnabled) return;
  if (phonePath())
    PhoneStep();
  else
    DesktopStep();
}

void PlayerInputManager::DesktopStep() {
  CameraController* cam = CameraController::Instance();
  // (A tilted right stick counts as holding the right button.)
  if (sky::Input::GetMouseButton(1) && cam) {
    cameraYaw = CameraController::WrapYaw(cameraYaw + sky::Input::GetAxis("Mouse X") * pcSensitivityX);
    cameraPitch -= sky::Input::GetAxis("Mouse Y") * pcSensitivityY;
    // The clamped pitch is stored, so pushing past a limit builds up no excess and moving back
    // responds at once. std::clamp needs minPitch to be no greater than maxPitch.
    cameraPitch = std::clamp(cameraPitch, cam->minPitch, cam->maxPitch);
    cam->SetRotation(cameraYaw, cameraPitch);
  }
  float scroll = sky::Input::GetAxis("Mouse ScrollWheel");
  if (std::fabs(scroll) > 0.01f && cam) cam->SetZoom((invertZoom ? -scroll : scroll) * zoomSpeed);
  PlayerController* player = PlayerController::Instance();
  // Move is called even with zero input because it also does the ground check and gravity. It
  // comes before Jump so that a landing in this frame has already reset jumpCount when the jump is
  // tested.
  if (player) player->Move(GetMovementInput());
  if (player && sky::Input::GetButtonDown(kJumpButton)) player->Jump();
}

void PlayerInputManager::PhoneStep() {
  CameraController* cam = CameraController::Instance();
  if (touchField && touchField->Pressed && touchField->TouchDist != sky::Vec2(0) && cam) {
    // TouchDist is already a distance per frame, so it is not multiplied by delta time.
    cameraYaw = CameraController::WrapYaw(cameraYaw + touchField->TouchDist.x * mobileSensitivityX);
    cameraPitch -= touchField->TouchDist.y * mobileSensitivityY;
    cameraPitch = std::clamp(cameraPitch, cam->minPitch, cam->maxPitch);
    cam->SetRotation(cameraYaw, cameraPitch);
  }
  if (PlayerController* player = PlayerController::Instance()) player->Move(GetMovementInput());
}

void PlayerInputManager::OnJumpButtonPressed() {
  if (PlayerController* player = PlayerController::Instance()) player->Jump();
}

void PlayerInputManager::OnZoomSliderChanged(float value) {
  // SetZoom is given a change, while the slider reports a position: going from 5 to 6.5 sends 1.5,
  // or -1.5 when inverted.
  float diff = value - lastSliderValue;
  if (CameraController* cam = CameraController::Instance()) cam->SetZoom(invertZoom ? -diff : diff);
  // Stored even without a camera, so that movement is not added to a later change.
  lastSliderValue = value;
}

}  // namespace game
