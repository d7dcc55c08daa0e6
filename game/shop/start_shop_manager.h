#pragma once
// StartShopManager: the first-launch character choice. Its object starts
// inactive; GameManager activates it when there is no save file (and destroys
// it when there is one). Showing: the HUD and the sticky banner hidden, the
// controls off, two dressed display models (a boy and a girl) each with its
// button. Choosing one copies that model's look onto the player (full apply:
// exactly what the model wears), gives the HUD and the controls back, switches
// autosave on and writes the first save file, which is on disk before the
// choice returns; then the screen is destroyed at once and the start shop's
// object at the end of that frame, for good.
//
// The first save goes through the save manager's usual path (written to a
// temporary file and renamed over the old one), so a crash before it leaves
// no save file: the next launch shows the start shop again.
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/widgets.h"
#include "game/core/links.h"
#include "game/shop/outfit_model.h"

namespace game {

class StartShopManager : public StartShopBase {
 public:
  sky::Ref<sky::GameObject> playerPartsParent;
  sky::Ref<sky::GameObject> boyModelPartsParent;
  sky::Ref<sky::GameObject> girlModelPartsParent;
  sky::Ref<sky::GameObject> startShopUI;
  sky::Ref<sky::GameObject> gameCanvas;
  sky::Ref<sky::Button> applyManButton;
  sky::Ref<sky::Button> applyGirlButton;

  void ApplyCharacter(sky::GameObject* modelPartsParent);
  // The collect on the given parts parent (empty, with an error, without one).
  OutfitConfig CollectOutfit(sky::GameObject* partsParent) const;
  // The full apply on playerPartsParent (an error and no change without it).
  void ApplyOutfit(const OutfitConfig& outfitConfig);
  sky::Routine DelayedHideGameCanvas();
  sky::Routine DelayedDestroy();

  // True once a choice has been made (the object goes at the end of that frame).
  bool chosen() const { return chosen_; }

  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  bool chosen_ = false;
};

}  // namespace game
