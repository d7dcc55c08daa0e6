#pragma once
// The climb curve: which jump height clears which rise, and the rises of every
// tower of a city layout (street -> balcony -> ... -> roof).
//
// A player chains the jumps of one airborne run at their tops (every jump
// reaches the jump height above where it leaves), so `jumps` jumps of height h
// lift the feet about jumps x h; stepping over a balcony's edge from beside it
// costs a little of that. A rise r is within reach when
//     jumps x h x kChainShare >= r + kStepOver.
// A bot jumps once a second whatever its height (docs/bots.md), so a tall
// jump of a bot is cut short by the next one; `BotJumpHeightToClear` follows
// that rhythm (gravity 9.81, one move per frame).
#include <string>
#include <vector>

#include "game/city/city_layout.h"

namespace game {

inline constexpr float kChainShare = 0.95f;  // of jumps x height, the run's useful lift
inline constexpr float kStepOver = 2.0f;     // world units to get over a balcony's edge

// The rise (world units) one airborne run of `jumps` jumps of `jumpHeight` clears.
float PlayerReach(float jumpHeight, int jumps);
// The jump height (world units) a player with `jumps` jumps needs for `rise`.
float JumpHeightToClear(float rise, int jumps);
// The jump height a bot with `jumps` jumps, one a second, needs for `rise`.
float BotJumpHeightToClear(float rise, int jumps);

struct TowerClimb {
  std::string name;
  sky::Vec2 position{0};
  float height = 0;
  std::vector<float> ledgeHeights;  // balcony tops, bottom to top
  std::vector<float> rises;         // street to the first balcony, ..., the top balcony to the roof
  float MaxRise() const;
};

// Every skyscraper of `layout`, lowest first (the order of the city's win values).
std::vector<TowerClimb> TowerClimbsOf(const CityLayout& layout);

}  // namespace game
