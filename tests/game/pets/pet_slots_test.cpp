// Pet followers and slots: equipping into the four slots, replacing the
// weakest pet, freeing slots, the follow motion and the multiplier label.
#include <cmath>

#include "engine/core/time.h"
#include "tests/game/pets/pets_fixture.h"

namespace game::testing {
namespace {

// Exercises how pets gain and lose their places beside the character, and how they move once
// there. The PetSlots tests go through the PetManager: equipping seats a pet, gives it the slot's
// offset and activates its object, while unequipping, replacement and reset take the seat away and
// hide the pet. The PetFollow tests skip the seating, activate a pet by hand and step frames until
// its motion can be measured. Pets come from the fixture inactive, so a test has to equip, buy or
// activate one first.
constexpr const char* kNoSlot = "PetManager: Нет доступных позиций для питомца.";
// Same wording as kNoSlot but with another prefix, so a test can tell whether the manager or the
// pet itself reported the full slots.
constexpr const char* kNoSlotForOffset = "PetController: Нет доступных позиций для питомца.";

// Offsets in slot order, x to the character's right and z ahead of it: behind right, behind left,
// front left, front right. The tests compare with exact equality, so these must match the
// manager's values and order.
const sky::Vec3 kSlots[4] = {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}};

// Moves its object along x at a steady speed (world units per second).
class Runner : public sky::Component {
 public:
  float speed = 10;
  // Move takes a displacement, so the speed is scaled by the frame's time. The object must already
  // carry a CharacterController.
  void Update() override { GetComponent<sky::CharacterController>()->Move({speed * sky::Time::deltaTime(), 0, 0}); }
};

class PetSlots : public PetsTest {
 protected:
  void SetUp() override {
    BuildCharacter();
    // The first four multipliers have a single lowest one, Cat's 2, and Elk's 6 is above them all,
    // so it is clear who must leave when Elk arrives.
    AddPets({{"Ant", 3}, {"Bee", 5}, {"Cat", 2}, {"Dog", 4}, {"Elk", 6}});
    StepFrames(1);
  }
};

TEST_F(PetSlots, FourPetsTakeTheFourSlotsInOrder) {
  for (int i = 0; i < 4; ++i) manager->EquipPet(pets[i]);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pets[i]->offset, kSlots[i]);
    EXPECT_TRUE(pets[i]->petEquiped);
    EXPECT_TRUE(pets[i]->gameObject().activeSelf());
    EXPECT_EQ(manager->petPositions[i].pet.get(), &pets[i]->gameObject());
  }
  EXPECT_EQ(Names(manager->GetEquippedPets()), (std::vector<std::string>{"Ant", "Bee", "Cat", "Dog"}));
  // 3 + 5 + 2 + 4 = 14; Elk is not equipped and adds nothing.
  EXPECT_FLOAT_EQ(manager->EquippedMultiplierSum(), 14);
}

TEST_F(PetSlots, AFifthPetReplacesTheWeakestAndTakesItsSlot) {
  struct Case {
    std::vector<float> seated;  // multipliers of the four equipped pets, slot order
    int freedSlot;
  };
  // Ties go to the lowest slot: with {2, 5, 2, 4} slots 0 and 2 both hold a 2 and slot 0 is freed,
  // and four equal pets also free slot 0.
  const Case cases[] = {{{3, 5, 2, 4}, 2}, {{2, 5, 2, 4}, 0}, {{4, 4, 4, 4}, 0}, {{9, 8, 7, 1}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freedSlot);
    // The cases share one manager, so the previous case's pets, Elk among them, must leave their
    // slots before the next four are seated.
    manager->ResetAllPositions();
    for (int i = 0; i < 4; ++i) {
      pets[i]->petMultiplier = c.seated[i];
      manager->EquipPet(pets[i]);
    }
    PetController* weakest = pets[c.freedSlot];
    manager->EquipPet(pets[4]);
    EXPECT_FALSE(weakest->petEquiped);
    EXPECT_FALSE(weakest->gameObject().activeSelf());
    EXPECT_EQ(manager->petPositions[c.freedSlot].pet.get(), &pets[4]->gameObject());
    EXPECT_EQ(pets[4]->offset, kSlots[c.freedSlot]);
    EXPECT_EQ(manager->GetEquippedPets().size(), 4u);
    EXPECT_EQ(Seated(), 4);
  }
}

