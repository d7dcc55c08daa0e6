#pragma once
// How a pet card on the equip list or the pet shop shows its state at a
// glance. The card's own component (PetEquipManager, PetShopManager) sets the
// texts and the buttons' flags; this one only dresses them, every frame after
// they may have changed:
//   - an equipped pet (its "EquipButton" reads "Unequip"): a green rim round
//     the card ("Rim") and a coral button; otherwise no rim and a green button;
//   - on the pet shop's cards (`shopCard`) the two buttons share the bottom:
//     a pet not owned has "BuyButton" alone across it; an owned pet has its
//     "Bought" tag in the top left corner and "EquipButton" across the bottom;
//   - a shop card whose pet the player cannot afford (`affordable` false, set
//     by the shop): "Buy" greyed with a faded caption and the price in red.
//     The button still answers, as the shop asks it to.
// Parts are found by child path when the card starts; a card without them is
// left as it is.
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace game {

class PetCardLook : public sky::Component {
 public:
  bool shopCard = false;
  bool affordable = true;
  sky::Color equipColor = sky::Color::Hex(0x4CD964);
  sky::Color unequipColor = sky::Color::Hex(0xFF7A59);
  sky::Color lockedColor = sky::Color::Hex(0x9AA3B5);
  sky::Color tooDearColor = sky::Color::Hex(0xD6453D);

  // The bottom button's box and the "Bought" tag's, in card units.
  static constexpr float kWideWidth = 184, kWideHeight = 56, kWideY = 40, kWideFont = 24;
  static constexpr float kTagWidth = 104, kTagHeight = 36, kTagFont = 17;

  void Start() override;
  void LateUpdate() override;

 private:
  struct Part {
    sky::GameObject* go = nullptr;
    sky::RectTransform* rect = nullptr;
    sky::RectTransform* shade = nullptr;
    sky::Image* face = nullptr;
    sky::Image* shadeImage = nullptr;
    sky::Label* label = nullptr;
  };
  static Part Find(sky::GameObject& card, const char* path);
  static void Place(Part& p, sky::Vec2 anchor, sky::Vec2 pos, sky::Vec2 size, float font);
  Part buy_, equip_;
  sky::GameObject* rim_ = nullptr;
  sky::Label* price_ = nullptr;
  sky::Color buyColor_, priceColor_;  // as the card was made
  int state_ = -1;  // last state dressed: bit 0 equipped, bit 1 owned, bit 2 too dear
};

}  // namespace game
