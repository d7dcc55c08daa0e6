#pragma once
// Pets: companion creatures that fly or walk beside the player's character.
//
// Every pet of the catalogue exists from the start as a child of "Pets", a
// direct child of the player's character, each with a PetController; a pet is
// shown only while equipped. PetManager on "Pets" owns four fixed slots:
//
//   slot 1 (1, 1, -1)   slot 2 (-1, 1, -1)   slot 3 (-1, 1, 1)   slot 4 (1, 1, 1)
//   (x to the character's right, y up, z forward; world units; zero is never a slot)
//
// GameManager adds the sum of the equipped pets' `petMultiplier` (game metres)
// to every automatic step of the maximum jump height (10 game metres per 5 s
// by default). The same multiplier makes a pet keep up faster: its follow
// rate is k = baseFollowSpeed + characterSpeed x petMultiplier per second
// (smoothing time 1/k s); a flying pet bobs at 0.2 x sin(k t) units per second.
//
// Slots are always claimed: every way of equipping a pet goes through
// PetManager::AssignPetToPosition, which records the pet in its slot, and a
// pet already seated keeps its slot. So no two pets share a position, at most
// four are equipped, and the multiplier sum counts exactly the seated pets.
//
// A pet is in one of three states:
//   not owned        petBought false, petEquiped false, object inactive, no slot
//   owned, resting   petBought true,  petEquiped false, object inactive, no slot
//   equipped         petBought true,  petEquiped true,  object active,   one slot
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/texture_ref.h"
#include "engine/physics/character_controller.h"
#include "engine/ui/components.h"
#include "game/pets/pet_animator.h"
#include "game/core/links.h"
#include "game/save/save_hooks.h"

namespace game {

class PetManager;

// Rarity codes: 1 "Common", 2 "Rare", 3 "Epic", 4 "Legendary", 5 "Mythical".
const char* PetRarityName(float rarity);  // "Unknown" for any other value
// "+0.<multiplier>", the multiplier in its shortest decimal form (5 -> "+0.5").
std::string PetMultiplierCaption(float multiplier);
// A pet's bonus in the words of each screen (5 -> "+0.5m/s" on the egg shop's
// and the equip list's cards; the reveal and the pet's own label show the bare
// caption).
std::string PetBonusText(float multiplier);
// The pet shop's card: "+<multiplier> to height" (5 -> "+5 to height").
std::string PetShopBonusText(float multiplier);

class PetController : public PetControllerBase {
 public:
  PetController() { petMultiplier = 1; }

  sky::Ref<sky::Transform> playerTransform;
  sky::Vec3 offset{1, 1, -1};
  float baseFollowSpeed = 5;            // per second
  sky::Ref<sky::Label> petMultiplierText;
  // petMultiplier (1) and petEquiped (false) live in PetControllerBase.
  bool fly = true;
  std::string petName;
  sky::TextureRef petImage;             // the pet's picture (a render texture); none: no picture
  float petPrice = 0;                   // wins; used through its integer part
  float petRarity = 1;
  bool petBought = false;
  sky::Ref<PetAnimator> animator;       // found on creation
  sky::Vec3 velocity{0};                // follow smoothing state
  sky::Ref<sky::CharacterController> playerCharacterController;

  // Price in whole wins (integer part, rounded down).
  int price() const;

  // Marks the pet bought and seats it in the first free slot.
  void BuyPet();
  // Seats the pet in the first free slot (its offset becomes the slot's).
  void AssignOffset();
  void SetFlyMode(bool canFly);
  void SetOffset(const sky::Vec3& newOffset) { offset = newOffset; }

  // The follow target relative to "Pets" for the current offset: the side
  // term is x|x| (the four slots' x is +-1, so the two agree).
  sky::Vec3 FollowTarget() const;
  // The current follow rate k (per second).
  float FollowRate() const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  PetManager* FindManager(bool logMissing) const;
};

class PetManager : public sky::Component, public ISavePets {
 public:
  struct PetPosition {
    sky::Vec3 position{0};
    sky::Ref<sky::GameObject> pet;
    bool isOccupied = false;
  };

  std::vector<PetPosition> petPositions;
  int maxActivePets = 4;

  PetManager();

  // Equips a pet; when maxActivePets are equipped, first returns the equipped
  // pet with the lowest multiplier (the lowest slot among equals) to resting.
  void EquipPet(PetController* pet);
  // Seats a pet in the first free slot: claims it, takes its position as the
  // offset, activates the pet and marks it equipped. A pet that already holds
  // a slot keeps it and nothing changes. Returns whether the pet is seated.
  bool AssignPetToPosition(PetController* pet);
  // Unequips a pet and frees its slot (a pet with no slot is only marked unequipped).
  void DeactivatePet(PetController* pet);
  std::vector<PetController*> GetEquippedPets() const;  // slot order
  static PetController* GetPetWithLowestMultiplier(const std::vector<PetController*>& pets);
  // The first free slot's position, or zero when every slot is occupied (claims nothing).
  sky::Vec3 GetFreePosition(const sky::GameObject* pet) const;
  // Frees the first slot holding this pet, without touching the pet.
  void ReleasePosition(const sky::GameObject* pet);
  PetPosition* GetPetPosition(const sky::GameObject* pet);
  // Unequips and hides every seated pet and frees every slot.
  void ResetAllPositions() override;
  // Every PetController on "Pets" and below, inactive ones included, in hierarchy order.
  std::vector<PetController*> GetAllPets() const;
  float EquippedMultiplierSum() const;

  // The save's view (ISavePets).
  std::vector<PetState> GetPets() const override;
  void RestorePet(std::size_t index, bool petBought, bool petEquiped) override;

  void Awake() override;
  void OnDestroy(bool sceneUnloading) override;
};

}  // namespace game
