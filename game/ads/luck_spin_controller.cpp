/*
 * Validates the sector probabilities, draws a sector by weight and turns the wheel to the matching
 * angle. Spin first brings the wheel back to 0, and only when that tween completes does
 * TurnToTheDrawnSector draw the sector and the number of turns and start the long turn. Both steps
 * rely on anglePerSector, which Start computes and Spin fills in if it is still 0.
 */
#include "game/ads/luck_spin_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/core/random_streams.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"

namespace game {
namespace {

constexpr float kMinProbability = 0.1f, kMaxProbability = 90;

bool ApproximatelyHundred(float sum) {
  float tolerance = std::max(1e-6f * std::max(std::fabs(sum), 100.0f), std::numeric_limits<float>::min() * 8);
  return std::fabs(sum - 100) < tolerance;
}

// In percent, both ends included. As no sector may exceed 90 and the sum must be 100, a valid
// wheel has at least two sectors.
bool InRange(float p) { return p >= kMinProbability && p <= kMaxProbability; }

std::string SectorName(const SectorData& s) { return s.sectorUI ? s.sectorUI->name() : std::string("null"); }

}  // namespace

std::int32_t SectorUnderPointer(float z, float s) {
  // Written as a negation so that NaN is refused along with 0 and negative sizes.
  if (!(s > 0)) return -1;
  // fmod keeps the sign of its input, so a turn is added and the remainder taken again: -30
  // becomes 330.
  float a = std::fmod(std::fmod(z, 360.0f) + 360.0f, 360.0f);
  // Half a sector is added so that index 0 spans both sides of angle 0. With s = 45, an angle of
  // 350 shifts to 12.5 and gives 0, while 30 shifts to 52.5 and gives 1.
  float shifted = std::fmod(a + s / 2, 360.0f);
  return static_cast<std::int32_t>(std::floor(shifted / s));
}

// The same test as ValidateSectors, without the log messages.
bool LuckSpinController::SectorsValid() const {
  float sum = 0;
  for (const SectorData& s : sectors) {
    if (!InRange(s.probability)) return false;
    sum += s.probability;
  }
  return ApproximatelyHundred(sum);
}

bool LuckSpinController::ValidateSectors() const {
  float sum = 0;
  for (const SectorData& s : sectors) {
    if (!InRange(s.probability)) {
      sky::Log::Error(sky::Format("Сектор с UI элементом {0} имеет некорректную вероятность: {1}%", SectorName(s),
                                  s.probability));
      return false;
    }
    sum += s.probability;
  }
  if (ApproximatelyHundred(sum)) return true;
  sky::Log::Error(sky::Format("Сумма вероятностей всех секторов равна {0}%, должна быть 100%.", sum));
  return false;
}

void LuckSpinController::Start() {
  if (!ValidateSectors()) sky::Log::Error("Сумма вероятностей всех секторов должна быть равна 100%.");
  if (!pointer) {
    sky::Log::Error("Pointer (маячок) не задан в инспекторе.");
  } else if (wheel && pointer->transform().IsChildOf(wheel->transform())) {
    sky::Log::Error(
        "Pointer (маячок) не должен быть дочерним объектом Wheel. Пожалуйста, переместите его в другую часть "
        "иерархии.");
  }
  // Without sectors there is no sector size (and no spin).
  anglePerSector = sectors.empty() ? 0.0f : 360.0f / static_cast<float>(sectors.size());
  if (wheel) wheel->localRotationZ = 0;
  if (winText) winText->gameObject().SetActive(false);
}

std::int32_t LuckSpinController::ChooseSector() const {
  if (sectors.empty()) return -1;
  float r = RandomFor(world(), kWheelStream).Real(0, 100);
  float sum = 0;
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    // Running sums split 0 to 100 into one stretch per sector. With 20, 30 and 50, a draw of 45
    // passes 20 and stops at 50, giving index 1; a draw of exactly 20 gives index 0.
    sum += sectors[i].probability;
    if (sum >= r) return static_cast<std::int32_t>(i);
  }
  // Rounding can leave the total just under the draw; the last sector takes that remainder.
  return static_cast<std::int32_t>(sectors.size()) - 1;
}

bool LuckSpinController::Spin() {
  if (!ValidateSectors() || !wheel) {
    sky::Log::Error("Невозможно начать кручение из-за некорректных данных секторов.");
    return false;
  }
  // The division is sound because validation has already refused an empty list, whose sum is 0.
  if (!(anglePerSector > 0)) anglePerSector = 360.0f / static_cast<float>(sectors.size());
  sky::RectTransform* w = wheel.get();
  sky::Tween::ToAngle(
      *w, [w] { return w->localRotationZ; }, [w](float z) { w->localRotationZ = z; }, 0.0f, 0.5f,
      sky::RotateMode::Fast)
      .SetEase(sky::Ease::Linear)
      .OnComplete([this] { TurnToTheDrawnSector(); })
      .SetLink(*this);
  return true;
}

void LuckSpinController::TurnToTheDrawnSector() {
  // The wheel may have been destroyed during the half second of the return turn.
  if (!wheel) return;
  // The sector is drawn before the turns from the same stream; swapping the two would change both
  // results for a given sequence.
  chosen_ = ChooseSector();
  const int k = RandomFor(world(), kWheelStream).Int(minSpins, maxSpins);
  const float s = anglePerSector;
  // The half sectors cancel, leaving k * 360 - s * chosen_. With 8 sectors, k = 5 and sector 2,
  // that is 1800 - 90 = 1710 degrees.
  target_ = s / 2 + (static_cast<float>(k) * 360 - (s * static_cast<float>(chosen_) + s / 2));
  sky::RectTransform* w = wheel.get();
  w->localRotationZ = 0;
  sky::Tween::ToAngle(
      *w, [w] { return w->localRotationZ; }, [w](float z) { w->localRotationZ = z; }, target_, spinDuration,
      sky::RotateMode::FastBeyond360)
      .SetEase(sky::Ease::OutCubic)
      .SetLink(*this);
}

}  // namespace game
