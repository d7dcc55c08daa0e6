#pragma once
// Rebirth, the portal, the summit sign and the climbing shortcut in the city.
//
//   game::CityOptions city;
//   game::AddRebirth(city);
//   game::RegisterCityScenes(world, city);
//
// What it builds (placed from the "rebirth" section of the city data; every
// key optional):
//   - "station": {"position": [x, z]}: the rebirth station on the plaza, a
//     stepped violet plinth with a glowing pad (RebirthBonusCollider) and a
//     board on two posts (world-space canvas: "REBIRTH", the information
//     text while the player is near); its panel "RebirthCanvas" opens on the
//     pad or from the HUD's "REBIRTH" button. Facing the spawn.
//   - "portal": {"position": [x, z]}: the portal at the plaza's edge, facing
//     the plaza centre; closed until GameManager.WinsToOpenPortal wins, its
//     destination not available ("NEW LOCATION\nCOMING SOON!!!").
//   - "summit": {"tower": name}: that skyscraper's roof zone becomes single-use
//     with a trophy on it, and a summit sign stands at its foot.
//   - "shortcut": {"tower": name, "heightFraction": f, "oneTimeBonus": b}: a
//     climbing shortcut zone at that tower's foot, on the side facing the
//     plaza, whose climbing point is the highest balcony at no more than f of
//     the tower's height; its question on "ShortcutCanvas".
// Defaults: station (0, 19), portal (21, -8), summit "Tower03", shortcut
// "Tower05" at 0.6, reusable.
//
// State-dump keys "rebirth", "portal", "signs", "shortcut" (docs/harness.md).
#include "engine/core/world.h"
#include "game/core/city_extension.h"

namespace sky {
class StateDump;
}

namespace game {

class RebirthController;
class RebirthBonusCollider;
class PortalController;
class SignController;
class ClimbingBonusController;
class WinController;

struct RebirthWorld {
  RebirthController* station = nullptr;
  RebirthBonusCollider* pad = nullptr;
  sky::GameObject* rebirthCanvas = nullptr;  // "RebirthCanvas": the panel's screen
  PortalController* portal = nullptr;
  SignController* sign = nullptr;            // null without the summit tower
  sky::GameObject* summitTower = nullptr;
  WinController* summitZone = nullptr;       // set in the link phase (from the climb loop)
  ClimbingBonusController* shortcut = nullptr;
  sky::GameObject* shortcutCanvas = nullptr;  // "ShortcutCanvas": the question
  sky::GameObject* climbPoint = nullptr;
};

// The build phase: the station and its panel, the portal, the sign, the shortcut.
RebirthWorld BuildRebirth(CityBuild& build);
// The link phase: the HUD's button and canvas, the summit zone's trophy.
void LinkRebirth(RebirthWorld& built, CityBuild& build);

// The whole of it as a city extension (provides `RebirthWorld`).
void AddRebirth(CityOptions& options);

// The state-dump keys "rebirth", "portal", "signs" and "shortcut".
void RegisterRebirthStateDump(sky::StateDump& dump);

}  // namespace game
