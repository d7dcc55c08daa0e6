// The egg shop: what it offers, its buttons, the one/three/free purchases,
// the reveal and the closing, and the free pets' count in the save.
#include <set>

#include "engine/core/format.h"

#include "game/ads/cas_manager.h"
#include "game/ads/platform/ad_network.h"
#include "game/core/player_input_manager.h"
#include "game/pets/pets_analytics.h"
#include "game/pets/pet_spawn_shop.h"
#include "game/pets/pet_screen_parts.h"
#include "game/pets/pets_panels.h"
#include "tests/game/pets/pets_fixture.h"

namespace game::testing {
namespace {

constexpr const char* kNotEnoughForThree = "PetSpawnShop: Not enough wins to purchase the selected pets via Get X3 Pet.";
constexpr const char* kAdFailed = "PetSpawnShop: Ошибка показа рекламы";
constexpr double kReveal = 6.45;  // one reveal and its hold, real seconds

// Builds on the pets fixture with a shop zone, its screen and the game's HUD canvas. The tests
// call the trigger handlers and buttons themselves, then step time to let the reveal run, so no
// test depends on the player's body touching the zone.
class EggShop : public PetsTest {
 protected:
  PetSpawnShop* shop = nullptr;
  sky::GameObject* hudCanvas = nullptr;

