#pragma once
// The outfit shop's preview: the camera that frames the preview model and
// the two hold-to-rotate buttons that turn it.
//
// ShopCameraInventoryController sits on the preview camera's object, which
// also carries a RectTransform: its anchored position is the camera's local
// x and y (the object is not under a canvas, so the controller writes both),
// and the camera is orthographic. Every placement change is a transition of
// `transitionDuration` seconds of game time, linear, that replaces the one in
// progress; before the first frame it moves to the resting placement.
//
// ModelButtonRotator sits on the preview model: while the left button is
// held it turns the model by −rotationAxis × rotationSpeed × Δt degrees per
// frame (about world axes), the right one by +; both held cancel out.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace game {

class ShopCameraInventoryController : public sky::Component {
 public:
  float defaultPosY = 1.15f;   // resting anchored y
  float defaultPosZ = 199.2f;  // resting local depth
  float defaultSize = 5;       // resting orthographic size (half the view height)
  float transitionDuration = 0.5f;  // seconds
  sky::RoutineHandle transition;
  sky::Ref<sky::RectTransform> placement;  // found on creation
  sky::Ref<sky::Camera> uiCamera;          // found on creation

  void ResetCameraSettings();
  void SetCameraSettings(float targetPosY, float targetPosZ, float targetSize);
  sky::Routine TransitionCamera(sky::Vec2 targetAnchoredPosition, float targetPosZ, float targetSize);

  void Awake() override;
  void Start() override;

 private:
  void Place(sky::Vec2 anchored, float z, float size);
};

class ModelButtonRotator : public sky::Component {
 public:
  sky::Vec3 rotationAxis{0, 1, 0};
  float rotationSpeed = 90;  // degrees per second
  sky::Ref<sky::Button> rotateLeftButton;
  sky::Ref<sky::Button> rotateRightButton;
  bool isRotatingLeft = false;
  bool isRotatingRight = false;

  void OnRotateLeftButtonDown() { isRotatingLeft = true; }
  void OnRotateLeftButtonUp() { isRotatingLeft = false; }
  void OnRotateRightButtonDown() { isRotatingRight = true; }
  void OnRotateRightButtonUp() { isRotatingRight = false; }
  // Adds a pointer-down and a pointer-up entry to the button's pointer-event
  // relay (adding a relay when it has none).
  void AddEventTrigger(sky::Button& button, std::function<void()> onPointerDown, std::function<void()> onPointerUp);

  void Start() override;
  void Update() override;
};

}  // namespace game
