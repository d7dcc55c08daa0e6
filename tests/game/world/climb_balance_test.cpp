// The city's climb curve and the balance runs over it: every tower asks for
// more jump height than the one before, only the first is within the starting
// jump, and simulated players of every strategy win every roof.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/city/city_scene.h"
#include "game/pets/pet_catalogue.h"
#include "game/world/climb_balance.h"

namespace game {
namespace {

class ShippedBalance : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto layout = LoadCityLayout(CityLayoutPath("city.json"), &error);
    ASSERT_TRUE(layout) << error;
    std::vector<BalancePet> pets;
    for (const PetDef& p : LoadPetCatalogue()) pets.push_back({p.name, p.multiplier, static_cast<int>(p.price)});
    city = BalanceCity::FromLayout(*layout, pets);
    rules = BalanceRules::FromGame(layout->sections["climb"]);
  }
  BalanceCity city;
  BalanceRules rules;
};

constexpr BalanceStrategy kStrategies[] = {BalanceStrategy::NoAds, BalanceStrategy::Ads, BalanceStrategy::Rebirths,
                                           BalanceStrategy::Pets, BalanceStrategy::RebirthsAndPets};

TEST_F(ShippedBalance, TheRulesAreTheGamesOwn) {
  EXPECT_FLOAT_EQ(rules.startJumpHeight, 10);
  EXPECT_EQ(rules.startJumps, 3);
  EXPECT_FLOAT_EQ(rules.resetJumpHeight, 1);
  EXPECT_FLOAT_EQ(rules.autoStep, 0.1f);
  EXPECT_FLOAT_EQ(rules.walkSpeed, 10);  // moved twice a frame
  // The spawner's own stock, and the smaller one the city sets for it.
  EXPECT_EQ(BalanceRules::FromGame().maxHeightBonuses, 50);
  EXPECT_LT(rules.maxHeightBonuses, 50);
  EXPECT_EQ(rules.worths.size(), 4u);
  EXPECT_EQ(rules.winsForRebirth, 10);
  EXPECT_FLOAT_EQ(rules.rebirthBonus, 0.5f);
  EXPECT_EQ(city.towers.size(), 12u);
  EXPECT_FALSE(city.eggShops.empty());
  EXPECT_FALSE(city.pets.empty());
  EXPECT_EQ(city.placedJumpBonuses.size(), 5u);
}

TEST_F(ShippedBalance, EachTowerAsksForMoreJumpHeightAndOnlyTheFirstIsWithinTheStartingJump) {
  const float startReach = PlayerReach(rules.startJumpHeight, rules.startJumps);
  float last = 0;
  for (std::size_t i = 0; i < city.towers.size(); ++i) {
    const TowerClimb& t = city.towers[i];
    SCOPED_TRACE(t.name);
    if (i > 0) {
      EXPECT_GT(t.MaxRise(), last);
    }
    last = t.MaxRise();
    if (i == 0) {
      EXPECT_LE(t.MaxRise(), startReach);
    } else {
      EXPECT_GT(t.rises.front(), startReach);
    }
  }
  // The tallest needs several times the starting jump height (with the starting jumps).
  EXPECT_GE(JumpHeightToClear(city.towers.back().MaxRise(), rules.startJumps), 5 * rules.startJumpHeight);
}

// The short run ctest keeps: a tower that becomes unclimbable stops it.
TEST_F(ShippedBalance, ASeededShortRunWinsTheFirstThreeRoofsWithEveryStrategy) {
  for (BalanceStrategy s : kStrategies) {
    SCOPED_TRACE(BalanceStrategyName(s));
    BalanceOptions o;
    o.maxSeconds = 20 * 60;
    o.stopAfterRoofs = 3;
    const BalanceRun r = SimulateClimber(city, rules, s, 7, o);
    ASSERT_EQ(r.RoofsReached(), 3);
    EXPECT_LT(r.roofTimes[0], 60);  // a new player's first roof within a minute
    EXPECT_LT(r.roofTimes[0], r.roofTimes[1]);
    EXPECT_LT(r.roofTimes[1], r.roofTimes[2]);
  }
}

