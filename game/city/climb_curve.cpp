#include "game/city/climb_curve.h"

#include <algorithm>
#include <cmath>

namespace game {

float PlayerReach(float jumpHeight, int jumps) {
  if (!(jumpHeight > 0) || jumps <= 0) return 0;
  return std::max(0.0f, jumps * jumpHeight * kChainShare - kStepOver);
}

float JumpHeightToClear(float rise, int jumps) {
  if (jumps <= 0) return INFINITY;
  return (std::max(rise, 0.0f) + kStepOver) / (jumps * kChainShare);
}

namespace {

// The height a bot's run reaches: a jump every second, each replacing the
// vertical speed; the last one rises to its top.
float BotLift(float h, int jumps) {
  constexpr float g = 9.81f, interval = 1.0f;
  const float v0 = std::sqrt(2 * g * h);
  // One second after a take-off (the next jump leaves from there).
  const float y1 = v0 * interval - 0.5f * g * interval * interval;
  return (jumps - 1) * std::max(0.0f, y1) + h;
}

}  // namespace

float BotJumpHeightToClear(float rise, int jumps) {
  if (jumps <= 0) return INFINITY;
  const float need = std::max(rise, 0.0f) + kStepOver;
  float lo = 0, hi = std::max(need, 1.0f);
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (lo + hi);
    (BotLift(mid, jumps) >= need ? hi : lo) = mid;
  }
  return hi;
}

float TowerClimb::MaxRise() const { return rises.empty() ? 0 : *std::max_element(rises.begin(), rises.end()); }

std::vector<TowerClimb> TowerClimbsOf(const CityLayout& layout) {
  std::vector<TowerClimb> out;
  for (const BuildingDef& b : layout.buildings) {
    if (!b.skyscraper) continue;
    TowerClimb t;
    t.name = b.name;
    t.position = b.position;
    t.height = b.height;
    for (const LedgeDef& l : LedgesOf(b, layout.plazaCenter)) t.ledgeHeights.push_back(l.center.y);
    std::sort(t.ledgeHeights.begin(), t.ledgeHeights.end());
    float floor = 0;
    for (float y : t.ledgeHeights) {
      t.rises.push_back(y - floor);
      floor = y;
    }
    t.rises.push_back(b.height + 0.3f - floor);  // the roof's top
    out.push_back(std::move(t));
  }
  std::stable_sort(out.begin(), out.end(), [](const TowerClimb& a, const TowerClimb& c) { return a.height < c.height; });
  return out;
}

}  // namespace game
