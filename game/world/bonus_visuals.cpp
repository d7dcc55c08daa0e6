/*
 * Moves and animates bonuses: a UI icon flies to a target, rescales, fades and destroys itself,
 * while other components bounce, spin, sparkle or sway. The components share no state and can be
 * used separately. The icon runs on tweens that all carry the component as target, the bounce is a
 * coroutine that waits on a move routine, and spin and sway are advanced each frame by the elapsed
 * time.
 */
#include "game/world/bonus_visuals.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace game {

// BonusAnimationUI ------------------------------------------------------------

void BonusAnimationUI::Awake() {
  rectPlacement = GetComponent<sky::RectTransform>();
  image = GetComponent<sky::Image>();
  if (!rectPlacement)
    sky::Log::Error("BonusAnimationUI: RectTransform не найден. Шаблон должен быть UI-элементом с RectTransform.");
  if (!image) sky::Log::Error("BonusAnimationUI: Image не найден. Шаблон должен содержать компонент Image.");
  // The icon stays hidden until PlayAnimation. OnDisable destroys it only while playing_ is set,
  // so hiding it here does not remove it.
  gameObject().SetActive(false);
}

// Brightens each channel by 0.2 and caps it at 1: 0.5 becomes 0.7 and 0.9 becomes 1. Alpha is
// kept.
sky::Color BonusAnimationUI::GetPulseTargetColor(const sky::Color& c) {
  auto up = [](float v) { return std::clamp(v + 0.2f, 0.0f, 1.0f); };
  return {up(c.r), up(c.g), up(c.b), c.a};
}

// Each limit belongs to the next step: exactly 0.3 gives InQuad, and 0.9 or more gives InExpo.
sky::Ease BonusAnimationUI::GetEaseBasedOnAcceleration(float a) {
  if (a < 0.3f) return sky::Ease::Linear;
  if (a < 0.6f) return sky::Ease::InQuad;
  if (a < 0.9f) return sky::Ease::InCubic;
  return sky::Ease::InExpo;
}

void BonusAnimationUI::PlayAnimation() {
  gameObject().SetActive(true);
  playing_ = true;
  if (rectPlacement) rectPlacement->anchoredPosition = sky::Vec2(0);
  if (image) image->color = pulseColor;
  if (targetRect && rectPlacement) {
    sky::Transform* parent = transform().parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<sky::RectTransform>() : nullptr;
    sky::Vec2 local;
    // The target may sit under another parent, so its screen centre is converted into this icon's
    // parent space. If there is no parent rectangle or the conversion fails, targetPosition keeps
    // its earlier value.
    if (parentRect && sky::ScreenPointToLocalPointInRectangle(*parentRect, targetRect->ScreenRect().center(), local))
      targetPosition = local;
  }
  sky::Ease ease = GetEaseBasedOnAcceleration(accelerationFactor);
  if (rectPlacement) {
    moveTween = sky::Tween::To(*rectPlacement, &sky::RectTransform::anchoredPosition, targetPosition,
                               totalMovementTime)
                    .SetEase(ease)
                    .SetTarget(this);
    sky::Sequence::Create().Append(moveTween).SetTarget(this).OnComplete([this] { OnMovementComplete(); });
  } else {
    // Nothing to move: the flight is a wait of the same length.
    sky::Sequence::Create()
        .AppendInterval(totalMovementTime)
        .SetLink(*this)
        .SetTarget(this)
        .OnComplete([this] { OnMovementComplete(); });
  }
  if (image) {
    colorPulseTween = sky::Tween::To(*image, &sky::Image::color, GetPulseTargetColor(pulseColor),
                                     totalMovementTime * colorPulseDurationMultiplier)
                          .SetEase(sky::Ease::Linear)
                          .SetLoops(colorPulseLoops, sky::LoopType::Yoyo)
                          .SetTarget(this);
  }
  scalePulseTween = sky::Tween::Scale(transform(), pulseScale, totalMovementTime * scalePulseDurationMultiplier)
                        .SetEase(sky::Ease::Linear)
                        .SetLoops(scalePulseLoops, sky::LoopType::Yoyo)
                        .SetTarget(this);
}

void BonusAnimationUI::OnMovementComplete() {
  // Depending on their loops the pulses may still be running. They would fight the final scale and
  // write over the alpha that the fade lowers.
  colorPulseTween.Kill();
  scalePulseTween.Kill();
  finalScaleTween = sky::Tween::Scale(transform(), finalScale, finalScaleDuration)
                        .SetEase(finalScaleEase)
                        .SetTarget(this)
                        .OnComplete([this] {
                          // The fade starts only after the final scale, and the object is
                          // destroyed when it ends. Without an image there is nothing to fade, so
                          // it goes at once.
                          if (image) {
                            fadeOutTween = sky::Tween::To(
                                               *image, [this] { return image->color.a; },
                                               [this](float a) { image->color.a = a; }, 0.0f,
                                               destructionFadeOutDuration)
                                               .SetEase(destructionFadeOutEase)
                                               .SetTarget(this)
                                               .OnComplete([this] { world().Destroy(&gameObject()); });
                          } else {
                            world().Destroy(&gameObject());
                          }
                        });
}

