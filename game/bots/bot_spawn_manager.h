#pragma once
// Fills the city with bots: one at once, then one after every U[minSpawnInterval,
// maxSpawnInterval] s (10..60) of game time while fewer than `maxBots` (10) are
// alive. Each bot is a copy of `botTemplate` at `teleportPoint`, dressed at
// random: per outfit category (bag, glove, bottom, shoes, top, face, eyewear,
// hair, drawn in that order) one piece of the template's wardrobe, or none with
// 20 % for the categories allowed to stay empty (bag, hair, eyewear); the hair
// piece takes one of `hairColors` (32); one bot in five (petChance 0.2) shows
// pets: four (or all) with 30 %, otherwise one to three, never one twice.
// A destroyed bot frees its place (BotAI).
//
// Pets: the folder's children are the pet slots. A shown slot with nothing
// under it gets the model of a catalogue pet (game/pets' builder, with its
// wing beats or hops) not yet on this bot; `petCatalogue` lists them, and with
// `loadPetCatalogue` the shipped catalogue is read into it at the first pet.
//
// With `waitForNavMesh`, the first spawn waits while the navigation mesh is
// being built, so bots appear once their avoidance can ask it.
// Without a `botTemplate`, `templateBuilder` makes one at the first spawn (the
// city builds its template then, not on the first frame).
// An empty `hairColors` leaves the hair's colour as it is (logged).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "game/pets/pet_catalogue.h"

namespace game {

class BotSpawnManager : public sky::Component {
 public:
  sky::Ref<sky::GameObject> botTemplate;
  sky::Ref<sky::GameObject> teleportPoint;
  std::string bagPath = "Parts/Bag";
  std::string glovePath = "Parts/Glove";
  std::string bottomPath = "Parts/Bottom";
  std::string shoesPath = "Parts/Shoes";
  std::string topPath = "Parts/Top";
  std::string hairPath = "Parts/Hair";
  std::string facePath = "Parts/Face";
  std::string eyewearPath = "Parts/Eyewear";
  float minSpawnInterval = 10;
  float maxSpawnInterval = 60;
  std::int32_t maxBots = 10;
  bool allowNoBag = true;
  bool allowNoGlove = false;
  bool allowNoBottom = false;
  bool allowNoShoes = false;
  bool allowNoTop = false;
  bool allowNoHair = true;
  bool allowNoFace = false;
  bool allowNoEyewear = true;
  std::string petsPath = "Bot/Pets";
  float petChance = 0.2f;
  float allPetsChance = 0.3f;
  std::int32_t currentBots = 0;
  std::vector<sky::Color> hairColors = DefaultHairColors();
  bool waitForNavMesh = false;
  std::vector<PetDef> petCatalogue;
  bool loadPetCatalogue = false;
  std::function<sky::GameObject&(sky::World&)> templateBuilder;

  // The template bots are copied from (made by `templateBuilder` when there is
  // none yet); null when there is neither.
  sky::GameObject* Template();

  // The new bot, or null when none was made (limit, template, spawn point).
  sky::GameObject* SpawnBot();
  void HandleBotDestroyed();
  void EnableRandomChild(sky::GameObject& parent, const std::string& relativePath, bool allowEmpty);
  void HandlePets(sky::GameObject& bot);

  // Bots made so far (for the state dump).
  int spawnedCount() const { return spawned_; }

  void Start() override;

  static std::vector<sky::Color> DefaultHairColors();

 private:
  sky::Routine SpawnRoutine();
  void DressPet(sky::GameObject& slot, std::vector<const PetDef*>& left);
  int spawned_ = 0;
};

}  // namespace game
