/*
 * Keeps the pets' screens in step with state that changes elsewhere, by reading it again in late
 * updates instead of being told of changes. Colours are copied straight over, while sizes,
 * positions and active flags are compared first and written when they differ. The parts do not
 * call one another; they work on the pointers they were given, most of which may be null.
 */
#include "game/pets/pet_screen_parts.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui.h"
#include "game/pets/pet_spawn_shop.h"

namespace game {

void RevealRayTint::LateUpdate() {
  if (!beam) return;
  const sky::Color& b = beam->color;
  // The tint is a factor on the beam's own colour, so a white beam gives warm rays and a fading
  // beam fades them too. A ray without an entry in strength keeps the beam's full alpha.
  for (std::size_t i = 0; i < rays.size(); ++i)
    rays[i]->color = sky::Color(b.r, b.g * 0.94f, b.b * 0.72f, b.a * (i < strength.size() ? strength[i] : 1.0f));
}

void RevealBackdrop::LateUpdate() {
  const bool on = shop && shop->revealing();
  if (dim && dim->activeSelf() != on) dim->SetActive(on);
}

void PortraitCardHeight::Apply() {
  const sky::Vec2 screen = sky::UiSystem::Of(world()).screenSize();
  if (!card || screen.x <= 0 || screen.y <= 0) return;
  const float h = screen.y > screen.x ? portrait : landscape;
  // The card's height stands for all three: while it already matches, the shadow and the grid are
  // not looked at either.
  if (card->sizeDelta.y == h) return;
  card->sizeDelta.y = h;
  if (shadow) shadow->sizeDelta.y = h + 40;
  if (grid) grid->sizeDelta.y = h - gridInset;
}

namespace {

void PlaceButton(sky::Button* b, sky::Vec2 pos, sky::Vec2 size) {
  if (!b) return;
  if (auto* rt = b->GetComponent<sky::RectTransform>()) {
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
  }
  if (sky::GameObject* shade = b->gameObject().FindChild("Shade"))
    if (auto* rt = shade->GetComponent<sky::RectTransform>()) rt->sizeDelta = size;
}

// A button that cannot be used wears the locked colour and a faded caption.
void Dress(sky::Button* b, const sky::Color& face, const sky::Color& locked) {
  if (!b) return;
  const bool on = b->interactable;
  if (sky::Image* img = b->targetGraphic.get()) img->color = on ? face : locked;
  if (sky::Label* label = b->label()) label->color.a = on ? 1.0f : 0.45f;
}

}  // namespace

void EggShopButtonRow::LateUpdate() {
  const bool withFree = free && free->gameObject().activeSelf();
  // layout_ starts at -1, which equals neither 0 nor 1, so the first pass places everything; later
  // passes do so when the free button appears or goes.
  if (layout_ != (withFree ? 1 : 0)) {
    layout_ = withFree ? 1 : 0;
    // 980 units across: 280 + 280 + the free pet's 380 with 20 between, or 290 + 290 in the middle.
    const sky::Vec2 size{withFree ? 280.0f : 290.0f, 92};
    PlaceButton(hatch1, {withFree ? -350.0f : -170.0f, y}, size);
    PlaceButton(hatch3, {withFree ? -50.0f : 170.0f, y}, size);
    // The cover reaches 10 units past the hatch buttons on both sides. With the free pet's button
    // they span -490 to 90 and the cover -500 to 100; without it, -315 to 315 and -325 to 325.
    const float coverX = withFree ? -200.0f : 0.0f, coverW = withFree ? 600.0f : 650.0f;
    if (cover) {
      cover->anchoredPosition = {coverX, y - 4};
      cover->sizeDelta = {coverW, 112};
    }
    if (coverLock) coverLock->anchoredPosition = {-coverW / 2 + 62, 0};
    if (coverText) coverText->sizeDelta = {coverW - 160, 60};
  }
  // Done outside the layout test, because a button can become usable or unusable while the layout
  // stays the same.
  Dress(hatch1, hatch1Color, lockedColor);
  Dress(hatch3, hatch3Color, lockedColor);
  if (!cards) return;
  int n = 0;
  // Cards waiting to be destroyed are still children. When the shop rebuilds its list, counting
  // them would make the row look too wide.
  for (const sky::Transform* c : cards->transform().children())
    n += c->gameObject().activeSelf() && !c->gameObject().destroyRequested() ? 1 : 0;
  const float row = static_cast<float>(n) * cards->cellSize.x + static_cast<float>(std::max(0, n - 1)) * cards->spacing.x;
  // Three cards of 200 with 20 between make 640, so a view of 1000 leaves 180 on either side. A
  // row too wide for the view keeps a margin of 10.
  const float side = std::max(10.0f, (cardsWidth - row) / 2);
  if (cards->padding.left != side) cards->padding.left = cards->padding.right = side;
}

}  // namespace game
