// The outfit shop: opening from the player's look, browsing the category
// panels, confirming through a rewarded advertisement, closing unchanged.
#include <gtest/gtest.h>

#include "tests/game/shop/shop_fixture.h"

namespace game::testing {
namespace {

// Plays the outfit shop on the stage from BuildShop and checks which items the player and the
// preview wear. Opening copies the player's look to the preview, the category panels change the
// preview, and the buy button hands the preview's look and the typed name to the player once the
// advertisement has been watched. Closing by the exit button leaves the player as they were. Tests
// that confirm call MakeCas before BuildShop, and step frames after the click before reading the
// player.
constexpr const char* kAdFailed = "Shop: Ошибка показа рекламы";
// The prefix is the panel object's name, which BuildShop forms from the category name and "Panel".
constexpr const char* kEmptyList = "BagPanel: Список предметов пуст";

using Items = std::vector<std::string>;

class OutfitShop : public ShopTest {};

TEST_F(OutfitShop, OpeningShowsOnlyTheFirstOfTwoWornItemsAndConfirmingKeepsThatOne) {
  MakeCas(AdNetworkMode::Instant);
  // The preview starts bare, so what it wears after opening was taken from the player.
  Shop s = BuildShop(Wearing(Wearing(SmallWardrobe(), "Hair", {"H01", "H02"}), "Top", {"T02"}), SmallWardrobe());
  s.shop->OpenShop();
  // Two hair items on the player become one on the preview, the first in child order.
  EXPECT_EQ(Worn(*s.previewParts, "Hair"), Items{"H01"});
  EXPECT_EQ(Worn(*s.previewParts, "Top"), Items{"T02"});
  s.shop->OnBuyButtonClick();
  StepFrames(2);
  EXPECT_EQ(Worn(*s.playerParts, "Hair"), Items{"H01"});
  EXPECT_FALSE(s.shop->IsShopOpen());
}

TEST_F(OutfitShop, PlusPastTheLastBagTakesTheBagOffAndConfirmingGivesThePlayerNone) {
  MakeCas(AdNetworkMode::Instant);
  Shop s = BuildShop(Wearing(SmallWardrobe(), "Bag", {"B01"}), SmallWardrobe());
  s.shop->OpenShop();
  ASSERT_EQ(Worn(*s.previewParts, "Bag"), Items{"B01"});
  // Bag has one item, so a step forward from B01 lands on the nothing step.
  s.panels["Bag"]->buttonPlus->Click();
  EXPECT_TRUE(Worn(*s.previewParts, "Bag").empty());
  s.shop->buyButton->Click();
  StepFrames(2);
  // An empty category is handed over too; otherwise the player would keep B01.
  EXPECT_TRUE(Worn(*s.playerParts, "Bag").empty());
}

TEST_F(OutfitShop, PlusAndMinusStepThroughTheItemsWithANothingStepBetweenLastAndFirst) {
  struct Case {
    const char* start;  // worn at the start, "" for none
    int direction;
    std::vector<const char*> expected;  // worn after each step, "" for none
  };
  // With three items the cycle has four places. From T02, plus gives T03, then nothing, then T01;
  // minus gives T01, then nothing, then T03.
  const Case cases[] = {
      {"", +1, {"T01", "T02", "T03", "", "T01"}},
      {"", -1, {"T03", "T02", "T01", "", "T03"}},
      {"T02", +1, {"T03", "", "T01"}},
      {"T02", -1, {"T01", "", "T03"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + (c.direction > 0 ? " plus" : " minus"));
    ResetWorld();
    auto defs = SmallWardrobe();
    // An empty start string leaves the preview bare. The panels work on the preview model
    // directly, so the shop need not be open.
    Shop s = BuildShop(defs, *c.start ? Wearing(defs, "Top", {c.start}) : defs);
    ShopItemManager& top = *s.panels["Top"];
    // The steps below rely on a full list, which the frames run by BuildShop have filled.
    EXPECT_EQ(top.itemsList.size(), 3u);
    for (const char* want : c.expected) {
      if (c.direction > 0)
        top.OnButtonPlusClicked();
      else
        top.OnButtonMinusClicked();
      Items expected = *want ? Items{want} : Items{};
      EXPECT_EQ(Worn(*s.previewParts, "Top"), expected);
      // The third character gives the index, so "T02" is '2' - '1' = 1. The nothing step is -1.
      EXPECT_EQ(top.currentItemIndex, *want ? want[2] - '1' : -1);
    }
  }
}

TEST_F(OutfitShop, APanelWithNoItemsWarnsAndChangesNothing) {
  Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
  ShopItemManager& bag = *s.panels["Bag"];
  // Emptied by hand, since each category of SmallWardrobe has at least one item.
  bag.itemsList.clear();
  bag.OnButtonPlusClicked();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kEmptyList));
}

TEST_F(OutfitShop, ConfirmingAppliesTheLookOnlyWhenTheAdvertisementWasWatched) {
  struct Case {
    AdNetworkMode mode;
    bool applied;
  };
  // Instant and Fill end with the reward. The other four, a skipped advertisement among them, must
  // leave the player unchanged.
  const Case cases[] = {{AdNetworkMode::Instant, true}, {AdNetworkMode::Fill, true},  {AdNetworkMode::Skip, false},
                        {AdNetworkMode::NoFill, false}, {AdNetworkMode::Fail, false}, {AdNetworkMode::Throw, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AdNetworkModeName(c.mode));
    ResetWorld();
    // The wait and the checks below look for the failure line, so one left from the previous case
    // would end the wait too early.
    log().Clear();
    MakeCas(c.mode);
    Shop s = BuildShop(Wearing(SmallWardrobe(), "Top", {"T01"}), SmallWardrobe());
    s.shop->OpenShop();
    s.panels["Top"]->OnButtonPlusClicked();  // T02 on the preview
    s.field->SetText("Sky");
    s.shop->buyButton->Click();
    // Success closes the shop and failure logs its line, so whichever comes first ends the wait.
    StepUntil([&] { return !s.shop->IsShopOpen() || log().Contains(kAdFailed); }, 60 * 40);
    StepFrames(2);
    EXPECT_EQ(Worn(*s.playerParts, "Top"), c.applied ? Items{"T02"} : Items{"T01"});
    // The name typed in the field follows the same rule as the clothes: without the reward the
    // player keeps the name they had.
    EXPECT_EQ(s.game->playerName, c.applied ? "Sky" : "Glimvault007");
    // After a failure the shop stays open with the HUD still hidden, so the player can try again
    // or leave.
    EXPECT_EQ(s.shop->IsShopOpen(), !c.applied);
    EXPECT_EQ(log().Contains(sky::LogLevel::Error, kAdFailed), !c.applied);
    EXPECT_EQ(s.gameCanvas->activeSelf(), c.applied);
  }
}

TEST_F(OutfitShop, ClosingAfterBrowsingLeavesThePlayerAsTheyWereAndReopeningShowsTheirLook) {
  Shop s = BuildShop(Wearing(SmallWardrobe(), "Shoes", {"S02"}), SmallWardrobe());
  s.shop->OpenShop();
  // The preview goes from S02 to S03 here, and from no top to T03 on the next line.
  s.panels["Shoes"]->OnButtonPlusClicked();
  s.panels["Top"]->OnButtonMinusClicked();
  s.shop->exitShopButton->Click();
  EXPECT_EQ(Worn(*s.playerParts, "Shoes"), Items{"S02"});
  EXPECT_TRUE(Worn(*s.playerParts, "Top").empty());
  s.shop->shopButton->Click();
  // Reopening must replace the browsed S03 and T03, so the two whole configurations are compared.
  EXPECT_EQ(CollectOutfit(*s.previewParts), CollectOutfit(*s.playerParts));
}

TEST_F(OutfitShop, WhileOpenTheHudIsHiddenAndTheControlsOffAndBothComeBack) {
  MakeCas(AdNetworkMode::Instant);
  Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
  EXPECT_FALSE(s.shopCanvas->activeSelf()) << "the shop starts closed";
  // Both ways out run on the same shop, so the second round also shows that it opens again after a
  // close.
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "closed");
    s.shop->shopButton->Click();
    EXPECT_TRUE(s.shop->IsShopOpen());
    EXPECT_FALSE(s.gameCanvas->activeSelf());
    EXPECT_FALSE(s.input->controlsEnabled);
    if (confirm) {
      s.shop->buyButton->Click();
      // Confirming goes through the advertisement and gets two frames; the exit button is checked
      // with no frame between.
      StepFrames(2);
    } else {
      s.shop->exitShopButton->Click();
    }
    EXPECT_FALSE(s.shop->IsShopOpen());
    EXPECT_TRUE(s.gameCanvas->activeSelf());
    EXPECT_TRUE(s.input->controlsEnabled);
  }
}

TEST_F(OutfitShop, TheOpeningResetKeepsTheLastWornItemAndSkipsMissingCategories) {
  Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
  ApplyOutfit({{"Shoes", {"S01", "S03"}}}, *s.previewParts);
  s.shop->ResetCategoryState("Shoes");
  s.shop->ResetCategoryState("Head");  // the model has no such category
  // This reset keeps the last worn item, while InitializeShopModel keeps the first.
  EXPECT_EQ(Worn(*s.previewParts, "Shoes"), Items{"S03"});
  // Two worn items less the one kept gives the 1 in the message.
  EXPECT_TRUE(log().Contains("ResetCategoryState: В категории Shoes было деактивировано 1 лишних предметов"));
}

TEST_F(OutfitShop, WithoutTheCanvasesOpeningAndClosingRefuse) {
  Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
  // One missing canvas is enough for a refusal; gameCanvas is still set.
  s.shop->shopCanvas = nullptr;
  s.shop->OpenShop();
  s.shop->CloseShop();
  // One line from OpenShop and one from CloseShop.
  EXPECT_EQ(log().Count("ShopManager: ShopCanvas или GameCanvas не назначены."), 2);
  EXPECT_TRUE(s.input->controlsEnabled);
}

}  // namespace
}  // namespace game::testing
