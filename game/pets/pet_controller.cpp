/*
 * Moves pets along with the player and decides which of them are out. PetManager owns four slots
 * around the player; seating a pet marks a slot as taken, copies its position into the pet's
 * offset and activates the pet, whose Update then glides towards that offset in the parent's
 * frame. Buying goes through PetController, which finds the manager on the player's "Pets" child.
 * For saving, GetPets and RestorePet exchange states by position in the list of child pets, so
 * that order must be the same on both sides.
 */
#include "game/pets/pet_controller.h"

#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller.h"
#include "game/pets/pet_animator.h"

namespace game {
namespace {

constexpr const char* kNoPetsObject = "PetController: Не найден объект Pets у игрока.";
constexpr const char* kNoManager = "PetController: PetManager не найден у объекта Pets.";

std::string VectorText(const sky::Vec3& v) {
  return "(" + sky::FormatFixed(v.x, 1) + ", " + sky::FormatFixed(v.y, 1) + ", " + sky::FormatFixed(v.z, 1) + ")";
}

// Critically damped smoothing towards `target` (smoothing time `smoothTime`
// seconds, no speed limit), keeping `velocity` between calls.
sky::Vec3 SmoothDamp(const sky::Vec3& current, const sky::Vec3& target, sky::Vec3& velocity, float smoothTime,
                     float dt) {
  // Also keeps the division by dt further down from dividing by zero on a paused frame.
  if (dt <= 0) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const sky::Vec3 change = current - target;
  const sky::Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  sky::Vec3 out = target + (change + temp) * decay;
  // Never past the target.
  if (glm::dot(target - current, out - target) > 0) {
    out = target;
    // out already equals target here, so this clears the velocity and the next call starts from
    // rest.
    velocity = (out - target) / dt;
  }
  return out;
}

}  // namespace

// Compares exactly, so a fractional rarity such as 2.5 is "Unknown".
const char* PetRarityName(float rarity) {
  if (rarity == 1) return "Common";
  if (rarity == 2) return "Rare";
  if (rarity == 3) return "Epic";
  if (rarity == 4) return "Legendary";
  if (rarity == 5) return "Mythical";
  return "Unknown";
}

// The "+0." is text put in front of the number, not a calculation: a multiplier of 2 reads as
// "+0.2".
std::string PetMultiplierCaption(float multiplier) { return "+0." + sky::FormatReal(multiplier); }

std::string PetBonusText(float multiplier) { return PetMultiplierCaption(multiplier) + "m/s"; }

std::string PetShopBonusText(float multiplier) { return "+" + sky::FormatReal(multiplier) + " to height"; }

// PetController --------------------------------------------------------------

int PetController::price() const { return sky::FloorToInt(petPrice); }

void PetController::Awake() { animator = GetComponent<PetAnimator>(); }

// Passes the fly mode on at each activation, which also restarts the animation's clock.
void PetController::OnEnable() {
  if (animator) animator->SetBool("Fly", fly);
}

void PetController::Start() {
  if (!playerTransform) {
    sky::Log::Error("PetController: Ссылка на игрока (playerTransform) не назначена.");
    return;
  }
  playerCharacterController = playerTransform->gameObject().GetComponent<sky::CharacterController>();
  // Not fatal: FollowRate then counts the player's speed as 0 and the pet follows at its base
  // rate.
  if (!playerCharacterController)
    sky::Log::Warning("PetController: У игрока нет CharacterController, скорость питомца не будет синхронизирована.");
  if (animator) animator->SetBool("Fly", fly);
  if (petMultiplierText) petMultiplierText->SetText(PetMultiplierCaption(petMultiplier));
}

// The rate grows with the player's speed, so pets keep up with a runner. At speed 5 and multiplier
// 2 it is baseFollowSpeed + 10, and Update uses its inverse as the smoothing time.
float PetController::FollowRate() const {
  float speed = playerCharacterController ? glm::length(playerCharacterController->velocity()) : 0.0f;
  return baseFollowSpeed + speed * petMultiplier;
}

// The manager's slots have x = 1 or -1, for which x|x| is x itself. Other side offsets would
// change: 2 becomes 4 and 0.5 becomes 0.25.
sky::Vec3 PetController::FollowTarget() const {
  // "Pets" rides on the character (its rotation is the character's), so the
  // place beside the character is simply the offset in the parent's frame;
  // the side term is x|x|.
  return {offset.x * std::fabs(offset.x), offset.y, offset.z};
}

void PetController::Update() {
  if (!playerTransform) return;
  const float dt = sky::Time::deltaTime();
  const float k = FollowRate();
  sky::Transform& t = transform();
  const sky::Vec3 target = FollowTarget();
  t.SetLocalPosition(SmoothDamp(t.localPosition(), target, velocity, 1.0f / k, dt));
  t.SetRotation(playerTransform->rotation());
  if (fly) {
    // A small step added to the position each frame, not an absolute height; the smoothing above
    // keeps pulling the pet back to its target.
    const float bob = 0.2f * std::sin(k * static_cast<float>(sky::Time::time())) * dt;
    // The position is local, so world up is turned into the parent's frame first; otherwise a
    // tilted parent would tilt the bobbing.
    sky::Vec3 up = t.parent() ? t.parent()->InverseTransformDirection(sky::kUp) : sky::kUp;
    t.SetLocalPosition(t.localPosition() + up * bob);
  }
}

void PetController::SetFlyMode(bool canFly) {
  fly = canFly;
  if (animator) animator->SetBool("Fly", fly);
}

PetManager* PetController::FindManager(bool logMissing) const {
  sky::Transform* pets = playerTransform ? playerTransform->Find("Pets") : nullptr;
  if (!pets) {
    if (logMissing) sky::Log::Error(kNoPetsObject);
    return nullptr;
  }
  auto* manager = pets->gameObject().GetComponent<PetManager>();
  if (!manager && logMissing) sky::Log::Error(kNoManager);
  return manager;
}

void PetController::AssignOffset() {
  if (!playerTransform) {
    sky::Log::Error("PetController: Невозможно назначить offset: ссылка на игрока (playerTransform) не назначена.");
    return;
  }
  PetManager* manager = FindManager(true);
  if (!manager) return;
  // A zero vector is GetFreePosition's sign for "no free slot". A pet that already has a slot
  // passes without needing a free one.
  if (!manager->GetPetPosition(&gameObject()) && manager->GetFreePosition(&gameObject()) == sky::Vec3(0)) {
    sky::Log::Warning("PetController: Нет доступных позиций для питомца.");
    return;
  }
  // The slot is claimed, so the next pet gets the next one.
  manager->AssignPetToPosition(this);
  transform().SetLocalPosition(offset);
  sky::Log::Info("PetController: Assigned new offset " + VectorText(offset) + " to pet " + petName);
}

void PetController::BuyPet() {
  petBought = true;
  sky::Transform* pets = playerTransform ? playerTransform->Find("Pets") : nullptr;
  if (pets) {
    transform().SetParent(pets, true);
  } else {
    sky::Log::Error(kNoPetsObject);
    if (playerTransform) transform().SetParent(playerTransform.get(), true);
  }
  // Seats the new pet if a slot is free. Unlike EquipPet it does not push another pet out, so with
  // all slots taken the pet is bought but not equipped.
  AssignOffset();
  transform().SetLocalPosition(offset);
  sky::Log::Info("Assigned offset " + VectorText(offset) + " to pet " + petName);
}

// PetManager -----------------------------------------------------------------

PetManager::PetManager() {
  // Slots are filled in this order, as the first free one is taken. None may be (0, 0, 0), because
  // GetFreePosition returns that for "none free".
  for (const sky::Vec3& p : {sky::Vec3(1, 1, -1), sky::Vec3(-1, 1, -1), sky::Vec3(-1, 1, 1), sky::Vec3(1, 1, 1)})
    petPositions.push_back({p, nullptr, false});
}

void PetManager::Awake() { Link<ISavePets>::Bind(this, *this); }

// Ends the binding made in Awake, so that the link does not keep pointing at a destroyed manager.
void PetManager::OnDestroy(bool) { Link<ISavePets>::Unbind(this); }

void PetManager::EquipPet(PetController* pet) {
  if (!pet) {
    sky::Log::Error("PetManager: Питомец не задан для экипировки.");
    return;
  }
  if (GetPetPosition(&pet->gameObject())) return;  // already seated
  std::vector<PetController*> equipped = GetEquippedPets();
  // At the limit the weakest pet makes room, even for a weaker newcomer: with a limit of four and
  // multipliers 2, 5, 7 and 9 out, equipping a 1 sends the 2 away.
  if (static_cast<int>(equipped.size()) >= maxActivePets) {
    PetController* weakest = GetPetWithLowestMultiplier(equipped);
    // Happens when no pet is out and the limit is zero or less; then nothing is equipped.
    if (!weakest) {
      sky::Log::Warning("PetManager: Не удалось найти питомца для деактивации.");
      return;
    }
    DeactivatePet(weakest);
  }
  AssignPetToPosition(pet);
}

bool PetManager::AssignPetToPosition(PetController* pet) {
  if (!pet) return false;
  if (GetPetPosition(&pet->gameObject())) return true;
  for (PetPosition& slot : petPositions) {
    if (slot.isOccupied) continue;
    slot.isOccupied = true;
    slot.pet = &pet->gameObject();
    // Set before the pet is activated, so it already has its place when it wakes up.
    pet->offset = slot.position;
    pet->gameObject().SetActive(true);
    pet->petEquiped = true;
    return true;
  }
  sky::Log::Warning("PetManager: Нет доступных позиций для питомца.");
  return false;
}

void PetManager::DeactivatePet(PetController* pet) {
  if (!pet) {
    sky::Log::Error("PetManager: Питомец не задан для деактивации.");
    return;
  }
  // Cleared even when the pet holds no slot. petBought is left alone, so the pet is still owned.
  pet->petEquiped = false;
  if (PetPosition* slot = GetPetPosition(&pet->gameObject())) {
    slot->isOccupied = false;
    slot->pet = nullptr;
    pet->gameObject().SetActive(false);
  }
}

std::vector<PetController*> PetManager::GetEquippedPets() const {
  std::vector<PetController*> out;
  for (const PetPosition& slot : petPositions) {
    if (!slot.isOccupied || !slot.pet) continue;
    auto* pet = slot.pet->GetComponent<PetController>();
    if (pet && pet->petEquiped) out.push_back(pet);
  }
  return out;
}

PetController* PetManager::GetPetWithLowestMultiplier(const std::vector<PetController*>& pets) {
  PetController* best = nullptr;
  for (PetController* p : pets)
    if (p && (!best || p->petMultiplier < best->petMultiplier)) best = p;
  return best;
}

sky::Vec3 PetManager::GetFreePosition(const sky::GameObject*) const {
  for (const PetPosition& slot : petPositions)
    if (!slot.isOccupied) return slot.position;
  return sky::Vec3(0);
}

// Frees the slot only; unlike DeactivatePet it leaves the pet visible and its petEquiped flag as
// it was.
void PetManager::ReleasePosition(const sky::GameObject* pet) {
  if (PetPosition* slot = GetPetPosition(pet)) {
    slot->isOccupied = false;
    slot->pet = nullptr;
  }
}

PetManager::PetPosition* PetManager::GetPetPosition(const sky::GameObject* pet) {
  // Empty slots hold a null pet, so without this test a null argument would match the first of
  // them.
  if (!pet) return nullptr;
  for (PetPosition& slot : petPositions)
    if (slot.pet.get() == pet) return &slot;
  return nullptr;
}

void PetManager::ResetAllPositions() {
  for (PetPosition& slot : petPositions) {
    if (slot.pet) {
      if (auto* pet = slot.pet->GetComponent<PetController>()) pet->petEquiped = false;
      slot.pet->SetActive(false);
    }
    slot.pet = nullptr;
    slot.isOccupied = false;
  }
}

// GetPets lists states in this order and RestorePet's index counts in it, so reordering the
// children between saving and loading would mix up the pets.
std::vector<PetController*> PetManager::GetAllPets() const {
  return gameObject().GetComponentsInChildren<PetController>(true);
}

float PetManager::EquippedMultiplierSum() const {
  float sum = 0;
  for (PetController* p : GetAllPets())
    if (p->petEquiped) sum += p->petMultiplier;
  return sum;
}

std::vector<PetState> PetManager::GetPets() const {
  std::vector<PetState> out;
  for (PetController* p : GetAllPets()) out.push_back({p->petName, p->petBought, p->petEquiped});
  return out;
}

void PetManager::RestorePet(std::size_t index, bool petBought, bool petEquiped) {
  std::vector<PetController*> pets = GetAllPets();
  // A save that lists more pets than exist is harmless: the extra entries are ignored.
  if (index >= pets.size()) return;
  PetController* pet = pets[index];
  pet->petBought = petBought;
  pet->petEquiped = petEquiped;
  if (petEquiped) {
    // A file may hold more equipped pets than there are slots: EquipPet
    // replaces the weakest, so at most four stay equipped. A pet that finds
    // no slot at all is not counted as equipped.
    pet->petEquiped = false;
    EquipPet(pet);
    if (!GetPetPosition(&pet->gameObject())) pet->gameObject().SetActive(false);
  } else {
    pet->gameObject().SetActive(false);
  }
}

}  // namespace game
