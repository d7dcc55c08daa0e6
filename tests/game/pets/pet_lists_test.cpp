// The equip list and the pet shop: order, equip and unequip, the four-pet
// limits, prices, the pause, and the pets' part in the automatic growth.
#include "engine/core/time.h"
#include "game/core/player_input_manager.h"
#include "game/pets/pet_lists.h"
#include "game/pets/pets_panels.h"
#include "tests/game/pets/pets_fixture.h"

namespace game::testing {
namespace {

// The text names Elk, so it matches only when Elk is the pet refused.
constexpr const char* kShopFull = "PetShopManager: Не удалось экипировать питомца Elk, так как все 4 позиции заняты.";
constexpr const char* kTooFewWins = "PetShopManager: Недостаточно wins для покупки питомца.";

// The interstitial scheduler as the equip list sees it.
struct FakeInterstitials : sky::Component, IInterstitialAds {
  int asked = 0;
  void Awake() override { Link<IInterstitialAds>::Bind(this, *this); }
  // Counts the request and finishes at once, so whatever waits for the ad carries on within the
  // same call and no frames need stepping.
  void TryShowInterstitial(std::function<void()> onComplete) override {
    ++asked;
    if (onComplete) onComplete();
  }
  bool CanShowInterstitial() const override { return false; }
  float GetTimeUntilNextAd() const override { return 60; }
};

// Puts the equip list and the pet shop in one world, over the same player, pet manager and five
// pets. The tests press real buttons or call the managers directly, then read the cards, the flags
// on the pets and the manager's slots.
class PetLists : public PetsTest {
 protected:
  PetEquipManager* list = nullptr;
  PetShopManager* shop = nullptr;
  sky::GameObject* hudCanvas = nullptr;
  sky::Button* hudButton = nullptr;