// One call is enough because every tween and sequence in this class sets the component as its
// target; a new one has to do the same.
void BonusAnimationUI::KillTweens() { sky::Tweens::Kill(this); }

void BonusAnimationUI::OnDisable() {
  KillTweens();
  // A half-played icon could never finish: its flight and fade are gone.
  if (playing_) {
    playing_ = false;
    world().Destroy(&gameObject());
  }
}

// BonusJumping ------------------------------------------------------------------

void BonusJumping::Start() {
  // Recorded before the cycle starts, since every bounce is measured from this position and
  // returns to it.
  originalPosition = transform().position();
  jumpRoutine = StartCoroutine(JumpCycle());
}

void BonusJumping::OnDisable() {
  // The cycle and the move it is waiting on (a child routine of its own).
  StopAllCoroutines();
  jumpRoutine = {};
  // Before Start no position has been recorded, and applying originalPosition would move the
  // object to a wrong place.
  if (started()) transform().SetPosition(originalPosition);
}

sky::Routine BonusJumping::JumpCycle() {
  for (;;) {
    for (int i = 0; i < numberOfBounces; ++i) {
      float f = numberOfBounces > 0 ? std::clamp(static_cast<float>(i) / numberOfBounces, 0.0f, 1.0f) : 0.0f;
      // Bounces shrink from jumpHeightRange.y towards x without reaching it: with y 2, x 1 and
      // three bounces the heights are 2, 1.67 and 1.33.
      float h = jumpHeightRange.y + (jumpHeightRange.x - jumpHeightRange.y) * f;
      co_await CurvedMove(transform().position(), originalPosition + sky::Vec3(0, 1, 0) * h, jumpSpeed);
      co_await CurvedMove(transform().position(), originalPosition, jumpSpeed);
    }
    // With no bounces set this is the only wait in the endless loop.
    co_await sky::WaitForSeconds(pauseDuration);
  }
}

sky::Routine BonusJumping::CurvedMove(sky::Vec3 from, sky::Vec3 to, float speed) {
  // Time follows from distance, so 2 units at speed 4 take 0.5 s. A speed of zero or less gives no
  // duration and the object goes straight to the end point.
  float duration = speed > 0 ? glm::length(to - from) / speed : 0.0f;
  float elapsed = 0;
  while (elapsed < duration) {
    // Clamped so that a curve leaving the range 0 to 1 cannot carry the object past either end.
    float t = std::clamp(jumpCurve.Evaluate(elapsed / duration), 0.0f, 1.0f);
    transform().SetPosition(from + (to - from) * t);
    elapsed += sky::Time::deltaTime();
    co_await sky::NextFrame{};
  }
  // The last frame of the loop stops short of the end, so the exact position is set here and
  // errors do not build up over bounces.
  transform().SetPosition(to);
}

// BonusRotator ------------------------------------------------------------------

void BonusRotator::Update() { transform().Rotate(rotationAxis * rotationSpeed * sky::Time::deltaTime(), sky::Space::Self); }

// BonusSparkle ------------------------------------------------------------------

void BonusSparkle::Start() {
  // Stopped at the start so that the effect waits for ActivateSparkle.
  if (sparkleEffect)
    sparkleEffect->Stop();
  else
    sky::Log::Error("BonusSparkle: ParticleSystem не назначен на объекте " + gameObject().name() + ".");
}

void BonusSparkle::ActivateSparkle() {
  // The flag makes repeated calls harmless: an effect already playing is not started again.
  if (!isActivated && sparkleEffect) {
    isActivated = true;
    sparkleEffect->Play();
  }
}

void BonusSparkle::DeactivateSparkle() {
  if (isActivated && sparkleEffect) {
    isActivated = false;
    sparkleEffect->Stop();
  }
}

// BonusVerticalMover ------------------------------------------------------------

void BonusVerticalMover::Start() { startPosition = transform().localPosition(); }

void BonusVerticalMover::Update() {
  elapsedTime += sky::Time::deltaTime();
  if (elapsedTime < startDelay) return;
  sky::Vec3 p = transform().localPosition();
  // Subtracting the delay starts the sine at 0, so the motion begins at the starting height
  // without a jump. Only y is replaced, which leaves x and z to other movers.
  p.y = startPosition.y + amplitude * std::sin((elapsedTime - startDelay) * moveSpeed);
  transform().SetLocalPosition(p);
}

}  // namespace game
