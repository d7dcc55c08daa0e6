#pragma once
// Builds the luck wheel: its panel on the "LuckSpinCanvas" layer (a dimmed
// screen, a card with the title, the wheel with its coloured sectors, reward
// icons and amounts, the fixed pointer above it, the spin button with its
// "AD" tag, the countdown block and the close button), and the object
// carrying LuckSpinController and LuckSpinManager (outside the panel, so the
// wheel's stop is noticed with the panel closed). The HUD button (wheel icon,
// attention marker, countdown label under it) is added once the HUD exists.
#include "engine/core/world.h"
#include "game/ads/offers_data.h"

namespace game {

class LuckSpinController;
class LuckSpinManager;

struct LuckWheel {
  LuckSpinController* controller = nullptr;
  LuckSpinManager* manager = nullptr;
  sky::GameObject* canvas = nullptr;     // "LuckSpinCanvas"
  sky::GameObject* hudButton = nullptr;  // set by AddLuckWheelHudButton
};

constexpr int kLuckSpinSortingOrder = 220;

LuckWheel BuildLuckWheel(sky::World& world, const OffersData& data);
// The HUD button under `parent` (a HUD layer's node; `size` canvas units),
// and the HUD canvas whose other elements hide while the panel is open.
sky::GameObject& AddLuckWheelHudButton(LuckWheel& wheel, sky::GameObject& parent, sky::Vec2 size,
                                       sky::GameObject* gameCanvas);

}  // namespace game