  // The pets are added before either screen exists, and all references are set before the single
  // frame is stepped, so the shop's cards are built from a complete scene with no pet owned yet.
  // Each pet is given as name, multiplier and price; Bee's 12.7 is there to test the rounding of
  // prices.
  void SetUp() override {
    BuildCharacter();
    BuildGame(100);
    world().CreateObject("Input").AddComponent<PlayerInputManager>();
    AddPets({{"Ant", 3, 5}, {"Bee", 5, 12.7f}, {"Cat", 2, 5}, {"Dog", 4, 15}, {"Elk", 6, 40}});
    hudCanvas = &world().CreateObject("GameCanvas");
    list = &world().CreateObject("PetEquipManager").AddComponent<PetEquipManager>();
    list->player = player;
    list->petManager = manager;
    list->mainGameCanvas = hudCanvas;
    BuildEquipListScreen(world(), *list);
    hudCanvas->AddComponent<sky::RectTransform>();
    hudButton = BuildPetsHudButton(hudCanvas->AddComponent<kit::HudButtonBar>()).button;
    list->petManagerButton = hudButton;
    auto& zone = world().CreateObject("PetShopZone");
    zone.transform().SetPosition({50, 0, 50});
    auto& box = zone.AddComponent<sky::BoxCollider>();
    box.isTrigger = true;
    shop = &zone.AddComponent<PetShopManager>();
    shop->player = player;
    shop->shopCollider = &box;
    BuildPetShopScreen(world(), *shop);
    StepFrames(1);
  }
  // The time scale is global and an open shop holds it at 0, so it is put back for the tests that
  // follow.
  void TearDown() override { sky::Time::SetTimeScale(1); }
  std::vector<std::string> CardNames() {
    std::vector<std::string> out;
    for (auto& c : list->petCards) out.push_back(c->FindChild("PetNameText")->GetComponent<sky::Label>()->text());
    return out;
  }
  // Returns null when no card carries the name. The card is looked up by its visible text, so a
  // change to the name label breaks the lookup.
  sky::GameObject* ShopCard(const std::string& name) {
    for (auto& c : shop->petCards)
      if (c->FindChild("PetNameText")->GetComponent<sky::Label>()->text() == name) return c.get();
    return nullptr;
  }
  std::string Caption(sky::Button* b) { return b->gameObject().GetComponentInChildren<sky::Label>(true)->text(); }
  // Sets ownership alone: no wins are spent and no slot is taken, which leaves equipping to the
  // test.
  void BuyAll() {
    for (PetController* p : pets) p->petBought = true;
  }
};

// Opening hides the main canvas and turns the player's controls off. Leaving through the exit
// button must undo both, or the player would be stuck.
TEST_F(PetLists, WithNoOwnedPetTheListShowsOnlyTheNoPetsNotice) {
  hudButton->Click();
  EXPECT_TRUE(list->isShopActive);
  EXPECT_TRUE(list->noPetsMessageImage->activeSelf());
  EXPECT_TRUE(list->petCards.empty());
  EXPECT_FALSE(hudCanvas->activeSelf());
  EXPECT_FALSE(PlayerInputManager::Instance()->controlsEnabled);
  list->exitButton->Click();
  EXPECT_FALSE(list->isShopActive);
  EXPECT_TRUE(hudCanvas->activeSelf());
  EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
}

// The order comes from the multipliers, Elk 6, Bee 5, Ant 3, and not from the order in which the
// pets were added. The list shows a tenth of the multiplier, so 6 reads as +0.6m/s.
TEST_F(PetLists, TheListShowsOwnedPetsStrongestFirst) {
  Pet("Ant")->petBought = Pet("Bee")->petBought = Pet("Elk")->petBought = true;
  list->ActivateShop();
  EXPECT_EQ(CardNames(), (std::vector<std::string>{"Elk", "Bee", "Ant"}));
  EXPECT_FALSE(list->noPetsMessageImage->activeSelf());
  sky::GameObject* card = list->petCards[0].get();
  EXPECT_EQ(card->FindChild("PetMultiplierText")->GetComponent<sky::Label>()->text(), "+0.6m/s");
  EXPECT_EQ(Caption(list->GetEquipButton(card)), "Equip");
}

TEST_F(PetLists, EquipAndUnequipFromTheListAndAFifthReplacesTheWeakest) {
  BuyAll();
  list->ActivateShop();
  // The cards stay in their places as pets are equipped, so the loop may click while walking the
  // list and the indices below still mean Elk, Bee and Ant. The weakest is chosen among the pets
  // already equipped: Cat 2 pushes out Ant 3 though Cat is weaker.
  for (auto& card : list->petCards) list->GetEquipButton(card.get())->Click();
  // Elk 6, Bee 5, Dog 4, Ant 3, then Cat 2 replaced the weakest (Ant).
  EXPECT_EQ(Names(manager->GetEquippedPets()), (std::vector<std::string>{"Elk", "Bee", "Dog", "Cat"}));
  EXPECT_FALSE(Pet("Ant")->petEquiped);
  EXPECT_EQ(Caption(list->GetEquipButton(list->petCards[0].get())), "Unequip");
  EXPECT_EQ(Caption(list->GetEquipButton(list->petCards[3].get())), "Equip") << "Ant";
  list->GetEquipButton(list->petCards[1].get())->Click();  // Bee off
  EXPECT_FALSE(Pet("Bee")->petEquiped);
  // Bee was the second pet equipped and so held index 1; taking it off must free that slot as well
  // as clear the pet's flag.
  EXPECT_FALSE(manager->petPositions[1].isOccupied);
  EXPECT_EQ(Caption(list->GetEquipButton(list->petCards[1].get())), "Equip");
}

TEST_F(PetLists, EveryPressOfThePetsButtonAsksForAnInterstitial) {
  auto& ads = world().CreateObject("Interstitials").AddComponent<FakeInterstitials>();
  Pet("Ant")->petBought = true;
  hudButton->Click();
  // Remembered so that a second activation that built the cards again would show up as a larger
  // count.
  const std::size_t cards = list->petCards.size();
  list->ActivateShop();  // again while open (the HUD button is hidden then)
  EXPECT_EQ(ads.asked, 2);
  EXPECT_TRUE(list->isShopActive);
  EXPECT_EQ(list->petCards.size(), cards) << "nothing else changes";
}

// The earlier time scale is not restored: a game running at 0.5 before the shop opened also comes
// back at 1.
TEST_F(PetLists, ThePetShopPausesTheGameAndAlwaysResumesAtOne) {
  struct Case {
    float before;
  };
  for (const Case& c : {Case{1}, Case{0.5f}}) {
    SCOPED_TRACE(c.before);
    sky::Time::SetTimeScale(c.before);
    shop->OnTriggerEnter(*player);
    EXPECT_TRUE(shop->isShopActive);
    EXPECT_EQ(sky::Time::timeScale(), 0);
    EXPECT_FALSE(PlayerInputManager::Instance()->controlsEnabled);
    shop->ExitShop();
    EXPECT_EQ(sky::Time::timeScale(), 1);
    EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
  }
}

// The pause is global and would outlive the shop object, freezing the game for good, so destroying
// an open shop has to lift it.
TEST_F(PetLists, APetShopGoneWhileOpenLeavesTheGameRunning) {
  shop->ActivateShop();
  world().Destroy(&shop->gameObject());
  StepFrames(1);
  EXPECT_EQ(sky::Time::timeScale(), 1);
}

// Bee's price of 12.7 counts as 12, both on the card and in the sale: 11 wins are refused and
// kept, while 12 buy the pet and leave 0.
TEST_F(PetLists, ThePetShopSellsAPetForTheIntegerPartOfItsPrice) {
  struct Case {
    int wins;
    bool bought;
    int left;
  };
  const Case cases[] = {{11, false, 11}, {12, true, 0}};
  shop->ActivateShop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wins);
    // The shop stays open across both cases, so ownership, the equipped flag and the slots are
    // cleared by hand before each one.
    Pet("Bee")->petBought = false;
    Pet("Bee")->petEquiped = false;
    manager->ResetAllPositions();
    game->Wins = c.wins;
    sky::GameObject* card = ShopCard("Bee");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->FindChild("PetPriceText")->GetComponent<sky::Label>()->text(), "Cost 12 Wins");
    EXPECT_EQ(card->FindChild("PetMultiplierText")->GetComponent<sky::Label>()->text(), "+5 to height");
    shop->GetBuyButton(card)->Click();
    EXPECT_EQ(Pet("Bee")->petBought, c.bought);
    // Buying also equips the pet when a slot is free, so the two flags change together here.
    EXPECT_EQ(Pet("Bee")->petEquiped, c.bought);
    EXPECT_EQ(game->Wins, c.left);
    if (c.bought) {
      EXPECT_EQ(Caption(shop->GetBuyButton(card)), "Bought");
      EXPECT_FALSE(shop->GetBuyButton(card)->interactable);
      EXPECT_EQ(Caption(shop->GetEquipButton(card)), "Unequip");
      // The last value sent to the HUD must be the balance after the sale.
      EXPECT_EQ(hud->winsShown.back(), 0);
    } else {
      EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kTooFewWins));
    }
  }
}

