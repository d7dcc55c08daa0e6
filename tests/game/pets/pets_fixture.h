#pragma once
// Small stages for the pets' tests: a character with its "Pets" object, a
// PetManager and a handful of pets (name, multiplier, price, rarity).
#include <string>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/render/render_texture.h"
#include "game/core/game_manager.h"
#include "game/pets/pet_animator.h"
#include "game/pets/pet_controller.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/game_test_context.h"

namespace game::testing {

struct PetSpec {
  std::string name;
  float multiplier = 1;
  float price = 5;
  float rarity = 1;
  bool fly = true;
};

class PetsTest : public sky::testing::GameTestContext {
 protected:
  sky::GameObject* player = nullptr;
  sky::GameObject* petsObject = nullptr;
  PetManager* manager = nullptr;
  std::vector<PetController*> pets;
  sky::RenderTextureHandle picture;  // every pet's picture, owned here as the studio would

  // The character at the origin facing world forward (+z).
  void BuildCharacter() {
    player = &world().CreateObject("Player");
    player->SetTag("Player");
    player->AddComponent<sky::CharacterController>();
    petsObject = &world().CreateObject("Pets", player);
    manager = &petsObject->AddComponent<PetManager>();
  }
  PetController& AddPet(const PetSpec& s) {
    auto& go = world().CreateObject(s.name, petsObject);
    go.AddComponent<PetAnimator>();
    auto& pet = go.AddComponent<PetController>();
    pet.playerTransform = &player->transform();
    pet.petName = s.name;
    pet.petMultiplier = s.multiplier;
    pet.petPrice = s.price;
    pet.petRarity = s.rarity;
    pet.fly = s.fly;
    if (!picture) picture = sky::RenderTexture::Of(world()).Create(64, 64);
    pet.petImage = picture.ref();
    go.SetActive(false);
    pets.push_back(&pet);
    return pet;
  }
  void AddPets(const std::vector<PetSpec>& specs) {
    for (const PetSpec& s : specs) AddPet(s);
  }
  PetController* Pet(const std::string& name) {
    for (PetController* p : pets)
      if (p->petName == name) return p;
    return nullptr;
  }
  std::vector<std::string> Names(const std::vector<PetController*>& list) {
    std::vector<std::string> out;
    for (PetController* p : list) out.push_back(p ? p->petName : "-");
    return out;
  }
  // The game state (wins) and a HUD double that records the wins shown.
  GameManager* game = nullptr;
  HudDouble* hud = nullptr;
  void BuildGame(int wins) {
    hud = &world().CreateObject("Hud").AddComponent<HudDouble>();
    game = &world().CreateObject("GameManager").AddComponent<GameManager>();
    game->Wins = wins;
  }
  int Seated() {
    int n = 0;
    for (auto& slot : manager->petPositions) n += slot.isOccupied ? 1 : 0;
    return n;
  }
};

}  // namespace game::testing
