/*
 * Holds the question card and its shadow at a set height above the screen's bottom, chosen by
 * orientation.
 */
#include "game/ads/setup/offer_card_placement.h"

#include "engine/ui/ui.h"

namespace game {

void OfferCardPlacement::Place() {
  if (!card) return;
  const sky::Vec2 screen = sky::UiSystem::Of(world()).screenSize();
  const float bottom = screen.y > screen.x ? portraitBottom : landscapeBottom;
  const sky::Vec2 anchor{0.5f, 0};
  // With a card 440 high in landscape, 60 + 220 puts the centre at 280.
  const sky::Vec2 centre{0, bottom + card->sizeDelta.y * 0.5f};
  auto place = [&](sky::RectTransform& rt, sky::Vec2 at) {
    if (rt.anchorMin == anchor && rt.anchorMax == anchor && rt.anchoredPosition == at) return;
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = at;
  };
  place(*card, centre);
  if (shadow) place(*shadow, centre + shadowOffset);
}

}  // namespace game
