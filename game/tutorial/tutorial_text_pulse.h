#pragma once
// The pulse of a tutorial text: its face colour goes to the pulse colour and
// back (each half `colorAnimationSpeed` seconds, in-out sine, restarting each
// cycle) while its size swings between 1 and `scaleMultiplier` (each way
// `scaleAnimationSpeed` seconds, in-out sine, back and forth), for ever. The
// label gets its own copy of its font material first, so no other label that
// shares the font changes colour.
//
// TutorialTextPulse starts it once, before its first frame; the tutorial's
// instruction text (tutorial_manager.h) restarts it every few seconds with the
// default values.
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sky {
class Label;
}

namespace game {

struct TextPulse {
  sky::Color originalColor = sky::Color::White();
  sky::Color targetColor{1, 0.92156863f, 0.015686275f, 1};  // yellow, (255, 235, 4)
  float colorAnimationSpeed = 1;  // seconds, each half of the colour pulse
  float scaleAnimationSpeed = 1;  // seconds, each half of the size pulse
  float scaleMultiplier = 1.1f;   // largest size, as a factor of normal
};

// Stops what runs on the label, then starts the pulse from its rest colour and size 1.
void StartTextPulse(sky::Label& label, const TextPulse& pulse);
// Stops every tween of the label and its transform; face colour `rest`, size 1.
void StopTextPulse(sky::Label& label, const sky::Color& rest = sky::Color::White());

class TutorialTextPulse : public sky::Component {
 public:
  sky::Ref<sky::Label> instructionText;
  sky::Color originalColor = sky::Color::White();
  sky::Color targetColor{1, 0.92156863f, 0.015686275f, 1};
  float colorAnimationSpeed = 1;  // seconds
  float scaleAnimationSpeed = 1;  // seconds
  float scaleMultiplier = 1.1f;

  void Start() override;
};

}  // namespace game
