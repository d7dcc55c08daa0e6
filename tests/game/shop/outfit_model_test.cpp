// The outfit model: collect, full apply, category apply, the shop model's
// initialisation, and the components' messages.
#include <gtest/gtest.h>

#include "game/core/character_animator.h"
#include "game/shop/player_outfit.h"
#include "tests/game/shop/outfit_fixture.h"
#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

// Builds small parts hierarchies, changes them through the collect and apply functions, and
// compares what is read back with an expected configuration. A look travels from CategoryDef lists
// through BuildParts into game objects and comes back out through CollectOutfit as an
// OutfitConfig, so a wrong flag shows up as a readable difference between configurations. The
// later tests put the shop components on the same hierarchies and also read their log lines. A
// component needs its partsParent set before its methods are called, and tests that loop destroy
// their models and step a frame between rounds.
constexpr const char* kPlayerNoParts = "PlayerOutfit: partsParent is null!";
constexpr const char* kPlayerNoConfig = "PlayerOutfit: outfitConfig is null!";
constexpr const char* kApplyDone = "ShopPlayerInventoryApply: Конфигурация инвентаря применена к модели.";

class OutfitModel : public sky::testing::GameTestContext {
 protected:
  // Each call builds a separate root, so a test can hold two models at once under different names.
  // The world owns them; the caller gets a reference.
  sky::GameObject& Parts(const std::vector<CategoryDef>& defs, const std::string& name = "Parts") {
    return BuildParts(world(), defs, name);
  }
};

TEST_F(OutfitModel, CollectGivesAnEntryForEveryCategoryInChildOrder) {
  // Wearing takes the definitions by value and returns a changed copy, so calls nest, one category
  // per call.
  auto& parts = Parts(Wearing(Wearing(SmallWardrobe(), "Top", {"T01"}), "Shoes", {"S03"}));
  // Hair and Bag wear nothing, yet each must have an entry with an empty list. The order is that
  // of SmallWardrobe, because BuildParts creates the children in that order.
  OutfitConfig expected{{"Top", {"T01"}}, {"Shoes", {"S03"}}, {"Hair", {}}, {"Bag", {}}};
  EXPECT_EQ(CollectOutfit(parts), expected);
}

TEST_F(OutfitModel, AnItemWornUnderAnInactiveCategoryStillCounts) {
  auto defs = Wearing(SmallWardrobe(), "Hair", {"H02"});
  // Index 2 is Hair in SmallWardrobe. H02 keeps its own active flag while its parent is off, so
  // this look is found by the item's own flag and not by its visibility.
  defs[2].active = false;
  // The entry is read in the same expression that makes the collected configuration, while that
  // temporary is still alive.
  EXPECT_EQ(*FindOutfitEntry(CollectOutfit(Parts(defs)), "Hair"), (OutfitEntry{"Hair", {"H02"}}));
}