TEST_F(PetSlots, UnequippingFreesTheSlotForTheNextPet) {
  for (int i = 0; i < 4; ++i) manager->EquipPet(pets[i]);
  manager->DeactivatePet(pets[1]);
  EXPECT_FALSE(pets[1]->petEquiped);
  EXPECT_FALSE(pets[1]->gameObject().activeSelf());
  EXPECT_FALSE(manager->petPositions[1].isOccupied);
  // Slots 0, 2 and 3 are still held, so the free position has to be the one Bee left, and Elk then
  // takes it rather than pushing out the weakest pet.
  EXPECT_EQ(manager->GetFreePosition(nullptr), kSlots[1]);
  manager->EquipPet(pets[4]);
  EXPECT_EQ(pets[4]->offset, kSlots[1]);
  EXPECT_TRUE(pets[0]->petEquiped) << "a free slot means no replacement";
}

TEST_F(PetSlots, EquippingASeatedPetAgainChangesNothing) {
  for (int i = 0; i < 4; ++i) manager->EquipPet(pets[i]);
  manager->EquipPet(pets[2]);
  // A pet that already has a slot counts as a success here, and it must not be given a second one.
  EXPECT_TRUE(manager->AssignPetToPosition(pets[3]));
  EXPECT_EQ(Names(manager->GetEquippedPets()), (std::vector<std::string>{"Ant", "Bee", "Cat", "Dog"}));
  EXPECT_EQ(pets[2]->offset, kSlots[2]);
  EXPECT_FALSE(log().Contains(kNoSlot));
}

TEST_F(PetSlots, MoreActivePetsThanSlotsLeavesTheFifthUnequipped) {
  // With the limit at 6 the fifth pet is not over the count, so nobody is replaced; the four slots
  // run out instead, and the pet must stay unequipped and hidden.
  manager->maxActivePets = 6;
  for (int i = 0; i < 5; ++i) manager->EquipPet(pets[i]);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kNoSlot));
  EXPECT_FALSE(pets[4]->petEquiped);
  EXPECT_FALSE(pets[4]->gameObject().activeSelf());
  EXPECT_EQ(Seated(), 4);
}

TEST_F(PetSlots, BuyingClaimsTheSlotSoTwoPetsNeverShareAPlace) {
  pets[0]->BuyPet();
  pets[1]->BuyPet();
  EXPECT_TRUE(pets[0]->petBought);
  EXPECT_EQ(pets[0]->offset, kSlots[0]);
  EXPECT_EQ(pets[1]->offset, kSlots[1]);
  // No frame has run since the purchase, so buying places the pet in its slot at once instead of
  // letting it glide there.
  EXPECT_EQ(pets[1]->transform().localPosition(), kSlots[1]);
  EXPECT_EQ(Seated(), 2);
  EXPECT_TRUE(log().Contains("PetController: Assigned new offset (-1.0, 1.0, -1.0) to pet Bee"));
}

TEST_F(PetSlots, WithEverySlotTakenAssignOffsetLeavesThePetAsItWas) {
  for (int i = 0; i < 4; ++i) manager->EquipPet(pets[i]);
  // The zero vector stands for no free slot. It cannot be mistaken for a place, since no slot has
  // a zero offset.
  EXPECT_EQ(manager->GetFreePosition(nullptr), sky::Vec3(0));
  // An offset that belongs to no slot, so any overwrite by AssignOffset would show.
  pets[4]->offset = {2, 2, 2};
  pets[4]->AssignOffset();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kNoSlotForOffset));
  EXPECT_EQ(pets[4]->offset, sky::Vec3(2, 2, 2));
  EXPECT_FALSE(pets[4]->petEquiped);
}

