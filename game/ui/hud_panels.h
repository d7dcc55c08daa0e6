#pragma once
// Two pop-up panels that show a value while it changes and hide themselves
// once it has been steady for closeDelay seconds:
//   AltimeterController      the character's height, "{0}m" rounded up
//   LeftJumpCountController  the jumps left, "{0}"
// Both poll GameManager every frame. The last shown value moves only when a
// change reaches the threshold, so slow drifts add up. While the altimeter is
// shown its text follows the height on every frame, so it settles on the
// height the character rests at (the label above the character agrees with
// it). Put them on an object
// that stays active (not on the panel they hide).
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"

namespace game {

class AltimeterController : public sky::Component {
 public:
  sky::Ref<sky::GameObject> altimeterCanvas;
  sky::Ref<sky::Label> altimeterText;
  float closeDelay = 2;
  float heightChangeThreshold = 0.1f;
  float previousHeight = 0;
  sky::RoutineHandle hideRoutine;

  // Game metres in; writes the text without showing the panel.
  void UpdateCurrentHeight(float currentHeight);

  void Start() override;
  void Update() override;

 private:
  void Write(float worldHeight);
  sky::Routine HideAfterDelay();
};

class LeftJumpCountController : public sky::Component {
 public:
  sky::Ref<sky::GameObject> leftJumpCountCanvas;
  sky::Ref<sky::Label> jumpsLeftText;
  float closeDelay = 2;
  int jumpChangeThreshold = 1;
  int previousJumpsLeft = 0;
  sky::RoutineHandle hideRoutine;

  void UpdateJumpsLeft(int jumpsLeft);

  void Start() override;
  void Update() override;

 private:
  sky::Routine HideAfterDelay();
};

}  // namespace game