  // Puts the whole scene together: character, game with its wins, pets, then the zone and its
  // screen. A test that builds more than once has to call ResetWorld and clear pets first, as the
  // list would otherwise keep pointers into the old world.
  void Build(int wins, const std::vector<PetSpec>& specs) {
    BuildCharacter();
    BuildGame(wins);
    AddPets(specs);
    hudCanvas = &world().CreateObject("GameCanvas");
    auto& zone = world().CreateObject("EggShop5Zone");
    zone.transform().SetPosition({50, 0, 50});  // the tests walk in and out by hand
    auto& box = zone.AddComponent<sky::BoxCollider>();
    box.isTrigger = true;
    shop = &zone.AddComponent<PetSpawnShop>();
    shop->player = player;
    shop->shopCollider = &box;
    shop->petManager = manager;
    shop->mainGameCanvas = hudCanvas;
    BuildEggShopScreen(world(), *shop, "EGG SHOP", "5 wins a pet", true);
    // The components get their first frame here, before a test enters the shop.
    StepFrames(1);
  }
  // The four pets of price 5 and two others.
  void BuildDefault(int wins) {
    // The values are name, multiplier and price. The shop sells at 5 and compares whole wins, so
    // Ant, Bee (5.9), Cat and Dog are on offer, while Elk (4.99, so 4) and Fox (6) are not. Those
    // two have the highest multiplier, so a mistake in the price filter would put them at the head
    // of the list.
    Build(wins, {{"Ant", 3, 5}, {"Bee", 6, 5.9f}, {"Cat", 2, 5}, {"Dog", 4, 5}, {"Elk", 9, 4.99f}, {"Fox", 9, 6}});
  }
  void Enter() { shop->OnTriggerEnter(*player); }
  void Leave() { shop->OnTriggerExit(*player); }
  std::vector<std::string> Offered() { return Names(shop->availablePets); }
  // Lists the owned pets in the order they were added, including those a test marked as owned by
  // hand.
  std::vector<PetController*> Bought() {
    std::vector<PetController*> out;
    for (PetController* p : pets)
      if (p->petBought) out.push_back(p);
    return out;
  }
  // True only if the object and all its parents are active. A missing part counts as not shown, so
  // a negative check also passes when the part was never built.
  bool Shown(sky::Component* c) { return c && c->gameObject().activeInHierarchy(); }
  bool Shown(sky::GameObject* g) { return g && g->activeInHierarchy(); }
  void StartAds(AdNetworkMode mode) {
    // The mode is set before the manager exists, so the manager starts with it. The second at the
    // end gives it time to get ready before a test asks for an advertisement.
    AdNetwork::Of(world()).SetMode(mode);
    auto& overlay = world().CreateObject("ErrorOverlay");
    auto& cas = world().CreateObject("CASManager").AddComponent<CASManager>();
    cas.errorOverlay = &overlay;
    cas.errorMessageText = &world().CreateObject("Message", &overlay).AddComponent<sky::Label>();
    StepSeconds(1);
  }
};

TEST_F(EggShop, OffersThePetsOfItsPriceNotOwnedStrongestFirst) {
  BuildDefault(0);
  // Set before entering, because the offer is put together when the player walks in.
  Pet("Dog")->petBought = true;
  Enter();
  EXPECT_TRUE(shop->isShopActive);
  EXPECT_TRUE(shop->shopUICanvas->activeSelf());
  EXPECT_FALSE(hudCanvas->activeSelf());
  EXPECT_EQ(Offered(), (std::vector<std::string>{"Bee", "Ant", "Cat"})) << "5.9 counts as 5; 4.99 and 6 do not";
  EXPECT_EQ(shop->petCards.size(), 3u);
  sky::GameObject* first = shop->petCards[0].get();
  EXPECT_EQ(first->FindChild("PetNameText")->GetComponent<sky::Label>()->text(), "Bee");
  EXPECT_EQ(first->FindChild("PetPriceText")->GetComponent<sky::Label>()->text(), "Price: 5 Wins");
  // The card shows a tenth of the multiplier: Bee's 6 becomes 0.6.
  EXPECT_EQ(first->FindChild("PetMultiplierText")->GetComponent<sky::Label>()->text(), "+0.6m/s");
  EXPECT_EQ(first->FindChild("PetImage")->GetComponent<sky::Image>()->renderTexture, picture.ref());
  EXPECT_FALSE(first->FindChild("EquipButton")->activeSelf());
  EXPECT_TRUE(log().Contains("PetSpawnShop: Updating shop UI."));
}

TEST_F(EggShop, TheBuyButtonsFollowTheWinsAndTheOffer) {
  struct Case {
    int wins;
    int offered;
    bool one, three, cover;
  };
  // At a price of 5, one pet needs 5 wins and three need 15 wins as well as three pets on offer.
  // So 14 wins fall one short, 15 are just enough, and 100 do not help with two pets left. The
  // cover appears when even one pet is too dear.
  const Case cases[] = {{5, 4, true, false, false},  {14, 3, true, false, false}, {15, 3, true, true, false},
                        {100, 2, true, false, false}, {4, 4, false, false, true}, {0, 1, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.wins << " wins, " << c.offered << " offered");
    ResetWorld();
    // ResetWorld has destroyed the pets of the last case, so their pointers must go before new
    // ones are added.
    pets.clear();
    std::vector<PetSpec> specs;
    for (int i = 0; i < c.offered; ++i) specs.push_back({"P" + std::to_string(i), 1.0f + i, 5});
    Build(c.wins, specs);
    Enter();
    EXPECT_EQ(shop->getPetButton->interactable, c.one);
    EXPECT_EQ(shop->getX3PetButton->interactable, c.three);
    EXPECT_EQ(Shown(shop->coverImage.get()), c.cover);
    EXPECT_EQ(Shown(shop->needMoreWinsText.get()), c.cover);
  }
}

TEST_F(EggShop, WithEveryPetOwnedItShowsAllCollectedAndNoButtons) {
  BuildDefault(100);
  for (PetController* p : pets) p->petBought = true;
  Enter();
  EXPECT_TRUE(Shown(shop->allPetsCollectedImage.get()));
  EXPECT_FALSE(shop->getPetButton->interactable);
  EXPECT_FALSE(shop->getX3PetButton->interactable);
  EXPECT_FALSE(Shown(shop->getOneFreeButton.get())) << "even with free pets left";
  EXPECT_FALSE(Shown(shop->coverImage.get()));
}

TEST_F(EggShop, OnePetCostsThePriceIsEquippedRevealedAndClosesTheShop) {
  BuildDefault(5);
  Enter();
  shop->getPetButton->Click();
  EXPECT_EQ(game->Wins, 0);
  EXPECT_EQ(hud->winsShown.back(), 0);
  ASSERT_EQ(Bought().size(), 1u);
  PetController* pet = Bought()[0];
  // The draw may give any of the four on offer, so the checks use what they share. Even Bee,
  // stored at 5.9, must report a price of 5.
  EXPECT_EQ(pet->price(), 5);
  EXPECT_TRUE(pet->petEquiped);
  EXPECT_TRUE(pet->gameObject().activeSelf());
  EXPECT_TRUE(shop->revealing());
  // Only the reveal is shown.
  for (sky::Transform* c : shop->shopUICanvas->transform().children())
    EXPECT_EQ(c->gameObject().activeSelf(), &c->gameObject() == &shop->petSpawnAnimator->gameObject())
        << c->gameObject().name();
  EXPECT_TRUE(Shown(shop->petSpawnAnimator->petImage.get()));
  EXPECT_EQ(shop->petSpawnAnimator->petNameText->text(), pet->petName);
  StepSeconds(kReveal);
  EXPECT_FALSE(shop->isShopActive);
  EXPECT_FALSE(shop->shopUICanvas->activeSelf());
  EXPECT_TRUE(hudCanvas->activeSelf());
  EXPECT_FALSE(shop->revealing());
  // The screen is whole again for the next visit.
  Enter();
  // The reveal had hidden everything else on the screen. Without putting it back, the second visit
  // would open an empty shop.
  EXPECT_TRUE(Shown(shop->scrollView.get()));
  EXPECT_EQ(shop->availablePets.size(), 3u);
}

TEST_F(EggShop, TheHudComesBackTheMomentTheRevealIsOver) {
  BuildDefault(5);
  Enter();
  StepFrames(1);  // the screen's first frame
  shop->GetPetButtonClicked();
  // This look at 4.3 s and the next at 4.5 s lie on either side of the show's end at 4.4 s, so the
  // shop has at most a tenth of a second to close.
  StepSeconds(4.3);  // the pet's name is still held
  EXPECT_TRUE(shop->isShopActive);
  EXPECT_FALSE(hudCanvas->activeSelf());
  EXPECT_TRUE(Shown(shop->petSpawnAnimator->petImage.get()));
  StepSeconds(0.2);  // the show has ended at 4.4 s
  EXPECT_FALSE(Shown(shop->petSpawnAnimator->petImage.get()));
  EXPECT_FALSE(shop->isShopActive) << "no bare screen between the reveal and the HUD";
  EXPECT_FALSE(shop->shopUICanvas->activeSelf());
  EXPECT_TRUE(hudCanvas->activeSelf());
}

TEST_F(EggShop, TheRevealTakesTheControlsUntilItIsOverWhileTheOpenShopLeavesThem) {
  auto& input = world().CreateObject("PlayerInputManager").AddComponent<PlayerInputManager>();
  BuildDefault(5);
  Enter();
  EXPECT_TRUE(input.controlsEnabled) << "the player may walk out of the open shop";
  shop->getPetButton->Click();
  // The controls go at the click, with no frame in between, so the player cannot walk off in the
  // moment before the reveal begins.
  EXPECT_FALSE(input.controlsEnabled);
  StepSeconds(kReveal);
  EXPECT_FALSE(shop->isShopActive);
  EXPECT_TRUE(input.controlsEnabled);
}

TEST_F(EggShop, TheScreenStaysDimmedBetweenTheRevealsOfThreePets) {
  BuildDefault(15);
  Enter();
  StepFrames(1);
  shop->GetX3PetButtonClicked();
  sky::GameObject* dim = shop->petSpawnAnimator->gameObject().FindChild("Backdrop");
  // Shown gives false for a missing object, so without this check the last expectation could pass
  // with no backdrop at all.
  ASSERT_NE(dim, nullptr);
  StepSeconds(4.6);  // the first pet's show is over, the second's not begun
  EXPECT_FALSE(Shown(shop->petSpawnAnimator->petImage.get()));
  EXPECT_FALSE(hudCanvas->activeSelf());
  EXPECT_TRUE(Shown(dim)) << "no bare city between two pets";
  // That makes 15.6 s in all. Three shows of 4.4 s take 13.2 s, which leaves 2.4 s for the two
  // pauses between them.
  StepSeconds(11);
  EXPECT_FALSE(shop->isShopActive);
  EXPECT_TRUE(hudCanvas->activeSelf());
  Enter();
  StepFrames(1);
  EXPECT_FALSE(Shown(dim)) << "the shop's own view is not dimmed";
}

TEST_F(EggShop, TheHatchButtonsTakeTheWholeRowOnceTheFreePetsAreGoneAndALockedOneIsGreyed) {
  BuildDefault(5);
  Enter();
  StepFrames(1);
  // Reads where the row has put a button. The row places its buttons during a frame, so each
  // reading follows a StepFrames.
  auto x = [](sky::Button* b) { return b->GetComponent<sky::RectTransform>()->anchoredPosition.x; };
  auto* row = shop->shopUICanvas->GetComponent<EggShopButtonRow>();
  ASSERT_NE(row, nullptr);
  EXPECT_LT(x(shop->getX3PetButton.get()), 0) << "left of the free pet's button";
  EXPECT_EQ(shop->getPetButton->targetGraphic->color, row->hatch1Color);
  EXPECT_FALSE(shop->getX3PetButton->interactable);
  EXPECT_EQ(shop->getX3PetButton->targetGraphic->color, row->lockedColor);
  // Marks every free pet as already given, which takes the third button out of the row.
  shop->SetFreePetsData(shop->maxFreePetsPerPlayer);
  StepFrames(1);
  EXPECT_FALSE(Shown(shop->getOneFreeButton.get()));
  EXPECT_FLOAT_EQ(x(shop->getPetButton.get()), -x(shop->getX3PetButton.get())) << "the two share the row";
}

TEST_F(EggShop, TooFewWinsForOnePetBuysNothing) {
  BuildDefault(4);
  Enter();
  // Calls the handler directly, because the button is disabled at 4 wins. The handler has to check
  // the price for itself and not rely on the button's state.
  shop->GetPetButtonClicked();
  EXPECT_EQ(game->Wins, 4);
  EXPECT_TRUE(Bought().empty());
  EXPECT_FALSE(shop->revealing());
}

// Analytics' side of the shop: the pets it reports.
struct PetsReport : sky::Component, IPetsAnalytics {
  std::vector<std::string> obtained;
  void LogPetObtained(const std::string& petName) override { obtained.push_back(petName); }
};

TEST_F(EggShop, ThreePetsAreDifferentCostThreeTimesThePriceAndAreRevealedInTurn) {
  BuildDefault(16);
  auto& report = world().CreateObject("Analytics").AddComponent<PetsReport>();
  Link<IPetsAnalytics>::Bind(&report, report);
  Enter();
  shop->getX3PetButton->Click();
  // 16 wins less three times 5.
  EXPECT_EQ(game->Wins, 1);
  std::vector<PetController*> bought = Bought();
  ASSERT_EQ(bought.size(), 3u);
  std::set<std::string> names;
  for (PetController* p : bought) {
    names.insert(p->petName);
    EXPECT_EQ(p->price(), 5);
    EXPECT_TRUE(p->petEquiped);
  }
  // The names go into a set, so a pet drawn twice would leave fewer than three.
  EXPECT_EQ(names.size(), 3u);
  // The extra 0.55 s allows for the pause between two pets. That makes 7 s, by which time the
  // first reveal is over and the next one is running.
  StepSeconds(kReveal + 0.55);
  EXPECT_TRUE(shop->isShopActive) << "the second reveal runs";
  StepSeconds(2 * (kReveal + 0.55));
  EXPECT_FALSE(shop->isShopActive);
  EXPECT_EQ(log().Count("PetSpawnAnimator: Анимация завершена."), 3);
  // Each pet reported once, as its reveal ends.
  EXPECT_EQ(std::set<std::string>(report.obtained.begin(), report.obtained.end()), names);
  // The set above would hide a repeated report; the plain count would not.
  EXPECT_EQ(report.obtained.size(), 3u);
}

TEST_F(EggShop, ThreePetsNeedThreeOfferedAndThreeTimesThePrice) {
  struct Case {
    int wins;
    int ownedOfFour;
  };
  // The first case has four pets on offer but is one win short of 15. The second has plenty of
  // wins, but with Ant and Bee owned only Cat and Dog are left.
  const Case cases[] = {{14, 0}, {100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wins);
    ResetWorld();
    pets.clear();
    BuildDefault(c.wins);
    for (int i = 0; i < c.ownedOfFour; ++i) pets[i]->petBought = true;
    Enter();
    // The button is disabled in both cases, so the handler is called directly to show that it
    // refuses before taking wins or giving a pet.
    shop->GetX3PetButtonClicked();
    EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kNotEnoughForThree));
    EXPECT_EQ(game->Wins, c.wins);
    EXPECT_EQ(static_cast<int>(Bought().size()), c.ownedOfFour);
  }
}

