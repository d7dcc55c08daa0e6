#pragma once
// The developer's creative mode: keys that grant bonuses and toggle panels
// while playing, in development builds only (the build option
// SKYHOP_CREATIVE_MODE, on in the debug preset and off in release; without it
// the city never gets the tool). Checked in this order every frame, each on
// the frame its key goes down:
//   E  one extra jump (with effects)      T  +10 m of jump height
//   Q  one win                            F  the outfit shop open / closed
//   R  the tutorial on / off              Escape  the settings panel
// The game already opens the settings with Escape, so the city gives the
// tool F1 for it instead.
// While a text field is being edited the keys are the field's: none acts.
#include "engine/core/component.h"
#include "engine/input/key.h"

namespace game {

// Whether this build has the creative mode.
bool CreativeModeBuilt();

class CreativeModeTool : public sky::Component {
 public:
  bool isCreativeModeEnabled = false;
  sky::Key jumpBonusKey = sky::Key::E;
  sky::Key heightBonusKey = sky::Key::T;
  sky::Key winBonusKey = sky::Key::Q;
  sky::Key outfitShopKey = sky::Key::F;
  sky::Key tutorialKey = sky::Key::R;
  sky::Key settingsKey = sky::Key::Escape;

  void Update() override;
};

}  // namespace game