TEST_F(ShippedBalance, EveryStrategyWinsEveryRoofAndRebirthsAndPetsAreSooner) {
  struct Case {
    BalanceStrategy strategy;
    float tallestWithin;  // minutes, the mean over the seeds
  };
  const Case cases[] = {{BalanceStrategy::NoAds, 52},    {BalanceStrategy::Ads, 30},
                        {BalanceStrategy::Rebirths, 35}, {BalanceStrategy::Pets, 45},
                        {BalanceStrategy::RebirthsAndPets, 35}};
  constexpr int kSeeds = 3;
  float noAds = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(BalanceStrategyName(c.strategy));
    std::vector<float> roofs(city.towers.size(), 0);  // minutes, the mean over the seeds
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      BalanceOptions o;
      o.maxSeconds = 120 * 60;
      const BalanceRun r = SimulateClimber(city, rules, c.strategy, seed, o);
      ASSERT_EQ(r.RoofsReached(), static_cast<int>(city.towers.size())) << "seed " << seed;
      for (std::size_t i = 0; i < roofs.size(); ++i) roofs[i] += r.roofTimes[i] / 60 / kSeeds;
      // Back on the first balconies in about half a minute after every reset
      // (the last one may end the run).
      for (std::size_t i = 0; i + 1 < r.backOnFirstBalcony.size(); ++i) {
        EXPECT_GE(r.backOnFirstBalcony[i], 0);
        EXPECT_LE(r.backOnFirstBalcony[i], 40);
      }
    }
    const float tallest = roofs.back();
    EXPECT_LE(tallest, c.tallestWithin);
    if (c.strategy == BalanceStrategy::NoAds) {
      EXPECT_GE(tallest, 38);  // not a sprint either
      noAds = tallest;
      // From the third roof on, each comes at least a minute and a half after the
      // one before, and the waits grow: the last three together take half as
      // long again as the three from the third.
      for (std::size_t i = 2; i < roofs.size(); ++i) {
        SCOPED_TRACE(city.towers[i].name);
        EXPECT_GE(roofs[i] - roofs[i - 1], 1.5f);
      }
      const std::size_t n = roofs.size();
      EXPECT_GT(roofs[n - 1] - roofs[n - 4], 1.5f * (roofs[4] - roofs[1]));
    } else {
      EXPECT_LT(tallest, noAds * 0.8f);
    }
  }
}

TEST_F(ShippedBalance, TheSameSeedGivesTheSameRun) {
  const BalanceRun a = SimulateClimber(city, rules, BalanceStrategy::Pets, 11);
  const BalanceRun b = SimulateClimber(city, rules, BalanceStrategy::Pets, 11);
  EXPECT_EQ(a.roofTimes, b.roofTimes);
  EXPECT_EQ(a.petsOwned, b.petsOwned);
  ASSERT_EQ(a.samples.size(), b.samples.size());
}

TEST(ClimbCurve, ReachAndNeededJumpHeightAgree) {
  struct Case {
    float rise;
    int jumps;
  };
  const Case cases[] = {{8, 3}, {22, 3}, {46, 4}, {214, 4}, {0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rise);
    const float h = JumpHeightToClear(c.rise, c.jumps);
    EXPECT_NEAR(PlayerReach(h, c.jumps), c.rise, 1e-3f);
    // A bot's once-a-second rhythm cuts tall jumps short: it needs more for a tall rise.
    if (c.rise >= 40) {
      EXPECT_GT(BotJumpHeightToClear(c.rise, c.jumps), h);
    }
  }
  EXPECT_EQ(PlayerReach(0, 3), 0);
  EXPECT_EQ(PlayerReach(10, 0), 0);
  EXPECT_TRUE(std::isinf(JumpHeightToClear(10, 0)));
}

}  // namespace
}  // namespace game