// Unlike the equip list, which replaces the weakest pet, the shop turns a fifth pet away and
// leaves the four in place.
TEST_F(PetLists, ThePetShopRefusesAFifthPetAndNeverSharesASlot) {
  BuyAll();
  for (const char* n : {"Ant", "Bee", "Cat", "Dog"}) shop->EquipButtonClicked(Pet(n), ShopCard(n));
  EXPECT_EQ(Seated(), 4) << "each pet claimed its own slot";
  // Each pet's x and z offsets are joined into one key; two pets standing in the same place would
  // leave fewer than four keys.
  std::set<std::string> places;
  for (PetController* p : manager->GetEquippedPets())
    places.insert(std::to_string(p->offset.x) + "," + std::to_string(p->offset.z));
  EXPECT_EQ(places.size(), 4u);
  shop->EquipButtonClicked(Pet("Elk"), ShopCard("Elk"));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kShopFull));
  EXPECT_FALSE(Pet("Elk")->petEquiped);
  EXPECT_EQ(shop->CountEquippedPets(), 4);
  // The same call takes off a pet that is already equipped. Cat was third in, so index 2 becomes
  // the only free slot and Elk must receive that slot's offset.
  shop->EquipButtonClicked(Pet("Cat"), ShopCard("Cat"));  // off
  EXPECT_FALSE(manager->petPositions[2].isOccupied);
  shop->EquipButtonClicked(Pet("Elk"), ShopCard("Elk"));
  EXPECT_EQ(Pet("Elk")->offset, sky::Vec3(-1, 1, 1));
}

TEST_F(PetLists, ShopCardsLockPetsNotOwnedWhenBuilt) {
  sky::GameObject* card = ShopCard("Ant");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->FindChild("LockImage")->activeSelf());
  EXPECT_FALSE(card->FindChild("EquipButton")->activeSelf()) << "only owned pets can be equipped";
  EXPECT_EQ(shop->petCards.size(), 5u);
}

TEST_F(PetLists, APetWonElsewhereShowsAsOwnedTheNextTimeTheShopOpens) {
  // Hatched at an egg shop after the cards were built.
  Pet("Ant")->petBought = true;
  manager->EquipPet(Pet("Ant"));
  // More than enough for Ant's price of 5, so a second charge would go through and show as 45.
  game->Wins = 50;
  shop->ActivateShop();
  sky::GameObject* card = ShopCard("Ant");
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->FindChild("LockImage")->activeSelf());
  EXPECT_EQ(Caption(shop->GetBuyButton(card)), "Bought");
  EXPECT_FALSE(shop->GetBuyButton(card)->interactable) << "nobody pays twice for a pet";
  EXPECT_EQ(Caption(shop->GetEquipButton(card)), "Unequip");
  EXPECT_TRUE(shop->GetEquipButton(card)->gameObject().activeSelf());
  shop->GetBuyButton(card)->Click();
  EXPECT_EQ(game->Wins, 50);
  sky::GameObject* other = ShopCard("Cat");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->FindChild("LockImage")->activeSelf()) << "pets not owned keep their lock";
  EXPECT_EQ(Caption(shop->GetBuyButton(other)), "Buy");
}