TEST_F(OutfitModel, FullAndCategoryApplyDifferOnCategoriesTheConfigurationDoesNotName) {
  struct Case {
    const char* what;
    bool full;
    OutfitConfig expected;
  };
  // The model starts with one item worn in each category, and this names Top alone, so the other
  // three show how the two applies differ.
  const OutfitConfig onlyTop{{"Top", {"T02"}}};
  const Case cases[] = {
      {"full apply empties every other category", true, {{"Top", {"T02"}}, {"Shoes", {}}, {"Hair", {}}, {"Bag", {}}}},
      {"category apply changes Top only", false, {{"Top", {"T02"}}, {"Shoes", {"S01"}}, {"Hair", {"H01"}}, {"Bag", {"B01"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto defs = Wearing(Wearing(Wearing(Wearing(SmallWardrobe(), "Top", {"T01"}), "Shoes", {"S01"}), "Hair", {"H01"}),
                        "Bag", {"B01"});
    auto& parts = Parts(defs);
    if (c.full)
      ApplyOutfit(onlyTop, parts);
    else
      ApplyOutfitCategories(onlyTop, parts);
    EXPECT_EQ(CollectOutfit(parts), c.expected);
    world().Destroy(&parts);
    // Destroyed objects leave at the end of a frame, so one is stepped before the next round
    // builds another "Parts".
    StepFrames(1);
  }
}

TEST_F(OutfitModel, UnknownCategoriesAndPiecesAreSkippedByBothApplies) {
  // Three kinds of miss: Head is no category of the model, T99 stands beside a piece that exists,
  // and Mohawk is the sole piece listed for Hair.
  const OutfitConfig config{{"Head", {"Head01"}}, {"Top", {"T03", "T99"}}, {"Hair", {"Mohawk"}}};
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "full apply" : "category apply");
    auto& parts = Parts(Wearing(SmallWardrobe(), "Hair", {"H01"}));
    if (full)
      ApplyOutfit(config, parts);
    else
      ApplyOutfitCategories(config, parts);
    OutfitConfig got = CollectOutfit(parts);
    // An unknown category is not created by the apply, so it has no entry afterwards.
    EXPECT_EQ(FindOutfitEntry(got, "Head"), nullptr);
    EXPECT_EQ(FindOutfitEntry(got, "Top")->items, std::vector<std::string>{"T03"});
    EXPECT_TRUE(FindOutfitEntry(got, "Hair")->items.empty());  // listed, but nothing of it exists
    world().Destroy(&parts);
    StepFrames(1);
  }
}

TEST_F(OutfitModel, AFullApplyWearsEveryListedItemAndTheShopModelKeepsTheFirst) {
  auto& player = Parts(SmallWardrobe(), "PlayerParts");
  auto& preview = Parts(SmallWardrobe(), "PreviewParts");
  ApplyOutfit({{"Hair", {"H02", "H01"}}}, player);
  // The configuration lists H02 before H01, but the collected list is in child order.
  EXPECT_EQ(FindOutfitEntry(CollectOutfit(player), "Hair")->items, (std::vector<std::string>{"H01", "H02"}));

  auto& inv = preview.AddComponent<ShopPlayerInventory>();
  inv.partsParent = &preview;
  ApplyOutfit(CollectOutfit(player), preview);
  inv.InitializeShopModel();
  // The first item is the first child, H01, and not H02, which the configuration listed first.
  EXPECT_EQ(FindOutfitEntry(CollectOutfit(preview), "Hair")->items, std::vector<std::string>{"H01"});
  EXPECT_TRUE(log().Contains("ShopPlayerInventory: Установлен активный предмет H01 в категории Hair"));
}

TEST_F(OutfitModel, TheShopModelSwitchesOffAnythingBelowAnItem) {
  auto& parts = Parts(Wearing(SmallWardrobe(), "Top", {"T02"}));
  // A plain child without a BodyPiece, placed one level below the worn item.
  auto& stripe = world().CreateObject("Stripe", parts.FindChild("Top/T02"));
  auto& inv = parts.AddComponent<ShopPlayerInventory>();
  inv.partsParent = &parts;
  inv.InitializeShopModel();
  EXPECT_FALSE(stripe.activeSelf());
  EXPECT_TRUE(parts.FindChild("Top/T02")->activeSelf());
}

TEST_F(OutfitModel, TheShopModelKeepsTheVisibleBlocksOfTheItemItWears) {
  auto& parts = Parts(Wearing(SmallWardrobe(), "Top", {"T02"}));
  auto& torso = world().CreateObject("Torso", parts.FindChild("Top/T02"));
  // This component is what sets Torso apart from the plain Stripe of the previous test, which is
  // switched off.
  torso.AddComponent<BodyPiece>();
  auto& inv = parts.AddComponent<ShopPlayerInventory>();
  inv.partsParent = &parts;
  inv.InitializeShopModel();
  // Checked in the hierarchy, so the category and the item above the block must be on as well.
  EXPECT_TRUE(torso.activeInHierarchy());
}

TEST_F(OutfitModel, CollectThenApplyCopiesALookBetweenTwoModels) {
  // Each look names the four categories in child order. CollectOutfit returns an entry for each of
  // them, so a shorter look would not compare equal.
  const std::vector<OutfitConfig> looks = {
      {{"Top", {"T03"}}, {"Shoes", {"S02"}}, {"Hair", {}}, {"Bag", {"B01"}}},
      {{"Top", {}}, {"Shoes", {}}, {"Hair", {"H01", "H02"}}, {"Bag", {}}},
  };
  for (const OutfitConfig& look : looks) {
    auto& from = Parts(SmallWardrobe(), "From");
    // The target starts in T01, which neither look contains, so a copy that only added items would
    // fail.
    auto& to = Parts(Wearing(SmallWardrobe(), "Top", {"T01"}), "To");
    ApplyOutfit(look, from);
    ApplyOutfit(CollectOutfit(from), to);
    EXPECT_EQ(CollectOutfit(to), look);
    world().Destroy(&from);
    world().Destroy(&to);
    StepFrames(1);
  }
}

TEST_F(OutfitModel, MissingReferencesAreReportedWithTheirMessages) {
  auto& go = world().CreateObject("Character");
  auto& outfit = go.AddComponent<PlayerOutfit>();
  go.AddComponent<ShopPlayerInventory>();
  go.AddComponent<ShopPlayerInventoryApply>();
  // These are logged while the components are added, with no frame stepped.
  for (const char* text : {"PlayerOutfit: PartsParent не назначен в инспекторе.",
                           "ShopPlayerInventory: PartsParent не назначен в инспекторе.",
                           "ShopPlayerInventory: ShopPlayerInventoryApply не назначен в инспекторе.",
                           "ShopPlayerInventoryApply: PartsParent не назначен в инспекторе."})
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, text)) << text;

  EXPECT_TRUE(outfit.CollectOutfit().empty());
  // The message logged on adding the component has a different text, so the count is 1 for the one
  // call above.
  EXPECT_EQ(log().Count(kPlayerNoParts), 1);
  // With the parts in place, the null configuration is what is left for ApplyOutfit to report.
  outfit.partsParent = &Parts(SmallWardrobe());
  outfit.ApplyOutfit(nullptr);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kPlayerNoConfig));
}

