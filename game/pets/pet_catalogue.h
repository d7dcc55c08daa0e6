#pragma once
// The pet catalogue (assets/pets/pets.json) and the one pet model builder.
//
// File format:
//   { "pets": [ { "name": "Chirpy", "body": "chick", "multiplier": 2, "price": 5,
//                 "rarity": 1, "fly": true,
//                 "colors": { "main": "#ffd93d", "second": "#fff3b0", "accent": "#ff9f1c" } }, ... ] }
// name        unique; the save finds a pet by it (a repeated name is skipped, logged)
// body        one of PetBodyNames(): chick, cat, dog, bunny, bee, pig, owl, bear,
//             bat, fox, unicorn, dragon (an unknown one builds a cat, logged)
// multiplier  game metres added to every automatic step of the jump height
// price       wins (integer part used); egg shops offer the pets of their price
// rarity      1 Common .. 5 Mythical
// fly         flying pets flap wings and bob; walking pets stand on the ground
//
// Models are blocky like the character, about 0.6-0.9 units tall, facing +z,
// on the Player layer (or the layer given). A flying model is centred on its
// root; a walking model stands with its feet 1 unit below its root (the slots
// are 1 unit above the character's feet).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/world.h"

namespace sky {
class Material;
}

namespace game {

class PetController;

struct PetDef {
  std::string name;
  std::string body = "cat";
  float multiplier = 1;
  float price = 5;
  float rarity = 1;
  bool fly = false;
  sky::Color main = sky::Color::Hex(0xF2A65A);
  sky::Color second = sky::Color::Hex(0xFFF1DE);
  sky::Color accent = sky::Color::Hex(0xF25C54);
};

const std::vector<std::string>& PetBodyNames();

// The lit material of one colour, shared by every pet part and stand painted with it.
std::shared_ptr<sky::Material> PetMaterial(const sky::Color& c);

// Reads a catalogue text; problems are logged and the entry skipped.
std::vector<PetDef> ParsePetCatalogue(const std::string& jsonText);
// The shipped catalogue (empty, logged, when the file cannot be read).
std::vector<PetDef> LoadPetCatalogue(const std::string& path = "");
std::string PetCataloguePath();

// The model alone (an object "Model" with "Body", wings "WingL"/"WingR" and
// legs "Leg*"), under `parent`.
sky::GameObject& BuildPetModel(sky::World& world, sky::GameObject& parent, const PetDef& def, int layer);

// A catalogue pet under `petsParent`: the model, a PetAnimator and a
// PetController following `player`, inactive (not owned).
PetController& BuildPet(sky::World& world, sky::GameObject& petsParent, const PetDef& def, sky::Transform& player);

}  // namespace game
