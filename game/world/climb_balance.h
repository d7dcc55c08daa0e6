#pragma once
// Balance runs: a simulated player climbs the city by the game's own rules,
// fast (an hour of play in a few milliseconds), to show how long each roof
// takes for a way of playing.
//
// The rules are the game's: the numbers come from the components' own
// defaults (GameManager's growth, the player's speed and jumps, the height
// bonus spawner's stock, worths and refill pauses, the jump bonus top-up, the
// rebirth's price and growth, the keep-height reset) and the places from the
// city data (towers and their balconies, the bonus planes with the builder's
// plane rule, the spawn, the rebirth station, the egg shops and the plaza's
// jump offer) and the pet catalogue. What is modelled rather than played:
// - moving: straight lines at the player's speed (moved twice a frame, so
//   twice `moveSpeed`), an airborne run's time from the jump physics;
// - a climb: every rise within PlayerReach (climb_curve.h) of the current
//   jump height and jumps; bonuses on a balcony are taken on the way;
// - bonuses: placed like the spawner (a uniform plane, a uniform point, the
//   spacing, the clear circle at the spawn), at the spawner's pace;
// - an advertisement: `adSeconds` with the world stopped (as in the game);
// - no bots take bonuses, no interstitials, no luck wheel, no shop offers.
//
// Strategies (each player always heads for the lowest roof not yet won):
//   NoAds      declines every offer: each win resets the jump height to 1 m
//   Ads        watches every advertisement: keeps the height after a win and
//              takes the plaza's jump offer on each return
//   Rebirths   NoAds, and a paid rebirth whenever the wins allow it
//   Pets       NoAds, and spends wins on the dearest egg it can afford,
//              equipping the best four pets
//   RebirthsAndPets  both
#include <cstdint>
#include <string>
#include <vector>

#include "game/city/city_layout.h"
#include "game/city/climb_curve.h"

namespace game {

enum class BalanceStrategy { NoAds, Ads, Rebirths, Pets, RebirthsAndPets };
const char* BalanceStrategyName(BalanceStrategy s);
bool ParseBalanceStrategy(const std::string& name, BalanceStrategy& out);

// The game's numbers, world units and seconds unless said.
struct BalanceRules {
  float startJumpHeight = 10;
  int startJumps = 3;
  float resetJumpHeight = 1;
  float autoStep = 0.1f;  // jump height added every autoInterval
  float autoInterval = 5;
  float walkSpeed = 10;
  float gravity = 19.62f;  // as felt by the arc: two moves a frame
  float jumpCooldown = 0.1f;
  int maxHeightBonuses = 50;
  float bonusOffset = 1, bonusSpacing = 2, spawnClearRadius = 4;
  float spawnTimeMin = 10, spawnTimeMax = 30;
  std::vector<std::pair<float, float>> worths;  // worth -> weight
  int maxJumpBonuses = 10;
  int winsForRebirth = 10, winsIncrementStep = 5;
  float rebirthBonus = 0.5f, rebirthBonusIncrement = 0.1f;
  int petSlots = 4;
  float adSeconds = 30;
  float pickupSeconds = 0.3f;  // stepping onto a bonus
  float shopSeconds = 4;       // an egg's reveal, a rebirth's panel

  // Read from the game's components, with the city's values for the height
  // bonus spawner from its climb section (climb_loop.h).
  static BalanceRules FromGame(const sky::Json& climbSection = sky::Json::object());
};

struct BalancePlane {
  sky::Vec3 surface{0};
  sky::Vec2 size{1};
  int tower = -1, ledge = -1;  // a balcony's plane: its tower (lowest first) and balcony
};

struct BalancePet {
  std::string name;
  float multiplier = 0;  // game metres per automatic step
  int price = 0;
};

struct BalanceCity {
  std::vector<TowerClimb> towers;  // lowest first
  std::vector<BalancePlane> planes;
  sky::Vec3 spawn{0}, restore{0}, rebirthStation{0};
  sky::Vec3 jumpOffer{0};
  int jumpOfferJumps = 0;
  std::vector<std::pair<sky::Vec3, int>> eggShops;  // position, price
  std::vector<std::pair<sky::Vec3, float>> placedHeightBonuses;  // position, worth
  std::vector<sky::Vec3> placedJumpBonuses;
  std::vector<BalancePet> pets;

  static BalanceCity FromLayout(const CityLayout& layout, std::vector<BalancePet> pets);
};

struct BalanceSample {
  float time = 0, jumpHeight = 0;
  int jumps = 0, wins = 0, rebirths = 0, pets = 0;
};

struct BalanceRun {
  BalanceStrategy strategy = BalanceStrategy::NoAds;
  std::uint32_t seed = 0;
  std::vector<float> roofTimes;  // per tower, lowest first; < 0: not reached
  std::vector<BalanceSample> samples;  // every `sampleEvery` seconds
  // After each reset of the jump height (a declined keep-height offer, a
  // rebirth): seconds until the reach clears the lowest tower's first rise
  // again (< 0: never, within the run).
  std::vector<float> backOnFirstBalcony;
  int heightBonuses = 0, jumpBonuses = 0, ads = 0, rebirths = 0;
  std::vector<std::string> petsOwned;
  float endTime = 0;
  int RoofsReached() const;
};

struct BalanceOptions {
  float maxSeconds = 3600;
  int stopAfterRoofs = -1;  // stop once this many roofs are won (-1: all)
  float sampleEvery = 10;
};

BalanceRun SimulateClimber(const BalanceCity& city, const BalanceRules& rules, BalanceStrategy strategy,
                           std::uint32_t seed, const BalanceOptions& options = {});

}  // namespace game