TEST_F(OutfitModel, TheHandOverToThePlayerLogsEachItemAndTheEnd) {
  auto& player = Parts(Wearing(SmallWardrobe(), "Top", {"T01"}), "PlayerParts");
  auto& preview = Parts(Wearing(SmallWardrobe(), "Top", {"T02"}), "PreviewParts");
  auto& apply = player.AddComponent<ShopPlayerInventoryApply>();
  apply.partsParent = &player;
  auto& inv = preview.AddComponent<ShopPlayerInventory>();
  inv.partsParent = &preview;
  inv.targetApplyScript = &apply;
  // Adding the components before their references were set has already logged errors; clearing
  // leaves just the hand-over's lines.
  log().Clear();
  inv.CollectAndApplyInventory();
  EXPECT_EQ(CollectOutfit(player), CollectOutfit(preview));
  EXPECT_TRUE(log().Contains("ShopPlayerInventory: Категория Top содержит 1 активных предметов: T02"));
  EXPECT_TRUE(log().Contains("ShopPlayerInventory: Собрана конфигурация инвентаря: Top, Shoes, Hair, Bag"));
  // The player's old item is logged as well as the new one: T01 goes off and T02 goes on.
  EXPECT_TRUE(log().Contains("ShopPlayerInventoryApply: Предмет T01 установлен в False"));
  EXPECT_TRUE(log().Contains("ShopPlayerInventoryApply: Предмет T02 установлен в True"));
  // The closing line comes once for the whole hand-over, not once per category.
  EXPECT_EQ(log().Count(kApplyDone), 1);
}

}  // namespace
}  // namespace game::testing
