// The pet catalogue file and the one model builder.
#include <map>
#include <set>

#include "engine/render/render.h"
#include "game/pets/pet_catalogue.h"
#include "tests/game/pets/pets_fixture.h"

namespace game::testing {
namespace {

// The counts are lower bounds, so pets can be added freely. Prices and rarities are matched
// exactly: a fourth price or a missing rarity fails here.
TEST(PetCatalogue, TheShippedCatalogueHasTwelveUniquePetsOverThreePricesAndFiveRarities) {
  std::vector<PetDef> pets = LoadPetCatalogue();
  ASSERT_GE(pets.size(), 12u);
  std::set<std::string> names;
  // Prices are cut to whole numbers before grouping, so 5 and 5.5 would count as one egg shop.
  std::map<int, int> byPrice;
  std::set<float> rarities;
  for (const PetDef& p : pets) {
    names.insert(p.name);
    byPrice[static_cast<int>(p.price)]++;
    rarities.insert(p.rarity);
    EXPECT_GT(p.multiplier, 0) << p.name;
  }
  // A set drops repeats, so two pets sharing a name would leave it smaller than the list.
  EXPECT_EQ(names.size(), pets.size());
  EXPECT_EQ(byPrice.size(), 3u);
  for (auto& [price, count] : byPrice) EXPECT_GE(count, 3) << "three pets or more per egg shop: " << price;
  EXPECT_EQ(rarities, (std::set<float>{1, 2, 3, 4, 5}));
}

// Four entries go in and two pets come out: the second Bo and the entry with no name are dropped,
// while Zig is kept with a replacement body.
TEST(PetCatalogue, RepeatedNamesAndUnknownBodiesAreReportedNotBuilt) {
  sky::LogCapture log;
  std::vector<PetDef> pets = ParsePetCatalogue(R"({"pets": [
      {"name": "Bo", "body": "dog", "multiplier": 3, "price": 5, "rarity": 2, "fly": false},
      {"name": "Bo", "body": "cat"},
      {"name": "Zig", "body": "zebra", "colors": {"main": "#ff0000", "second": "bad"}},
      {"body": "cat"}]})");
  ASSERT_EQ(pets.size(), 2u);
  EXPECT_EQ(pets[0].body, "dog");
  EXPECT_FLOAT_EQ(pets[0].multiplier, 3);
  EXPECT_EQ(pets[1].body, "cat");
  EXPECT_EQ(pets[1].main, sky::Color::Hex(0xFF0000));
  // An unreadable colour keeps the default and does not spoil the main colour beside it.
  EXPECT_EQ(pets[1].second, PetDef{}.second);
  EXPECT_TRUE(log.Contains(sky::LogLevel::Error, "PetCatalogue: the name Bo is used twice; the second pet is skipped"));
  EXPECT_TRUE(log.Contains(sky::LogLevel::Warning, "PetCatalogue: unknown body zebra for Zig; built as a cat"));
  // Text that is not valid JSON gives an empty list.
  EXPECT_TRUE(ParsePetCatalogue("{nope").empty());
}

class PetModels : public sky::testing::GameTestContext {};

TEST_F(PetModels, EveryBodyBuildsAModelFlyersWithWingsWalkersOnTheGround) {
  for (const std::string& body : PetBodyNames()) {
    SCOPED_TRACE(body);
    auto& root = world().CreateObject(body);
    PetDef d;
    d.name = body;
    d.body = body;
    sky::GameObject& model = BuildPetModel(world(), root, d, 0);
    auto renderers = model.GetComponentsInChildren<sky::MeshRenderer>(true);
    EXPECT_GE(renderers.size(), 8u) << "reads as a creature: head, eyes, ears or wings...";
    // Both wings must be found, so a model with just one counts as wingless and fails for a flier.
    const bool winged = model.FindChild("Body/WingL") && model.FindChild("Body/WingR");
    const bool flier = body == "chick" || body == "bee" || body == "owl" || body == "bat" || body == "dragon";
    EXPECT_EQ(winged, flier);
    // Starts far above any model, so the first renderer always lowers it.
    float lowest = 1e9f;
    for (auto* r : renderers) lowest = std::min(lowest, r->bounds().min().y);
    if (flier)
      EXPECT_GT(lowest, -0.6f);
    else
      EXPECT_NEAR(lowest, -1.0f, 0.05f) << "feet on the ground, one unit below the slot";
  }
}

}  // namespace
}  // namespace game::testing
