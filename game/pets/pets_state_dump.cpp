/*
 * Registers a callback that describes the pets of a world as JSON: which are owned, which are
 * equipped and where they stand, and the state of each shop and screen. The values are read from
 * the live components each time the callback runs, and nothing in the game is changed.
 */
#include "engine/core/game_object.h"
#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "game/pets/pet_controller.h"
#include "game/pets/pet_lists.h"
#include "game/pets/pet_spawn_animator.h"
#include "game/pets/pet_spawn_shop.h"
#include "game/pets/pets_setup.h"

namespace game {

void RegisterPetsStateDump(sky::StateDump& dump) {
  dump.Register("pets", [](sky::World& w, sky::StateDump::Json& out) {
    using Json = sky::StateDump::Json;
    PetManager* manager = w.FindObjectOfType<PetManager>();
    // A null value tells a world without a PetManager apart from one whose player owns no pets,
    // which gives empty arrays.
    if (!manager) {
      out["pets"] = nullptr;
      return;
    }
    Json owned = Json::array(), equipped = Json::array();
    for (PetController* p : manager->GetAllPets())
      if (p->petBought) owned.push_back(p->petName);
    for (std::size_t i = 0; i < manager->petPositions.size(); ++i) {
      const auto& slot = manager->petPositions[i];
      // Empty slots are left out but the numbering is kept, counted from 1: with the first and
      // third slots filled, the entries say slot 1 and slot 3.
      if (!slot.isOccupied || !slot.pet) continue;
      auto* p = slot.pet->GetComponent<PetController>();
      const sky::Vec3 at = slot.pet->transform().position();
      equipped.push_back({{"name", p ? p->petName : slot.pet->name()},
                          {"slot", static_cast<int>(i) + 1},
                          {"position", Json::array({at.x, at.y, at.z})}});
    }
    Json shops = Json::array();
    int freeReceived = 0;
    for (PetSpawnShop* s : w.FindObjectsOfType<PetSpawnShop>(true)) {
      shops.push_back({{"name", s->gameObject().name()},
                       {"price", s->maxPetPrice},
                       {"open", s->isShopActive},
                       {"revealing", s->revealing()},
                       {"offered", static_cast<int>(s->availablePets.size())},
                       {"freePetsReceived", s->freePetsReceived}});
      // The top-level count comes from the shop bound to the save link, and stays 0 when no listed
      // shop is bound.
      if (Link<ISavePetShop>::Get() == s) freeReceived = s->freePetsReceived;
    }
    auto* list = w.FindObjectOfType<PetEquipManager>(true);
    auto* petShop = w.FindObjectOfType<PetShopManager>(true);
    // A missing screen is reported as closed, since the null check yields false.
    out["pets"] = {{"catalogue", static_cast<int>(manager->GetAllPets().size())},
                   {"owned", owned},
                   {"equipped", equipped},
                   {"multiplierSum", manager->EquippedMultiplierSum()},
                   {"freePetsReceived", freeReceived},
                   {"eggShops", shops},
                   {"equipListOpen", list && list->isShopActive},
                   {"petShopOpen", petShop && petShop->isShopActive}};
  });
}

}  // namespace game