TEST_F(EggShop, ThreePetsIntoFullSlotsEachReplaceTheWeakestOfTheMoment) {
  // The first four fill every slot, and their price of 40 keeps them out of this shop. Suppose B,
  // A and C are drawn in that order: B takes the place of Small (1), A then replaces B although it
  // is weaker, and C replaces A. The three big pets stay, and one drawn pet is left in a slot.
  Build(15, {{"Big1", 50, 40}, {"Big2", 51, 40}, {"Big3", 52, 40}, {"Small", 1, 40}, {"A", 3, 5}, {"B", 4, 5},
             {"C", 5, 5}});
  for (int i = 0; i < 4; ++i) {
    pets[i]->petBought = true;
    manager->EquipPet(pets[i]);
  }
  Enter();
  shop->GetX3PetButtonClicked();
  EXPECT_EQ(Seated(), 4);
  EXPECT_EQ(manager->GetEquippedPets().size(), 4u);
  EXPECT_TRUE(Pet("Big1")->petEquiped && Pet("Big2")->petEquiped && Pet("Big3")->petEquiped);
  EXPECT_FALSE(Pet("Small")->petEquiped);
  // Each draw replaced the weakest of the moment: the one drawn before it.
  int small = Pet("A")->petEquiped + Pet("B")->petEquiped + Pet("C")->petEquiped;
  EXPECT_EQ(small, 1);
  // A pet that loses its slot is still owned.
  EXPECT_TRUE(Pet("A")->petBought && Pet("B")->petBought && Pet("C")->petBought);
}

