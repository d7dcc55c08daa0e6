#pragma once
// Where the reward offers' question card sits on the screen: low, under the
// zone's floating sign, so the sign (the offer's amounts, drawn large in the
// world above the character) stays in view while the question is open, and
// YES and NO are near a phone player's thumbs. Its lower edge stands
// `landscapeBottom` canvas units above the screen's bottom on a landscape
// screen (between a phone's joystick and jump button) and `portraitBottom`
// on a phone held upright, where the card spans the screen's width: above the
// joystick and the jump button, below the zoom slider. The card's shadow
// keeps its offset. Placed again every frame, so a turned phone follows.
#include "engine/core/component.h"
#include "engine/ui/components.h"

namespace game {

class OfferCardPlacement : public sky::Component {
 public:
  sky::Ref<sky::RectTransform> card, shadow;
  float landscapeBottom = 60;
  float portraitBottom = 430;
  sky::Vec2 shadowOffset{0, -8};

  void OnEnable() override { Place(); }
  void LateUpdate() override { Place(); }
  void Place();
};

}  // namespace game
