#pragma once
// The HUD's button bar: a column of round buttons down the right edge of the
// game HUD, under the settings button, where subsystems put the buttons that
// open their screens (rebirth, luck wheel, pets, outfits...). A subsystem adds
// its button in its link phase through the HUD's result:
//
//   if (Hud* hud = b.Find<Hud>(); hud && hud->buttonBar) {
//     kit::HudButton wheel = hud->buttonBar->AddButton("LuckWheelButton", sky::Shape::Star, "SPIN", kit::kGold);
//     wheel.button->onClick.Add([...] { ... }, owner);
//   }
//
// Buttons stack in the order they are added; each is 120 units round with a
// caption under it, 160 units apart, the first clear of the settings button
// (reference 1920×1080).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game::kit {

struct HudButton {
  sky::GameObject* root = nullptr;   // the round button (icon disc inside)
  sky::Button* button = nullptr;
  sky::Label* caption = nullptr;     // under the button; a cooldown may write here
  sky::Image* icon = nullptr;
};

class HudButtonBar : public sky::Component {
 public:
  float top = 230;       // units from the top edge to the first button's centre (under the settings button)
  float spacing = 160;
  float right = 88;      // units in from the right edge to the buttons' centres

  HudButton AddButton(const std::string& name, sky::Shape icon, const std::string& caption, sky::Color accent);
  int count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace game::kit
