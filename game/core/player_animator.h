#pragma once
// Turns the character's movement state into its animation parameters, and
// keeps a standing character lively by blending to another idle variation at
// random intervals.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/core/character_animator.h"

namespace game {

class PlayerAnimator : public sky::Component {
 public:
  sky::Ref<CharacterAnimator> animator;
  bool isIdle = true;
  bool isGrounded = true;
  bool isRunning = false;
  bool isInAir = false;
  bool isInAirMove = false;
  float minIdleSwitchTime = 2;
  float maxIdleSwitchTime = 5;
  std::vector<std::string> idleAnimations{"Idle1", "Idle2", "Idle3", "Idle4", "Idle5"};
  float idleVariation = 0;
  bool isSwitchingIdle = false;
  float idleTransitionDuration = 0.5f;
  float targetIdleVariation = 0;
  sky::RoutineHandle blendRoutine;

  void SetIdle(bool value);
  void SetGrounded(bool value) { isGrounded = value; }
  void SetRunning(bool value) { isRunning = value; }
  void SetInAir(bool value) { isInAir = value; }
  void SetInAirMove(bool value) { isInAirMove = value; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ScheduleNextIdleSwitch();
  void StopIdleSwitching();
  void SwitchIdle();
  sky::Routine BlendIdle(float duration);
};

}  // namespace game