TEST_F(PetSlots, AResetUnequipsAndHidesEverySeatedPet) {
  for (int i = 0; i < 3; ++i) manager->EquipPet(pets[i]);
  manager->ResetAllPositions();
  EXPECT_EQ(Seated(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(pets[i]->petEquiped);
    EXPECT_FALSE(pets[i]->gameObject().activeSelf());
  }
  EXPECT_FLOAT_EQ(manager->EquippedMultiplierSum(), 0);
}

TEST_F(PetSlots, TheLoadNeverSeatsMoreThanFourWhateverTheFileSays) {
  manager->ResetAllPositions();
  for (std::size_t i = 0; i < pets.size(); ++i) manager->RestorePet(i, true, true);
  EXPECT_EQ(Seated(), 4);
  int equipped = 0;
  for (PetController* p : pets) {
    equipped += p->petEquiped ? 1 : 0;
    // The equipped flag, the held slot and the active object must agree for each pet, including
    // the one that was pushed out.
    EXPECT_EQ(p->petEquiped, manager->GetPetPosition(&p->gameObject()) != nullptr) << p->petName;
    EXPECT_EQ(p->petEquiped, p->gameObject().activeSelf()) << p->petName;
    EXPECT_TRUE(p->petBought);
  }
  EXPECT_EQ(equipped, 4);
  // Cat (2) was the weakest when Elk (6) came.
  EXPECT_FALSE(Pet("Cat")->petEquiped);
  // Ant, Bee, Dog and Elk remain: 3 + 5 + 4 + 6 = 18.
  EXPECT_FLOAT_EQ(manager->EquippedMultiplierSum(), 3 + 5 + 4 + 6);
}

TEST_F(PetSlots, TheSaveSeesEveryPetInHierarchyOrder) {
  manager->EquipPet(pets[1]);
  // Sets the flag directly, because BuyPet would also claim a slot and Dog has to be bought yet
  // unequipped.
  pets[1]->petBought = true;
  pets[3]->petBought = true;
  std::vector<PetState> state = manager->GetPets();
  ASSERT_EQ(state.size(), 5u);
  EXPECT_EQ(state[1].petName, "Bee");
  EXPECT_TRUE(state[1].petEquiped);
  EXPECT_TRUE(state[3].petBought);
  EXPECT_FALSE(state[3].petEquiped);
  EXPECT_EQ(Link<ISavePets>::Get(), manager);
}

class PetFollow : public PetsTest {
 protected:
  void SetUp() override { BuildCharacter(); }
  // Returns the pet's position relative to its parent after 240 frames, about four seconds at the
  // test's step, long enough for the smoothing to die out.
  sky::Vec3 Settle(PetController& pet, int frames = 240) {
    StepFrames(frames);
    return pet.transform().localPosition();
  }
};

TEST_F(PetFollow, AStillPetSettlesBesideTheCharacterWithTheSideTermSquared) {
  struct Case {
    float x;
    float side;
  };
  // The sideways distance is x squared with the sign of x kept: 2 settles at 4 and -2 at -4. An x
  // of 1 or -1 looks the same either way, so the last two cases are the ones that show the
  // squaring.
  const Case cases[] = {{1, 1}, {-1, -1}, {2, 4}, {-2, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    PetController& pet = AddPet({"P" + std::to_string(static_cast<int>(c.x)), 1, 5, 1, false});
    pet.gameObject().SetActive(true);
    pet.offset = {c.x, 1, -1};
    sky::Vec3 p = Settle(pet);
    EXPECT_NEAR(p.x, c.side, 1e-3f);
    EXPECT_NEAR(p.y, 1, 1e-3f);
    EXPECT_NEAR(p.z, -1, 1e-3f);
    pet.gameObject().SetActive(false);
  }
}

TEST_F(PetFollow, ATurnedCharacterKeepsItsPetOnItsOwnRightAndBehind) {
  PetController& pet = AddPet({"Owl", 1, 5, 1, false});
  pet.gameObject().SetActive(true);
  player->transform().SetRotation(sky::Euler(0, 90, 0));  // facing world +x
  Settle(pet);
  sky::Vec3 rel = pet.transform().position() - player->transform().position();
  const sky::Transform& t = player->transform();
  // Projecting on the character's own axes keeps the check independent of its heading: the pet is
  // 1 to its right and 1 behind, which is now towards world -x.
  EXPECT_NEAR(glm::dot(rel, t.right()), 1, 1e-3f);
  EXPECT_NEAR(glm::dot(rel, t.forward()), -1, 1e-3f);
  EXPECT_NEAR(rel.y, 1, 1e-3f);
  EXPECT_NEAR(glm::dot(pet.transform().forward(), t.forward()), 1, 1e-4f) << "faces as the character does";
}

TEST_F(PetFollow, TheFollowRateGrowsWithSpeedTimesTheMultiplier) {
  PetController& pet = AddPet({"Fox", 5, 5, 1, false});
  pet.gameObject().SetActive(true);
  StepFrames(2);
  // The rate is 5 plus speed times multiplier. At rest that is 5; at speed 10 with multiplier 5 it
  // is 5 + 10 * 5 = 55.
  EXPECT_FLOAT_EQ(pet.FollowRate(), 5) << "standing still: smoothing time 1/5 s";
  player->AddComponent<Runner>().speed = 10;
  StepFrames(3);
  EXPECT_NEAR(pet.FollowRate(), 55, 0.5f) << "running at 10: smoothing time 1/55 s";
}

TEST_F(PetFollow, AFlyingPetBobsWithPeriodTwoPiOverTheRateAndAWalkingOneDoesNot) {
  PetController& flyer = AddPet({"Bat", 1, 5, 1, true});
  PetController& walker = AddPet({"Pug", 1, 5, 1, false});
  flyer.gameObject().SetActive(true);
  walker.gameObject().SetActive(true);
  // Lets the approach to the slot fade first, so that what is left in y is the bob alone.
  StepFrames(300);
  const float k = flyer.FollowRate();
  const int period = static_cast<int>(std::lround(2 * 3.14159265f / k / kStep));  // 75 frames at k = 5
  float lo = 1e9f, hi = -1e9f, walkLo = 1e9f, walkHi = -1e9f;
  std::vector<float> ys;
  // Samples two whole periods, so that each height in the first has a partner exactly one period
  // later.
  for (int i = 0; i < 2 * period; ++i) {
    StepFrames(1);
    float y = flyer.transform().localPosition().y;
    ys.push_back(y);
    lo = std::min(lo, y);
    hi = std::max(hi, y);
    walkLo = std::min(walkLo, walker.transform().localPosition().y);
    walkHi = std::max(walkHi, walker.transform().localPosition().y);
  }
  EXPECT_GT(hi - lo, 0.005f);
  EXPECT_LT(walkHi - walkLo, 1e-4f);
  // The true period is about 75.4 frames and is rounded to 75, so the tolerance has to absorb a
  // small phase shift.
  for (int i = 0; i < period; ++i) EXPECT_NEAR(ys[i], ys[i + period], 2e-3f) << i;
}

TEST_F(PetFollow, TheMultiplierLabelReadsPlusZeroPointTheMultiplier) {
  struct Case {
    float multiplier;
    const char* text;
  };
  // The multiplier's digits are written after "+0." and not divided by ten, so 12 reads "+0.12"
  // and 2.5 reads "+0.2.5".
  const Case cases[] = {{1, "+0.1"}, {5, "+0.5"}, {12, "+0.12"}, {2.5f, "+0.2.5"}};
  for (const Case& c : cases) EXPECT_EQ(PetMultiplierCaption(c.multiplier), c.text);
  PetController& pet = AddPet({"Yak", 1});
  auto& label = world().CreateObject("Label", &pet.gameObject()).AddComponent<sky::Label>();
  pet.petMultiplierText = &label;
  pet.gameObject().SetActive(true);
  StepFrames(1);
  EXPECT_EQ(label.text(), "+0.1");
}

TEST_F(PetFollow, EachScreenShowsTheBonusInItsOwnWords) {
  struct Case {
    float multiplier;
    const char* card;  // the egg shop's and the equip list's cards
    const char* shop;  // the pet shop's card
  };
  // The cards add "m/s" to the label's "+0." form, while the pet shop prints the plain multiplier:
  // 12 gives "+0.12m/s" and "+12 to height".
  const Case cases[] = {{1, "+0.1m/s", "+1 to height"},
                        {2, "+0.2m/s", "+2 to height"},
                        {12, "+0.12m/s", "+12 to height"},
                        {12.5f, "+0.12.5m/s", "+12.5 to height"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    EXPECT_EQ(PetBonusText(c.multiplier), c.card);
    EXPECT_EQ(PetShopBonusText(c.multiplier), c.shop);
  }
}

TEST_F(PetFollow, WithoutThePlayerReferenceAPetLogsAndStaysPut) {
  PetController& pet = AddPet({"Ram", 1});
  pet.playerTransform = nullptr;
  // A place away from the origin and from any slot, so even a slight follow step would change it.
  pet.transform().SetLocalPosition({3, 0, 0});
  pet.gameObject().SetActive(true);
  StepFrames(30);
  EXPECT_EQ(pet.transform().localPosition(), sky::Vec3(3, 0, 0));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "PetController: Ссылка на игрока"));
}

}  // namespace
}  // namespace game::testing
