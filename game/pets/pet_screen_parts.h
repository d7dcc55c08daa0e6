#pragma once
// Small parts of the pets' screens that keep them looking right while the
// game runs; pets_panels.cpp builds them into the screens.
//   RevealRayTint       the reveal's rays wear the beam's colour (white, the
//                       flash's gold), each at its own strength;
//   RevealBackdrop      the reveal's dim stays on for the whole of an egg
//                       shop's reveals, also between the pets of a three-pet hatch;
//   PortraitCardHeight  on a phone held upright a list's card (and its grid)
//                       grows taller so more rows of pets show at once; both
//                       keep their centres. Add it before the card's FitToCanvas;
//   EggShopButtonRow    the egg shop's row: with the free pet's button shown the
//                       two hatch buttons take the left and it the right, without
//                       it they share the row; the "Need more wins!" cover
//                       follows them; a button that cannot be used is greyed;
//                       the cards of a short offer sit in the middle of the row.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace game {

class PetSpawnShop;

class RevealRayTint : public sky::Component {
 public:
  sky::Image* beam = nullptr;
  std::vector<sky::Image*> rays;
  std::vector<float> strength;  // alpha factor per ray

  void LateUpdate() override;
};

class RevealBackdrop : public sky::Component {
 public:
  PetSpawnShop* shop = nullptr;
  sky::GameObject* dim = nullptr;

  void OnEnable() override { LateUpdate(); }
  void LateUpdate() override;
};

class PortraitCardHeight : public sky::Component {
 public:
  sky::RectTransform* card = nullptr;
  sky::RectTransform* shadow = nullptr;
  sky::RectTransform* grid = nullptr;
  float landscape = 900, portrait = 1500;  // card heights, canvas units
  float gridInset = 220;                   // the card's height less the grid's

  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
  void Apply();
};

class EggShopButtonRow : public sky::Component {
 public:
  sky::Button* hatch1 = nullptr;
  sky::Button* hatch3 = nullptr;
  sky::Button* free = nullptr;  // none: the shop has no free pets
  sky::RectTransform* cover = nullptr;
  sky::RectTransform* coverLock = nullptr;
  sky::RectTransform* coverText = nullptr;
  sky::GridLayoutGroup* cards = nullptr;  // the offer's row of cards
  float cardsWidth = 1000;                // the row's view, canvas units
  float y = -260;                         // the buttons' centre line
  sky::Color hatch1Color, hatch3Color;
  sky::Color lockedColor = sky::Color::Hex(0x3A4560);

  void OnEnable() override { LateUpdate(); }
  void LateUpdate() override;

 private:
  int layout_ = -1;  // 1 with the free pet's button, 0 without
};

}  // namespace game