TEST_F(EggShop, AFreePetIsCountedWhenGivenAndTheButtonCountsDown) {
  BuildDefault(0);
  StartAds(AdNetworkMode::Instant);
  Enter();
  EXPECT_EQ(shop->freePetButtonText->text(), "Get 2/2 Free Pet");
  shop->getOneFreeButton->Click();
  // Even an instant advertisement is given two frames to report back before the pet is expected.
  StepFrames(2);
  ASSERT_EQ(Bought().size(), 1u);
  EXPECT_TRUE(Bought()[0]->petEquiped);
  EXPECT_EQ(shop->freePetsReceived, 1) << "counted at once, before the reveal ends";
  EXPECT_EQ(game->Wins, 0) << "free";
  EXPECT_TRUE(shop->revealing());
  StepSeconds(kReveal);
  EXPECT_FALSE(shop->isShopActive);
  Enter();
  // The text gives the number left and then the maximum, so it counts down from 2/2.
  EXPECT_EQ(shop->freePetButtonText->text(), "Get 1/2 Free Pet");
  shop->getOneFreeButton->Click();
  // The extra tenth of a second covers the advertisement itself, which runs before the reveal.
  StepSeconds(kReveal + 0.1);
  EXPECT_EQ(shop->freePetsReceived, 2);
  Enter();
  EXPECT_FALSE(Shown(shop->getOneFreeButton.get()));
  EXPECT_EQ(Bought().size(), 2u);
}

