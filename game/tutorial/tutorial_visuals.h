#pragma once
// What the tutorial looks like in the city: the beacon's arrow, the glowing
// ring that marks a place to walk to, the instruction panel, and the control
// hints of both schemes. Sizes of screen pieces are canvas units at the
// 1920×1080 reference (game/ui/panel_kit.h).
//
// The arrow is a flat arrowhead with a shaft, 1.2 units long, pointing along
// its +z, lying in its xz plane: the beacon's default arrowRotation (0, 0, 0)
// fits it. Its root renderer (unlit, so it keeps its colour in shadow) takes
// the beacon's arrowColor; a dark rim under it outlines it against the light
// plaza and a faint halo makes it glow against the façades.
//
// The instruction panel, 760 × 128 units, sits in the HUD's top row, right of
// the counters and left of the settings button, when the canvas is wide
// enough (a desktop or a phone held sideways): there it leaves the middle of
// the view (the boards of the rebirth station, the signs) to the city. On a
// narrower canvas (a phone held upright: 1080 units, the HUD's button column
// on its right edge) it sits at the top centre below the counters and their
// growth announcement (TutorialPanelPlacement). The text wraps and shrinks
// (24–36 units) to stay inside, with room left for its pulse to 1.1×.
//
// Hints, on their own canvas scaled by the screen's shorter side like the
// phone controls, so they sit on the controls they explain:
//   desktop  "Keys"  bottom left: W A S D caps, "Move"
//            "Mouse" bottom right, left of the HUD's button column: a mouse with its right button lit, swinging
//                    between two arrows, "Hold the right button and drag to look"
//   phone    "Joystick" over the joystick: a hand swinging between two arrows, "Move"
//            "Swipe"    right of the character: a hand drawing a figure eight,
//                       "Drag to look around"
// No tutorial picture takes pointer events: the controls under them work.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace sky {
class Label;
class RectTransform;
}

namespace game {

class TutorialChooseInput;

struct TutorialPanel {
  sky::GameObject* canvas = nullptr;  // "TutorialCanvas"
  sky::GameObject* layer = nullptr;   // shown while the HUD is
  sky::GameObject* panel = nullptr;   // "InstructionPanel"
  sky::Label* text = nullptr;
};

struct TutorialHints {
  sky::GameObject* canvas = nullptr;  // "TutorialHintsCanvas"
  sky::GameObject* layer = nullptr;
  TutorialChooseInput* chooser = nullptr;
};

// The arrow template; `color` is the beacon's arrowColor.
sky::GameObject& BuildTutorialArrow(sky::World& world, const sky::Color& color);
// A glowing ring of `radius` on the surface at `point`'s position, shown while
// that point is the beacon's target and the arrows are shown.
void BuildTutorialMarker(sky::World& world, sky::GameObject& point, float radius, const sky::Color& color);
TutorialPanel BuildInstructionPanel(sky::World& world);
TutorialHints BuildTutorialHints(sky::World& world);

// Places the instruction panel (on the tutorial's canvas) every frame for the
// canvas's width in units; see the top of this file.
class TutorialPanelPlacement : public sky::Component {
 public:
  static constexpr float kWidth = 760, kHeight = 128;
  // The HUD's counters end 926 units from the left edge (game/ui/hud_builder.cpp);
  // the settings button takes the last 140 units of the top row, and below
  // it the button column with its captions the last 175 (game/ui/hud_button_bar.h).
  static constexpr float kCountersRight = 926, kClearOfSettings = 140, kClearOfButtonColumn = 175;
  static constexpr float kGap = 20;
  static constexpr float kTopRowY = -36;         // from the top, level with the counters
  static constexpr float kBelowCountersY = -200;  // from the top, under the counters' growth announcement

  sky::Ref<sky::RectTransform> panel;

  // The panel's anchored position (pivot and anchors at the top centre) on a
  // canvas `canvasWidth` units wide.
  static sky::Vec2 PositionFor(float canvasWidth);
  void LateUpdate() override;
};

// Shows its layers while `hud` is active (an offer that takes the screen hides
// the HUD, and the tutorial with it) and no card is open over the HUD (the
// wheel, the rebirth card, shops, the keep-height question: kit::ModalCardOpen);
// without a HUD only the cards hide them. `guideLayers` (the control hints)
// follow the same rule and are also hidden while the tutorial is (the GUIDE
// button turned it off, or it is over).
class TutorialFollowHud : public sky::Component {
 public:
  sky::Ref<sky::GameObject> hud;
  std::vector<sky::Ref<sky::GameObject>> layers;
  std::vector<sky::Ref<sky::GameObject>> guideLayers;
  void LateUpdate() override;
};

}  // namespace game
