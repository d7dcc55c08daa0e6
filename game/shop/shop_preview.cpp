/*
 * Moves the preview camera between framings and turns the preview model while a button is held. A
 * new framing goes through SetCameraSettings, which stops the transition in progress and starts
 * TransitionCamera; that routine writes every step of the blend through Place. On the rotator, the
 * pointer callbacks set two flags and Update reads them each frame, so the turn depends on how
 * long a button is held.
 */
#include "game/shop/shop_preview.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

// ShopCameraInventoryController ---------------------------------------------------

void ShopCameraInventoryController::Awake() {
  placement = gameObject().GetComponent<sky::RectTransform>();
  uiCamera = gameObject().GetComponent<sky::Camera>();
  if (!uiCamera) sky::Log::Error("ShopCameraInventoryController: Camera component not found on the preview camera.");
  if (!placement)
    sky::Log::Error("ShopCameraInventoryController: RectTransform component not found on the preview camera.");
  if (uiCamera) uiCamera->orthographic = true;
}

void ShopCameraInventoryController::Start() { ResetCameraSettings(); }

void ShopCameraInventoryController::ResetCameraSettings() { SetCameraSettings(defaultPosY, defaultPosZ, defaultSize); }

void ShopCameraInventoryController::SetCameraSettings(float targetPosY, float targetPosZ, float targetSize) {
  // The current x is also the target x, so a request changes height, depth and size but never
  // moves the camera sideways.
  float x = placement ? placement->anchoredPosition.x : 0;
  // Two running transitions would both write the placement each frame, so the old one stops first.
  // The new one starts from wherever the camera is by then, so a change halfway through does not
  // jump.
  if (transition) StopCoroutine(transition);
  transition = {};
  transition = StartCoroutine(TransitionCamera({x, targetPosY}, targetPosZ, targetSize));
}

// Without a RectTransform the local x and y stay as they are and depth alone is written.
void ShopCameraInventoryController::Place(sky::Vec2 anchored, float z, float size) {
  if (placement) placement->anchoredPosition = anchored;
  sky::Transform& t = transform();
  sky::Vec3 local = t.localPosition();
  t.SetLocalPosition({placement ? anchored.x : local.x, placement ? anchored.y : local.y, z});
  if (uiCamera) uiCamera->orthographicSize = size;
}

sky::Routine ShopCameraInventoryController::TransitionCamera(sky::Vec2 targetAnchoredPosition, float targetPosZ,
                                                             float targetSize) {
  const sky::Vec2 startPos = placement ? placement->anchoredPosition : sky::Vec2(0);
  const float startZ = transform().localPosition().z;
  const float startSize = uiCamera ? uiCamera->orthographicSize : targetSize;
  float elapsed = 0;
  // A duration of zero or less skips the loop, so nothing is divided by it and the camera lands at
  // once. Halfway, at 0.25 of 0.5 seconds, a change of size from 5 to 3 stands at 4.
  while (elapsed < transitionDuration) {
    float t = std::clamp(elapsed / transitionDuration, 0.0f, 1.0f);
    Place(startPos + (targetAnchoredPosition - startPos) * t, startZ + (targetPosZ - startZ) * t,
          startSize + (targetSize - startSize) * t);
    elapsed += sky::Time::deltaTime();
    co_await sky::NextFrame();
  }
  // The last blend in the loop has t below 1, so this write is what reaches the exact target.
  Place(targetAnchoredPosition, targetPosZ, targetSize);
  transition = {};
}

// ModelButtonRotator ------------------------------------------------------------------

void ModelButtonRotator::AddEventTrigger(sky::Button& button, std::function<void()> onPointerDown,
                                         std::function<void()> onPointerUp) {
  auto* relay = button.gameObject().GetComponent<sky::PointerEventRelay>();
  if (!relay) relay = &button.gameObject().AddComponent<sky::PointerEventRelay>();
  relay->onPointerDown.Add([fn = std::move(onPointerDown)](const sky::PointerEventData&) { fn(); }, this);
  relay->onPointerUp.Add([fn = std::move(onPointerUp)](const sky::PointerEventData&) { fn(); }, this);
}

void ModelButtonRotator::Start() {
  // Both buttons are needed: with one missing, neither is wired.
  if (!rotateLeftButton || !rotateRightButton) {
    sky::Log::Error("ModelButtonRotator: RotateLeftButton и/или RotateRightButton не назначены в инспекторе.");
    return;
  }
  AddEventTrigger(*rotateLeftButton, [this] { OnRotateLeftButtonDown(); }, [this] { OnRotateLeftButtonUp(); });
  AddEventTrigger(*rotateRightButton, [this] { OnRotateRightButtonDown(); }, [this] { OnRotateRightButtonUp(); });
}

void ModelButtonRotator::Update() {
  // At 90 degrees per second a frame of 1/60 second turns the model by 1.5 degrees.
  float step = rotationSpeed * sky::Time::deltaTime();
  if (isRotatingLeft) transform().Rotate(-rotationAxis * step, sky::Space::World);
  if (isRotatingRight) transform().Rotate(rotationAxis * step, sky::Space::World);
}

}  // namespace game