TEST_F(EggShop, AFailedAdvertisementGivesNoPetAndNoCount) {
  BuildDefault(0);
  StartAds(AdNetworkMode::NoFill);
  Enter();
  shop->GetOneFreeButtonClicked();
  StepSeconds(3);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kAdFailed));
  EXPECT_TRUE(Bought().empty());
  EXPECT_EQ(shop->freePetsReceived, 0);
  // The button stays, so the player can try again after a failure.
  EXPECT_TRUE(Shown(shop->getOneFreeButton.get()));
}

TEST_F(EggShop, LeavingDuringTheRevealLetsItFinishAndGivesNoExtraFreePet) {
  BuildDefault(0);
  StartAds(AdNetworkMode::Instant);
  Enter();
  shop->GetOneFreeButtonClicked();
  StepFrames(2);
  StepSeconds(1);
  Leave();
  EXPECT_TRUE(shop->isShopActive) << "the reveal keeps the shop until it ends";
  // Walking back in during the reveal must neither start it again nor bring a second pet. The
  // counts below would show either mistake.
  Enter();
  StepSeconds(kReveal);
  EXPECT_FALSE(shop->isShopActive);
  EXPECT_TRUE(hudCanvas->activeSelf());
  EXPECT_EQ(shop->freePetsReceived, 1);
  EXPECT_EQ(Bought().size(), 1u);
  // Either the shop has closed, or it is open with its list back. What this rules out is an open
  // screen whose list is still hidden from the reveal.
  EXPECT_TRUE(Shown(shop->scrollView.get()) || !shop->shopUICanvas->activeSelf());
}

