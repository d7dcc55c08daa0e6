/*
 * Dresses a pet card according to whether its pet is equipped, owned or too dear. Start looks up
 * the card's parts and remembers their original colours. LateUpdate reads the state back from the
 * equip button's visibility and caption, packs it into three bits and touches the card again only
 * when those bits change.
 */
#include "game/pets/pet_card_look.h"

#include "engine/core/game_object.h"

namespace game {

// A missing child leaves its pointer null in the returned Part, and the users of a Part test each
// pointer before writing.
PetCardLook::Part PetCardLook::Find(sky::GameObject& card, const char* path) {
  Part p;
  p.go = card.FindChild(path);
  if (!p.go) return p;
  p.rect = p.go->GetComponent<sky::RectTransform>();
  if (sky::GameObject* shade = p.go->FindChild("Shade")) {
    p.shade = shade->GetComponent<sky::RectTransform>();
    p.shadeImage = shade->GetComponent<sky::Image>();
  }
  if (sky::GameObject* face = p.go->FindChild("Face")) p.face = face->GetComponent<sky::Image>();
  if (sky::GameObject* text = p.go->FindChild("Text")) p.label = text->GetComponent<sky::Label>();
  return p;
}

void PetCardLook::Place(Part& p, sky::Vec2 anchor, sky::Vec2 pos, sky::Vec2 size, float font) {
  if (!p.rect) return;
  p.rect->anchorMin = p.rect->anchorMax = anchor;
  p.rect->anchoredPosition = pos;
  p.rect->sizeDelta = size;
  // A corner radius of half the height gives round ends: 28 for the 56 high button, 18 for the 36
  // high tag.
  const sky::Sprite pill = sky::Sprite::RoundedRect(size.y / 2);
  if (p.shade) p.shade->sizeDelta = size;
  if (p.shadeImage) p.shadeImage->sprite = pill;
  if (p.face) p.face->sprite = pill;
  if (p.label) p.label->fontSize = font;
}

void PetCardLook::Start() {
  buy_ = Find(gameObject(), "BuyButton");
  equip_ = Find(gameObject(), "EquipButton");
  rim_ = gameObject().FindChild("Rim");
  // Kept because LateUpdate overwrites the colour with lockedColor and needs the original to go
  // back to.
  if (buy_.face) buyColor_ = buy_.face->color;
  if (sky::GameObject* price = gameObject().FindChild("PetPriceText")) price_ = price->GetComponent<sky::Label>();
  if (price_) priceColor_ = price_->color;
}

void PetCardLook::LateUpdate() {
  if (!equip_.go) return;
  const bool shown = equip_.go->activeSelf();
  // The caption is the source of the state, so changing the text "Unequip" elsewhere must be
  // matched here.
  const bool equipped = shown && equip_.label && equip_.label->text() == "Unequip";
  // The pet shop shows the equip button for owned pets only; the list's pets are all owned.
  const bool owned = !shopCard || shown;
  const bool tooDear = shopCard && !owned && !affordable;
  // An equipped shop pet gives 1 + 2 = 3 and an unaffordable one gives 4. The initial -1 matches
  // no state, so the first pass always dresses the card.
  const int state = (equipped ? 1 : 0) | (owned ? 2 : 0) | (tooDear ? 4 : 0);
  if (state == state_) return;
  state_ = state;
  if (rim_) rim_->SetActive(equipped);
  if (equip_.face) equip_.face->color = equipped ? unequipColor : equipColor;
  if (!shopCard || !buy_.go) return;
  if (buy_.face) buy_.face->color = tooDear ? lockedColor : buyColor_;
  if (buy_.label) buy_.label->color.a = tooDear ? 0.55f : 1.0f;
  if (price_) price_->color = tooDear ? tooDearColor : priceColor_;
  const sky::Vec2 bottom{0.5f, 0}, wide{kWideWidth, kWideHeight};
  if (owned) {
    // Half the tag's size is added to margins of 14 and 16: x = 14 + 52 = 66 and y = -16 - 18 =
    // -34 from the top left anchor.
    Place(buy_, {0, 1}, {14 + kTagWidth / 2, -16 - kTagHeight / 2}, {kTagWidth, kTagHeight}, kTagFont);
    Place(equip_, bottom, {0, kWideY}, wide, kWideFont);
  } else {
    Place(buy_, bottom, {0, kWideY}, wide, kWideFont);
  }
}

}  // namespace game
