/*
 * Runs an endless pulse on a label as two independent animations, a colour sequence on the label
 * and a scale tween on its transform. Starting and stopping both kill the two targets first, so a
 * restart replaces the running pulse.
 */
#include "game/tutorial/tutorial_text_pulse.h"

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/components.h"

namespace game {

// The kills come first; a tween still running could overwrite the rest values.
void StopTextPulse(sky::Label& label, const sky::Color& rest) {
  sky::Tweens::Kill(label);
  sky::Tweens::Kill(label.transform());
  label.fontMaterial().SetColor("_FaceColor", rest);
  label.transform().SetLocalScale(sky::Vec3(1));
}

void StartTextPulse(sky::Label& label, const TextPulse& pulse) {
  sky::Tweens::Kill(label);
  sky::Tweens::Kill(label.transform());
  // fontMaterial() gives the label its own copy on first use.
  label.fontMaterial().SetColor("_FaceColor", pulse.originalColor);
  sky::Label* l = &label;
  auto face = [l] { return l->fontMaterial().GetColor("_FaceColor"); };
  auto setFace = [l](sky::Color c) { l->fontMaterial().SetColor("_FaceColor", c); };
  // SetTarget ties the sequence to the label, so Kill(label) reaches it.
  sky::Sequence::Create()
      .Append(sky::Tween::To(label, face, setFace, pulse.targetColor, pulse.colorAnimationSpeed)
                  .SetEase(sky::Ease::InOutSine))
      .Append(sky::Tween::To(label, face, setFace, pulse.originalColor, pulse.colorAnimationSpeed)
                  .SetEase(sky::Ease::InOutSine))
      .SetLoops(-1, sky::LoopType::Restart)
      .SetTarget(label);
  label.transform().SetLocalScale(sky::Vec3(1));
  // This tween covers one direction only, so Yoyo plays the way back; the colour sequence holds
  // both halves and simply restarts.
  sky::Tween::Scale(label.transform(), pulse.scaleMultiplier, pulse.scaleAnimationSpeed)
      .SetEase(sky::Ease::InOutSine)
      .SetLoops(-1, sky::LoopType::Yoyo);
}

void TutorialTextPulse::Start() {
  if (!instructionText) {
    sky::Log::Error("AnimateTextPulse: instructionText не назначен.");
    return;
  }
  StartTextPulse(*instructionText,
                 {originalColor, targetColor, colorAnimationSpeed, scaleAnimationSpeed, scaleMultiplier});
}

}  // namespace game
