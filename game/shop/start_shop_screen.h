#pragma once
// The start shop's scene content: the inactive "StartShop" object with its
// StartShopManager, and below it the screen ("StartShop/StartShopCanvas": a
// card with the two display models side by side and a button under each,
// "Card/BoyButton" and "Card/GirlButton") and the display models' stage with
// its camera. The looks are the wardrobe's "boy" and "girl".
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/ui/components.h"
#include "game/core/city_extension.h"
#include "game/shop/shop_stage.h"
#include "game/shop/start_shop_manager.h"

namespace game {

// Stands each display model right above its button on any shape of screen
// (desktop, a phone upright or on its side): the stage camera's view is made
// just wide enough that both podiums, each centred over its button, stay
// whole in the picture with `gap` between them and from its edges, and it
// never shows less than `minHalfHeight` above and below the camera's centre.
// World units throughout; placed again every frame (after a rotation the
// picture follows within a frame).
class StartShopStageLayout : public sky::Component {
 public:
  sky::Ref<StageView> view;                      // the picture of the stage
  sky::Ref<sky::GameObject> boySpot, girlSpot;   // the podiums' spots, moved along the stage's x
  sky::Ref<sky::RectTransform> boyButton, girlButton;
  float podiumRadius = 0.8f;  // the rim included
  float gap = 0.15f;
  float minHalfHeight = 1.45f;

  void LateUpdate() override;
};

struct StartShop {
  StartShopManager* manager = nullptr;
  sky::GameObject* root = nullptr;    // "StartShop", inactive until a first launch shows it
  sky::GameObject* canvas = nullptr;  // "StartShopCanvas"
  sky::GameObject* boy = nullptr;     // the display models' roots
  sky::GameObject* girl = nullptr;
};

// Builds the start shop (inactive) for the city's player; the HUD's canvas is
// set in the link phase.
StartShop BuildStartShop(sky::World& world, const CityScene& scene, sky::Vec3 stagePosition);

}  // namespace game
