// The "offers" section of the city data: defaults, every field, bad entries.
#include "game/ads/offers_data.h"

#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

// The fixture has the same name as the parsed struct, so inside these tests the bare name means
// this class and a parse result has to be spelled game::OffersData.
class OffersData : public sky::testing::GameTestContext {};

// An empty object, not a missing one: the lists stay empty and each number falls back to its own
// default.
TEST_F(OffersData, AnEmptySectionGivesTheDefaults) {
  game::OffersData d = ParseOffersData(nlohmann::json::object());
  EXPECT_TRUE(d.offerZones.empty());
  EXPECT_TRUE(d.adZones.empty());
  EXPECT_TRUE(d.sectors.empty());
  EXPECT_FLOAT_EQ(d.interstitialCooldown, 180);
  EXPECT_FLOAT_EQ(d.countdownDuration, 2);
  EXPECT_FLOAT_EQ(d.wheelCooldown, 300);
  EXPECT_EQ(d.minSpins, 5);
  EXPECT_EQ(d.maxSpins, 8);
  EXPECT_FLOAT_EQ(d.spinDuration, 5);
}

// Good and bad entries sit side by side in the same lists, so a parser that gave up at the first
// bad entry would fail here as well as one that let it through.
TEST_F(OffersData, EntriesAreReadAndBadOnesSkippedWithTheirReason) {
  auto j = nlohmann::json::parse(R"({
    "offerZones": [
      {"name": "A", "kind": "shop", "position": [1, 2, 3], "wins": 4, "jumps": 5},
      {"name": "B", "ledge": "Tower01/Ledge02", "jumps": 2},
      {"name": "C", "kind": "gift"}
    ],
    "interstitials": {"cooldown": 60, "zones": [{"position": [7, 0, 9], "radius": 12}, {"radius": 3}]},
    "wheel": {"cooldown": 90, "sectors": [
      {"reward": "Height", "amount": 500, "probability": 60, "color": "#FF0000"},
      {"reward": "Gems", "probability": 40},
      {"reward": "Jumps", "amount": 2, "probability": 40, "color": "red"}
    ]}
  })");
  game::OffersData d = ParseOffersData(j);
  // Of three zones A and B remain, in file order. B names no kind and is read as rewarded; C is
  // dropped because "gift" is neither of the two kinds.
  ASSERT_EQ(d.offerZones.size(), 2u);
  EXPECT_TRUE(d.offerZones[0].shop);
  EXPECT_EQ(d.offerZones[0].position, sky::Vec3(1, 2, 3));
  EXPECT_EQ(d.offerZones[0].wins, 4);
  EXPECT_EQ(d.offerZones[0].jumps, 5);
  EXPECT_FALSE(d.offerZones[1].shop);
  EXPECT_EQ(d.offerZones[1].ledge, "Tower01/Ledge02");
  // The second interstitial zone has a radius but no position.
  ASSERT_EQ(d.adZones.size(), 1u);
  EXPECT_FLOAT_EQ(d.adZones[0].radius, 12);
  EXPECT_FLOAT_EQ(d.interstitialCooldown, 60);
  ASSERT_EQ(d.sectors.size(), 1u);
  EXPECT_EQ(d.sectors[0].reward, RewardType::Height);
  EXPECT_FLOAT_EQ(d.sectors[0].amount, 500);
  // FF is 255 of 255, so the red channel reads 1.
  EXPECT_FLOAT_EQ(d.sectors[0].color.r, 1);
  EXPECT_FLOAT_EQ(d.wheelCooldown, 90);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "Offers: offer zone skipped (kind must be \"rewarded\" or \"shop\")"));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "Offers: interstitial zone skipped"));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "Offers: wheel sector skipped (unknown reward \"Gems\")"));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "Offers: wheel sector skipped (colour must read \"#rrggbb\")"));
}

}  // namespace
}  // namespace game::testing
