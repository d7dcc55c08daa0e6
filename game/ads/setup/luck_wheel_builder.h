#pragma once
// Builds the luck wheel: its panel on the "LuckSpinCanvas" layer (a dimmed
// screen, a card with the title, the wheel with its coloured sectors, reward
// icons and amounts, the fixed pointer above it, the spin button with its
// "AD" tag, the countdown block and the close button), and the object
// carrying LuckSpinController and LuckSpinManager (outside the panel, so the
// wheel's stop is noticed with the panel closed). The HUD button (wheel icon,
// attention marker, countdown label under it) is added once the HUD exists.
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/ui/components.h"
#include "game/ads/luck_spin_manager.h"
#include "game/ads/offers_data.h"
#include "game/ui/hud_button_bar.h"

namespace game {

class LuckSpinController;
class LuckSpinManager;
class WonSectorGlow;

struct LuckWheel {
  LuckSpinController* controller = nullptr;
  LuckSpinManager* manager = nullptr;
  sky::GameObject* canvas = nullptr;     // "LuckSpinCanvas"
  sky::GameObject* hudButton = nullptr;  // set by UseAsLuckWheelHudButton
  WonSectorGlow* wonGlow = nullptr;
};

// Keeps a sector's reward icon or amount upright on screen while the wheel
// turns under it: its own turn cancels the wheel's and its spoke's, so every
// label reads the same way whatever the wheel's angle, and it sits `offset`
// (screen directions) from the sector's `centre` on the spoke, so the icon
// stays above its amount.
class UprightOnWheel : public sky::Component {
 public:
  sky::Ref<sky::RectTransform> wheel;
  float spokeAngle = 0;  // degrees, counter-clockwise, the spoke's turn on the wheel
  sky::Vec2 centre{0};   // on the spoke, canvas units
  sky::Vec2 offset{0};   // from `centre`, as seen on screen

  void OnEnable() override { Straighten(); }
  void LateUpdate() override { Straighten(); }
  void Straighten();
};

// Lights the sector a spin won: the wheel stops it under the pointer, so a
// glow fixed there (`glow`: the other sectors dimmed, a pulsing light band
// over the won one's outer part, a bright rim on it) shows from the stop until
// a spin is available again, and is hidden while the wheel turns. The card
// says what was won and every sector's icon and amount stay readable.
class WonSectorGlow : public sky::Component {
 public:
  sky::Ref<LuckSpinManager> manager;
  sky::Ref<sky::GameObject> glow;
  sky::Ref<sky::Image> band;   // its alpha pulses
  float pulseSpeed = 4;        // radians per second
  float alphaLow = 0.08f, alphaHigh = 0.28f;

  void LateUpdate() override;
  bool shown() const { return glow && glow->activeSelf(); }
};

LuckWheel BuildLuckWheel(sky::World& world, const OffersData& data);
// Makes a HUD bar button the wheel's: a small wheel for its icon, the
// attention marker, the countdown pill; `gameCanvas` is the HUD canvas whose
// other elements hide while the panel is open.
void UseAsLuckWheelHudButton(LuckWheel& wheel, const kit::HudButton& button, sky::GameObject* gameCanvas);

}  // namespace game
