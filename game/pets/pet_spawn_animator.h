#pragma once
// The reveal of a new pet on the egg shop's screen: the pet's picture grows
// from startScale to endScale while spinning, the light beam behind it turns
// and then flashes, stars fly outward from the centre over and over, and the
// pet's name, multiplier ("+0.<m>") and rarity badge are shown.
//
// Timing, with the defaults, on real time (a paused game does not stop it):
//   0 s      grow (out-back) + spin +360 degrees + beam -360 degrees, over 2 s
//   2 s      beam flash to flashBeamColor and back, 0.2 s each way
//   2.4 s    hold 2 s
//   4.4 s    the panel clears
//   6.4 s    onComplete (petCardDisplayDuration after the clearing)
// Star i is launched i x 0.1 s (real time) after the start; each flight runs
// on game time, 500 units at 100..200 units per second (2.5..5 s), in a new
// random direction every time (0..360 degrees, counter-clockwise).
//
// onComplete is called exactly once per PlayAnimation that had a picture. A
// PlayAnimation during a running reveal first finishes the running one (its
// completion still comes).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ease.h"
#include "engine/core/math.h"
#include "engine/core/tween.h"
#include "engine/ui/components.h"

namespace game {

class PetSpawnAnimator : public sky::Component {
 public:
  sky::Ref<sky::Image> petImage;
  sky::Ref<sky::Image> animationBackgroundImage;
  sky::Ref<sky::Image> beamImage1;
  std::vector<sky::Ref<sky::Image>> starImages;
  sky::Vec3 startScale{0.1f, 0.1f, 0.1f};
  sky::Vec3 endScale{1, 1, 1};
  float petRotationSpeed = 180;   // degrees per second
  float scaleDuration = 2;        // seconds
  float animationDelay = 2;       // seconds
  sky::Ease scaleEase = sky::Ease::OutBack;
  sky::Ease rotationEase = sky::Ease::Linear;
  sky::Color flashBeamColor = sky::Color::White();
  float flashDuration = 0.2f;     // seconds
  sky::Ease flashEase = sky::Ease::OutFlash;
  float minStarSpeed = 100;       // panel units per second
  float maxStarSpeed = 200;
  float starMovementDistance = 500;
  float maxStarAngle = 360;       // degrees
  float starLaunchDelay = 0.1f;   // seconds
  sky::Vec2 starStartOffset{0, 0};
  float petCardDisplayDuration = 2;  // seconds
  sky::Ref<sky::Label> petNameText;
  sky::Ref<sky::Label> petMultiplierText;
  sky::Ref<sky::Label> petRarityText;
  sky::Ref<sky::Image> petRarityImage;
  float beamRotationSpeed = 180;  // degrees per second
  bool beamClockwiseRotation = true;
  std::vector<sky::Tween> starSequences;

  // petSprite: the picture's render texture (none or released: refused, nothing is shown).
  void PlayAnimation(const sky::TextureRef& petSprite, const std::string& petName, float petMultiplier, const std::string& petRarity,
                     const sky::Color& rarityColor, std::function<void()> onComplete);
  void StartStarAnimations();
  void AnimateStar(sky::Image& star, int index);
  void LoopStarAnimation(sky::Image& star, int index);
  void StopStarAnimations();
  void SetUIElementsActive(bool active);
  void UpdateUIElements(const std::string& petName, float petMultiplier, const std::string& petRarity,
                        const sky::Color& rarityColor);
  void CleanupAnimation();

  // From PlayAnimation until the panel clears.
  bool playing() const { return sequence_.active(); }
  // From PlayAnimation until onComplete has been called.
  bool busy() const { return pending_ > 0; }

  void Start() override;

 private:
  bool ready_ = false;
  sky::Sequence sequence_;
  int pending_ = 0;
};

}  // namespace game