// Affordability is shown by colour alone. The Buy button of a pet out of reach stays clickable, so
// that a press can log the reason and leave the wins untouched.
TEST_F(PetLists, APetTheWinsDoNotCoverLooksOutOfReachUntilTheyDo) {
  game->Wins = 12;  // Ant and Cat cost 5, Bee 12.7 (12), Dog 15, Elk 40
  shop->ActivateShop();
  StepFrames(1);
  auto price = [&](const char* pet) { return ShopCard(pet)->FindChild("PetPriceText")->GetComponent<sky::Label>()->color; };
  auto face = [&](const char* pet) { return ShopCard(pet)->FindChild("BuyButton/Face")->GetComponent<sky::Image>()->color; };
  // Ant costs 5 and is within reach at 12 wins, so its colours serve as the reference for the
  // others.
  const sky::Color gold = face("Ant"), priceGold = price("Ant");
  EXPECT_EQ(face("Bee"), gold) << "exactly enough";
  EXPECT_NE(face("Dog"), gold);
  EXPECT_NE(price("Elk"), priceGold);
  EXPECT_TRUE(shop->GetBuyButton(ShopCard("Dog"))->interactable) << "the button still answers";
  shop->GetBuyButton(ShopCard("Dog"))->Click();
  EXPECT_EQ(game->Wins, 12);
  EXPECT_TRUE(log().Contains(kTooFewWins));

  // Spending wins puts the rest out of reach at once; a pet bought has no price to show.
  shop->GetBuyButton(ShopCard("Ant"))->Click();
  StepFrames(1);
  // 12 less 5 leaves 7, which no longer covers Bee at 12 but still covers Cat at 5.
  EXPECT_EQ(game->Wins, 7);
  EXPECT_NE(face("Bee"), gold);
  EXPECT_EQ(face("Cat"), gold);
  EXPECT_EQ(price("Ant"), priceGold);
  // Wins won elsewhere show the next time the shop opens.
  shop->ExitShop();
  game->Wins = 50;
  shop->ActivateShop();
  StepFrames(1);
  EXPECT_EQ(face("Elk"), gold);
  EXPECT_EQ(price("Elk"), priceGold);
}

TEST_F(PetLists, AShopCardShowsOwnedAndEquippedAtAGlance) {
  shop->ActivateShop();
  StepFrames(1);
  sky::GameObject* card = ShopCard("Ant");
  ASSERT_NE(card, nullptr);
  // Reads the anchor afresh on each call, because the button moves once the pet is bought.
  auto buyAnchor = [card] { return card->FindChild("BuyButton")->GetComponent<sky::RectTransform>()->anchorMin; };
  sky::GameObject* rim = card->FindChild("Rim");
  ASSERT_NE(rim, nullptr);
  EXPECT_EQ(buyAnchor(), sky::Vec2(0.5f, 0)) << "a pet not owned: Buy across the bottom";
  EXPECT_FALSE(rim->activeSelf());
  shop->GetBuyButton(card)->Click();
  StepFrames(1);
  EXPECT_EQ(buyAnchor(), sky::Vec2(0, 1)) << "owned: the Bought tag in the corner";
  EXPECT_TRUE(rim->activeSelf()) << "equipped";
  shop->GetEquipButton(card)->Click();
  StepFrames(1);
  // The rim follows equipping and the corner tag follows ownership, so taking the pet off changes
  // only the rim.
  EXPECT_FALSE(rim->activeSelf());
  EXPECT_EQ(buyAnchor(), sky::Vec2(0, 1));
}

TEST_F(PetLists, EquippedPetsAddTheirMultipliersToEveryAutomaticStep) {
  // This test needs the full stage instead of the fixture's small scene. The old pet pointers
  // belong to the discarded world, so they are cleared before new pets are added.
  ResetWorld();
  pets.clear();
  Stage s = BuildStage(world());
  player = s.playerObject;
  petsObject = player->FindChild("Pets");
  manager = &petsObject->AddComponent<PetManager>();
  AddPets({{"Half", 0.5f}, {"One", 1.0f}, {"Resting", 7}});
  manager->EquipPet(pets[0]);
  manager->EquipPet(pets[1]);
  // Owned but not equipped: its 7 must not appear in the growth.
  pets[2]->petBought = true;
  const float start = s.game->MaxJumpHeight;
  // One automatic step falls within this time, and the extra 0.05 s carries the check just past
  // it. The step adds 10 plus 0.5 and 1 from the equipped pets, 11.5 in all; with Half taken off,
  // the next adds 10 plus 1.
  StepSeconds(5.05);
  EXPECT_FLOAT_EQ(s.game->MaxJumpHeight, start + 11.5f);
  manager->DeactivatePet(pets[0]);
  StepSeconds(5);
  EXPECT_FLOAT_EQ(s.game->MaxJumpHeight, start + 11.5f + 11);
}

}  // namespace
}  // namespace game::testing
