#pragma once
// The tutorial in the city: its points, the beacon on the character, the
// instruction panel, the control hints and the HUD's "GUIDE" button that
// shows and hides it.
//
//   game::CityOptions city;
//   game::AddTutorial(city);   // state-dump key "tutorial"
//
// The points come from the "tutorial" section of assets/city/city.json, in
// order; each has a `name`, an instruction `text` (and, optionally, a
// `phoneText` used with the phone's controls) and one place:
//   {"near": "spawn", "ahead": 6, "side": -3}  on the ground, relative to the character at the spawn
//   {"bonus": "jump" | "height"}               at the hand-placed bonus of that kind nearest the
//                                              previous point (the spawn for the first)
//   {"tower": i, "balcony": n}                 on the n-th balcony (from 1) of the i-th lowest tower
//   {"tower": i, "roof": true}                 on that tower's roof
// `size` [x, y, z] overrides the trigger's size (a box standing on the place),
// `marker` true draws a glowing ring there while it is the current point;
// `optional` true lets the player skip the step: reaching a later point counts
// it as done (a bonus to take on the way).
// Section settings: `autoHidePointIndex` (default: the number of points, so the
// tutorial leads all the way), the beacon's `arrowSpacing`, `arrowHeight`,
// `initialArrowOffset`, `targetHeightOffset` and `arrowColor` ("#rrggbb").
// A place that cannot be found drops its point (with a warning); a city
// without points has no tutorial.
#include "game/core/city_extension.h"

namespace sky {
class Label;
class StateDump;
}  // namespace sky

namespace game {

class TutorialManager;
class TutorialBeacon;
class TutorialChooseInput;

struct Tutorial {
  TutorialManager* manager = nullptr;
  TutorialBeacon* beacon = nullptr;
  sky::GameObject* panel = nullptr;   // "TutorialCanvas/Layer/InstructionPanel"
  sky::Label* text = nullptr;
  TutorialChooseInput* hints = nullptr;
  sky::GameObject* points = nullptr;  // "TutorialPoints": one child per point, in order
};

void AddTutorial(CityOptions& options);

// The "tutorial" key: index, active, text, arrows (docs/harness.md).
void RegisterTutorialStateDump(sky::StateDump& dump);

}  // namespace game