TEST_F(EggShop, APetWithoutAPictureIsStillGivenAndTheShopClosesAtOnce) {
  BuildDefault(5);
  for (PetController* p : pets) p->petImage = {};
  Enter();
  shop->GetPetButtonClicked();
  EXPECT_EQ(Bought().size(), 1u);
  EXPECT_TRUE(Bought()[0]->petEquiped);
  // No frame has passed since the click: with nothing to show, the shop closes inside the call, so
  // it cannot stay open waiting for a reveal that will not end.
  EXPECT_FALSE(shop->isShopActive) << "no reveal to wait for";
  EXPECT_FALSE(shop->revealing());
  EXPECT_TRUE(hudCanvas->activeSelf());
}

TEST_F(EggShop, LeavingTheZoneClosesAnOpenShop) {
  BuildDefault(0);
  Enter();
  Leave();
  EXPECT_FALSE(shop->isShopActive);
  EXPECT_FALSE(shop->shopUICanvas->activeSelf());
  EXPECT_TRUE(hudCanvas->activeSelf());
  // An object that is not the player must not open the shop by entering the zone.
  auto& stranger = world().CreateObject("Bot");
  stranger.SetTag("Bot");
  shop->OnTriggerEnter(stranger);
  EXPECT_FALSE(shop->isShopActive);
}

TEST_F(EggShop, TheSavedFreePetCountHidesTheButton) {
  BuildDefault(0);
  Link<ISavePetShop>::Bind(shop, *shop);
  ISavePetShop* hook = Link<ISavePetShop>::Get();
  ASSERT_EQ(hook, shop);
  // Two is the maximum, as if both free pets had been taken in an earlier session. The value is
  // set before entering because the buttons are worked out on entry.
  hook->SetFreePetsReceived(2);
  Enter();
  EXPECT_FALSE(Shown(shop->getOneFreeButton.get()));
  EXPECT_EQ(hook->GetFreePetsReceived(), 2);
}

TEST_F(EggShop, CardsAreColouredByMultiplierBandAndRarity) {
  BuildDefault(0);
  struct Case {
    float multiplier;
    sky::Color expected;
  };
  // The values sit on the edges of the bands: 13.9 is cut to 13 and stays in the first, while 14,
  // 21 and 50 each begin a new one. 0.5 is cut to 0, below the first band, and takes the same
  // colour as the top one.
  const Case bands[] = {{13.9f, shop->cardPetColor1}, {14, shop->cardPetColor2}, {21, shop->cardPetColor3},
                        {49, shop->cardPetColor4},    {50, shop->cardPetColor5}, {0.5f, shop->cardPetColor5}};
  for (const Case& c : bands) {
    SCOPED_TRACE(c.multiplier);
    EXPECT_EQ(shop->GetColorForPetMultiplier(sky::FloorToInt(c.multiplier)), c.expected);
  }
  // Rarities are matched as whole numbers, so 2.5 belongs to none and gets the fallback text and
  // white.
  EXPECT_STREQ(PetSpawnShop::GetRarityText(2.5f), "Unknown");
  EXPECT_EQ(shop->GetRarityColor(2.5f), sky::Color::White());
  EXPECT_STREQ(PetSpawnShop::GetRarityText(5), "Mythical");
  EXPECT_EQ(shop->GetRarityColor(3), shop->rarityColor3);
}

}  // namespace
}  // namespace game::testing
