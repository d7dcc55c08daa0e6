/*
 * Feeds the movement flags to the animator and, while the character is idle, runs a timer that
 * picks a new idle variation. A switch starts a coroutine that slides idleVariation to its target,
 * and Update passes the changing value on. isSwitchingIdle keeps Update from starting a second
 * timer beside the one from Start or SetIdle.
 */
#include "game/core/player_animator.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/core/random_streams.h"
#include "engine/core/time.h"

namespace game {
namespace {
constexpr const char* kSwitchCall = "SwitchIdle";
}

void PlayerAnimator::Awake() {
  animator = GetComponent<CharacterAnimator>();
  if (!animator) sky::Log::Error("PlayerAnimator: Компонент Animator не найден на объекте " + name() + ".");
}

void PlayerAnimator::Start() {
  if (isIdle && !idleAnimations.empty()) {
    isSwitchingIdle = true;
    ScheduleNextIdleSwitch();
  }
}

void PlayerAnimator::Update() {
  if (CharacterAnimator* a = animator.get()) {
    a->SetBool("isIdle", isIdle);
    a->SetBool("isGrounded", isGrounded);
    a->SetBool("isRunning", isRunning);
    a->SetBool("isInAir", isInAir);
    a->SetBool("isInAirMove", isInAirMove);
    a->SetFloat("IdleVariation", idleVariation);
  }
  if (isIdle) {
    if (!isSwitchingIdle && !idleAnimations.empty()) {
      isSwitchingIdle = true;
      ScheduleNextIdleSwitch();
    }
  } else if (isSwitchingIdle) {
    StopIdleSwitching();
  }
}

void PlayerAnimator::SetIdle(bool value) {
  // PlayerController repeats this call while standing, so an unchanged value must not restart the
  // timer.
  if (isIdle == value) return;
  isIdle = value;
  if (!value) {
    StopIdleSwitching();
  } else {
    isSwitchingIdle = true;
    ScheduleNextIdleSwitch();
  }
}

void PlayerAnimator::ScheduleNextIdleSwitch() {
  float delay = RandomFor(world(), kAnimationStream).Real(minIdleSwitchTime, maxIdleSwitchTime);
  Invoke(kSwitchCall, delay, [this] { SwitchIdle(); });
}

void PlayerAnimator::StopIdleSwitching() {
  isSwitchingIdle = false;
  CancelInvoke(kSwitchCall);
}

void PlayerAnimator::SwitchIdle() {
  if (!animator || idleAnimations.empty()) return;
  int n = static_cast<int>(idleAnimations.size());
  // Redraws while the index equals the rounded current variation: at 2.0, a draw of 2 is rejected.
  // The n > 1 test stops a single entry from looping forever.
  int a = RandomFor(world(), kAnimationStream).Int(0, n - 1);
  while (n > 1 && a == static_cast<int>(std::nearbyint(idleVariation))) a = RandomFor(world(), kAnimationStream).Int(0, n - 1);
  targetIdleVariation = static_cast<float>(a);
  // Two running blends would both write idleVariation.
  if (blendRoutine) StopCoroutine(blendRoutine);
  blendRoutine = StartCoroutine(BlendIdle(idleTransitionDuration));
  ScheduleNextIdleSwitch();
}

sky::Routine PlayerAnimator::BlendIdle(float duration) {
  // Starting from the current value lets an interrupted blend continue without a jump. From 0 to 3
  // over 0.5 s, it gives 1.5 at 0.25 s.
  float start = idleVariation;
  float elapsed = 0;
  while (elapsed < duration) {
    idleVariation = start + (targetIdleVariation - start) * std::min(1.0f, elapsed / duration);
    co_await sky::NextFrame();
    elapsed += sky::Time::deltaTime();
  }
  idleVariation = targetIdleVariation;
}

}  // namespace game
