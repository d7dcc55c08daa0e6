/*
 * Plays the reveal as one tween sequence for the picture and the beam, with separate self-renewing
 * tweens for the stars. PlayAnimation resets the panel, launches the stars, builds the sequence
 * and fills in the captions; the sequence's completion clears the panel and, after a further hold,
 * calls the caller back. sequence_ covers the visible part, while pending_ counts reveals whose
 * callback is still due, so the two can differ. starSequences runs parallel to starImages and
 * holds whatever tween currently drives a star, which is how StopStarAnimations can end it.
 */
#include "game/pets/pet_spawn_animator.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/random_streams.h"
#include "engine/core/transform.h"
#include "game/pets/pet_controller.h"

namespace game {
namespace {

// White with no alpha: a star can be active yet unseen until its launch turns it opaque.
const sky::Color kClearWhite{1, 1, 1, 0};

sky::RectTransform* Rect(sky::Image& img) { return img.GetComponent<sky::RectTransform>(); }

void Show(const sky::Ref<sky::Image>& img, bool on) {
  if (img) img->gameObject().SetActive(on);
}

}  // namespace

// Puts the panel into its hidden resting state. A missing reference is logged and leaves the
// panel's objects as they were.
void PetSpawnAnimator::Start() {
  if (!petImage || !animationBackgroundImage || !beamImage1 || starImages.empty()) {
    sky::Log::Error("PetSpawnAnimator: Убедитесь, что все ссылки установлены в инспекторе и добавлены звездочки.");
    return;
  }
  if (!petNameText || !petMultiplierText || !petRarityText || !petRarityImage) {
    sky::Log::Error("PetSpawnAnimator: Не все UI элементы для отображения информации о питомце установлены.");
    return;
  }
  starSequences.assign(starImages.size(), sky::Tween());
  ready_ = true;
  Show(petImage, false);
  Show(animationBackgroundImage, false);
  Show(beamImage1, false);
  for (auto& star : starImages) {
    if (!star) continue;
    star->gameObject().SetActive(false);
    if (auto* rt = Rect(*star)) rt->anchoredPosition = starStartOffset;
    star->color = kClearWhite;
  }
  SetUIElementsActive(false);
}

void PetSpawnAnimator::PlayAnimation(const sky::TextureRef& petSprite, const std::string& petName, float petMultiplier,
                                     const std::string& petRarity, const sky::Color& rarityColor,
                                     std::function<void()> onComplete) {
  // Refused before pending_ is raised, so busy() is unaffected and onComplete is not called.
  if (!petSprite) {
    sky::Log::Error("PetSpawnAnimator: petSprite не может быть null.");
    return;
  }
  if (!petImage || !beamImage1) return;  // the start-up logged it
  if (starSequences.size() != starImages.size()) starSequences.assign(starImages.size(), sky::Tween());
  // This must come before the set-up below: completing the earlier reveal runs its
  // CleanupAnimation, which would otherwise hide the new picture and stop the new stars.
  if (sequence_.active()) sequence_.Complete();  // one reveal at a time; the earlier one still completes
  sky::Log::Info("PetSpawnAnimator: Запуск анимации для питомца " + petName + ".");
  // A counter and not a flag, because an earlier reveal may still be in its closing hold when a
  // new one starts; pending_ is then 2 and busy() lasts until both callbacks are due.
  ++pending_;

  petImage->renderTexture = petSprite;
  petImage->transform().SetLocalScale(startScale);
  sky::RectTransform* picture = Rect(*petImage);
  // The picture starts upright for each reveal. The beam is not reset and turns on from wherever
  // the last reveal left it.
  if (picture) picture->localRotationZ = 0;
  Show(petImage, true);
  Show(animationBackgroundImage, true);
  Show(beamImage1, true);
  beamImage1->color = sky::Color::White();
  for (auto& star : starImages) {
    if (!star) continue;
    star->gameObject().SetActive(true);
    if (auto* rt = Rect(*star)) rt->anchoredPosition = starStartOffset;
    star->color = kClearWhite;
  }
  SetUIElementsActive(false);
  StartStarAnimations();

  sky::Image* pet = petImage.get();
  sky::Image* beam = beamImage1.get();
  sky::RectTransform* beamRect = Rect(*beam);
  const float petTurn = petRotationSpeed * scaleDuration;
  // Clockwise is a negative angle: 180 degrees per second over 2 s gives -360, a full turn that
  // ends at the angle it began with.
  const float beamTurn = (beamClockwiseRotation ? -1.0f : 1.0f) * beamRotationSpeed * scaleDuration;
  sky::Sequence s = sky::Sequence::Create();
  s.SetLink(*this).SetRealTime();
  // Append sets the pace and the joined turns run beside it, so growing, spinning and beam share
  // scaleDuration and the flash waits for them.
  s.Append(sky::Tween::Scale(pet->transform(), endScale, scaleDuration).SetEase(scaleEase));
  if (picture) {
    const float from = picture->localRotationZ;
    s.Join(sky::Tween::Float(*picture, from, from + petTurn, scaleDuration, [picture](float a) {
              picture->localRotationZ = a;
            }).SetEase(rotationEase));
  }
  if (beamRect) {
    const float from = beamRect->localRotationZ;
    s.Join(sky::Tween::Float(*beamRect, from, from + beamTurn, scaleDuration, [beamRect](float a) {
              beamRect->localRotationZ = a;
            }).SetEase(rotationEase));
  }
  // Two yoyo loops go to the flash colour and back again, so this step takes twice flashDuration,
  // 0.4 s with the default.
  s.Append(sky::Tween::To(
               *beam, [beam] { return beam->color; }, [beam](sky::Color c) { beam->color = c; }, flashBeamColor,
               flashDuration)
               .SetEase(flashEase)
               .SetLoops(2, sky::LoopType::Yoyo));
  s.AppendInterval(animationDelay);
  // Read now and kept by the callback, so changing petCardDisplayDuration during a reveal affects
  // the next one.
  const float hold = petCardDisplayDuration;
  s.OnComplete([this, hold, onComplete = std::move(onComplete)] {
    sky::Log::Info("PetSpawnAnimator: Анимация завершена.");
    // The panel clears first and the callback waits for the hold, so the caller gets control with
    // the picture already gone.
    CleanupAnimation();
    sky::Tween::DelayedCall(*this, hold, [this, onComplete] {
      // Lowered before the callback runs, so that code in onComplete no longer finds this reveal
      // counted in busy() and may start another.
      --pending_;
      if (onComplete) onComplete();
    }).SetRealTime();
  });
  UpdateUIElements(petName, petMultiplier, petRarity, rarityColor);
  // Kept so that playing() can report it and the next PlayAnimation can complete it.
  sequence_ = s;
}

void PetSpawnAnimator::StartStarAnimations() {
  for (std::size_t i = 0; i < starImages.size(); ++i) {
    if (!starImages[i]) continue;
    AnimateStar(*starImages[i], static_cast<int>(i));
  }
}

// Puts the waiting call in the star's slot, where the flight later replaces it; a star stopped
// before its launch is therefore cancelled as well. Star 3 waits 0.3 s with the default delay. The
// index must lie within starSequences, which PlayAnimation sizes before the stars start.
void PetSpawnAnimator::AnimateStar(sky::Image& star, int index) {
  sky::Image* s = &star;
  const float delay = static_cast<float>(index) * starLaunchDelay;
  starSequences[index] =
      sky::Tween::DelayedCall(*this, delay, [this, s, index] { LoopStarAnimation(*s, index); }).SetRealTime();
}

// Flies the star once and, on arrival, calls itself for the next flight, so it goes on until
// StopStarAnimations kills the tween. Direction and speed are drawn anew for each flight.
void PetSpawnAnimator::LoopStarAnimation(sky::Image& star, int index) {
  sky::RectTransform* rt = Rect(star);
  if (!rt || index < 0 || index >= static_cast<int>(starSequences.size())) return;
  const float a = RandomFor(world(), kEffectsStream).Real(0, maxStarAngle) * 3.14159265f / 180.0f;
  // The angle has been turned into radians: 90 degrees gives (0, 1), so with the defaults the star
  // ends 500 units straight up from its start.
  const sky::Vec2 direction{std::cos(a), std::sin(a)};
  // The floor keeps the duration below finite when the speed range reaches zero or less.
  const float v = std::max(1e-3f, RandomFor(world(), kEffectsStream).Real(minStarSpeed, maxStarSpeed));
  star.color = sky::Color::White();
  const sky::Vec2 end = starStartOffset + direction * starMovementDistance;
  sky::Image* s = &star;
  starSequences[index] = sky::Tween::To(*rt, &sky::RectTransform::anchoredPosition, end, starMovementDistance / v)
                             .SetEase(sky::Ease::Linear)
                             .SetLink(*this)
                             .OnComplete([this, s, rt, index] {
                               // Back to the start before the next flight, which would otherwise
                               // set off from the old end point.
                               rt->anchoredPosition = starStartOffset;
                               LoopStarAnimation(*s, index);
                             });
}

// Walks the tweens, not the images, since the two lists can differ in length if starImages was
// changed after the last sizing.
void PetSpawnAnimator::StopStarAnimations() {
  for (std::size_t i = 0; i < starSequences.size(); ++i) {
    // Killed and not completed: a completion would launch the star's next flight.
    if (starSequences[i].active()) starSequences[i].Kill(false);
    starSequences[i] = sky::Tween();
    if (i < starImages.size() && starImages[i]) {
      if (auto* rt = Rect(*starImages[i])) rt->anchoredPosition = starStartOffset;
      starImages[i]->color = kClearWhite;
    }
  }
}

void PetSpawnAnimator::SetUIElementsActive(bool active) {
  if (petNameText) petNameText->gameObject().SetActive(active);
  if (petMultiplierText) petMultiplierText->gameObject().SetActive(active);
  if (petRarityText) petRarityText->gameObject().SetActive(active);
  Show(petRarityImage, active);
}

void PetSpawnAnimator::UpdateUIElements(const std::string& petName, float petMultiplier, const std::string& petRarity,
                                        const sky::Color& rarityColor) {
  // Undoes the hiding done earlier in PlayAnimation, so the captions appear with the new pet's
  // values as the picture starts to grow.
  SetUIElementsActive(true);
  if (petNameText) petNameText->SetText(petName);
  if (petMultiplierText) petMultiplierText->SetText(PetMultiplierCaption(petMultiplier));
  if (petRarityText) petRarityText->SetText(petRarity);
  if (petRarityImage) petRarityImage->color = rarityColor;
}

void PetSpawnAnimator::CleanupAnimation() {
  Show(petImage, false);
  Show(animationBackgroundImage, false);
  Show(beamImage1, false);
  SetUIElementsActive(false);
  for (auto& star : starImages) {
    if (!star) continue;
    star->gameObject().SetActive(false);
    if (auto* rt = Rect(*star)) rt->anchoredPosition = starStartOffset;
    star->color = kClearWhite;
  }
  // Hiding the stars is not enough, because their flights renew themselves and would go on moving
  // inactive images.
  StopStarAnimations();
}

}  // namespace game
