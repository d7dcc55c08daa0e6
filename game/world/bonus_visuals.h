#pragma once
// The look of pickups and rewards.
//
// BonusAnimationUI: the HUD icon of a pickup. Created hidden under the HUD
// canvas; PlayAnimation flies it from the canvas centre to `targetPosition`
// (a HUD counter) while its colour and size pulse, then it swells, fades and
// destroys itself (2 + 0.3 + 0.5 s with the defaults). An icon whose canvas
// is hidden mid-flight (the settings panel opened) is destroyed at once
// rather than left frozen on the HUD.
//
// BonusJumping (bounces of falling height, then a rest), BonusRotator (spins)
// and BonusVerticalMover (bobs) animate pickups in the world by themselves.
// BonusSparkle switches a particle effect on and off (the portal).
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ease.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "game/core/links.h"

namespace game {

class BonusAnimationUI : public sky::Component {
 public:
  float totalMovementTime = 2;
  float accelerationFactor = 0.5f;
  sky::Vec2 targetPosition{0};
  // When set, the flight ends on this HUD element wherever the layout put it:
  // targetPosition is taken from its centre when the animation starts.
  sky::Ref<sky::RectTransform> targetRect;
  sky::Color pulseColor = sky::Color::White();
  float colorPulseDurationMultiplier = 0.25f;
  int colorPulseLoops = -1;
  sky::Vec3 pulseScale{1.2f};
  float scalePulseDurationMultiplier = 0.25f;
  int scalePulseLoops = -1;
  sky::Vec3 finalScale{1.5f};
  float finalScaleDuration = 0.3f;
  sky::Ease finalScaleEase = sky::Ease::OutBack;
  float destructionFadeOutDuration = 0.5f;
  sky::Ease destructionFadeOutEase = sky::Ease::Linear;
  sky::Ref<sky::RectTransform> rectPlacement;
  sky::Ref<sky::Image> image;
  sky::Tween moveTween, colorPulseTween, scalePulseTween, finalScaleTween, fadeOutTween;

  void PlayAnimation();
  static sky::Color GetPulseTargetColor(const sky::Color& baseColor);
  static sky::Ease GetEaseBasedOnAcceleration(float accelerationFactor);
  void OnMovementComplete();
  // True from PlayAnimation until the icon is gone.
  bool playing() const { return playing_; }

  void Awake() override;
  void OnDisable() override;

 private:
  void KillTweens();
  bool playing_ = false;
};

class BonusJumping : public sky::Component {
 public:
  sky::Vec2 jumpHeightRange{0.5f, 1.5f};
  float jumpSpeed = 2;
  int numberOfBounces = 3;
  float pauseDuration = 1;
  sky::Curve jumpCurve = sky::Curve::EaseInOut(0, 0, 1, 1);
  sky::Vec3 originalPosition{0};
  sky::RoutineHandle jumpRoutine;

  void Start() override;
  void OnDisable() override;

 private:
  sky::Routine JumpCycle();
  sky::Routine CurvedMove(sky::Vec3 from, sky::Vec3 to, float speed);
};

class BonusRotator : public sky::Component {
 public:
  sky::Vec3 rotationAxis{0, 1, 0};
  float rotationSpeed = 90;
  void Update() override;
};

class BonusSparkle : public BonusSparkleBase {
 public:
  sky::Ref<sky::ParticleSystem> sparkleEffect;
  bool isActivated = false;

  void ActivateSparkle();
  void DeactivateSparkle() override;
  void Start() override;
};

class BonusVerticalMover : public sky::Component {
 public:
  float amplitude = 1;
  float moveSpeed = 1;
  float startDelay = 0;
  sky::Vec3 startPosition{0};
  float elapsedTime = 0;

  void Start() override;
  void Update() override;
};

}  // namespace game
