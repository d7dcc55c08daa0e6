#pragma once
// The luck wheel itself: validates the sectors' probabilities, draws the
// winning sector by probability and turns the wheel so it stops on it.
//
// Rules in numbers:
//   - every sector's probability is in [0.1, 90] percent and they sum to 100
//     (within 10⁻⁶ relative); a wheel without sectors fails the same way;
//   - the draw: r uniform in [0, 100]; the first sector whose running sum
//     reaches r wins (the last one if rounding leaves none);
//   - the spin: back to 0° over 0.5 s (shortest way, linear), then the draw,
//     then k whole turns (k uniform in [minSpins, maxSpins]) ending at
//     k × 360 − a × s degrees for sector a (s = 360 / n), over `spinDuration`
//     seconds, out-cubic. So sector a is drawn centred a × s degrees
//     counter-clockwise from the pointer (at the top) on the wheel.
// Angles are the wheel's RectTransform::localRotationZ, counter-clockwise.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/components.h"

namespace game {

struct SectorData {
  sky::Ref<sky::GameObject> sectorUI;  // names the sector in messages
  float probability = 0;               // percent
};

class LuckSpinController : public sky::Component {
 public:
  sky::Ref<sky::RectTransform> wheel;
  std::vector<SectorData> sectors;
  sky::Ref<sky::RectTransform> pointer;  // must not be inside `wheel`
  sky::Ref<sky::Label> winText;          // hidden at start
  std::int32_t minSpins = 5;
  std::int32_t maxSpins = 8;
  float spinDuration = 5;  // seconds of game time
  float anglePerSector = 0;  // degrees; 360 / sector count, set at start (0 without sectors)

  // Logs why it fails.
  bool ValidateSectors() const;
  // The same test, silent.
  bool SectorsValid() const;
  // Starts the spin; false (and the wheel stays still) when the sectors are
  // invalid or there is no wheel.
  bool Spin();
  std::int32_t ChooseSector() const;
  // The sector drawn for the spin running or last run; -1 before any.
  std::int32_t chosenSector() const { return chosen_; }
  // The angle the running (or last) spin stops at.
  float targetAngle() const { return target_; }

  void Start() override;

 private:
  void TurnToTheDrawnSector();
  std::int32_t chosen_ = -1;
  float target_ = 0;
};

// The sector index under the pointer for a wheel turned to `z` degrees:
// ⌊(((z mod 360) + s/2) mod 360) / s⌋; -1 when s is not positive.
std::int32_t SectorUnderPointer(float z, float anglePerSector);

}  // namespace game
