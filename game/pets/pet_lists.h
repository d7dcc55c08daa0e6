#pragma once
// The two pet list screens beside the egg shops.
//
// PetEquipManager, the equip list, opens from the HUD's pets button: one card
// per owned pet, strongest first, each with an Equip/Unequip button.
// Equipping goes through PetManager::EquipPet, so with four pets equipped the
// weakest one makes room. Each press of the HUD button first asks the
// interstitial scheduler for an advertisement (Link<IInterstitialAds>, when
// the game has one); the list opens at once either way. While open, the HUD is hidden and the
// controls are off.
//
// PetShopManager, the catalogue shop, opens when the character walks into its
// zone: one card per pet of the catalogue (built once) with the pet's
// picture, "Cost <price> Wins", "+<multiplier> to height", a lock on pets not
// owned when the card was built, Buy/Bought and Equip/Unequip. A pet costs the
// integer part of its own price. At most four pets are equipped from here: a
// fifth is refused (the list, unlike this shop, replaces the weakest). The
// game is paused (time scale 0) while the shop is open and runs at 1 again
// when it closes, also when the shop goes away with the scene (the restart).
//
// Both equip only through PetManager's claiming path: a pet equipped here
// always holds a slot of its own.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/physics/colliders.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/ads/interstitial_ads.h"
#include "game/pets/pet_controller.h"

namespace game {

class PetEquipManager : public sky::Component {
 public:
  sky::Ref<sky::GameObject> player;
  sky::Ref<sky::GameObject> petCardTemplate;
  sky::Ref<sky::GameObject> contentContainer;
  sky::Ref<sky::GameObject> shopUICanvas;
  sky::Ref<sky::Button> exitButton;
  sky::Ref<PetManager> petManager;
  sky::Ref<sky::Button> petManagerButton;
  sky::Ref<sky::GameObject> noPetsMessageImage;
  std::vector<sky::Ref<sky::GameObject>> petCards;
  std::vector<PetController*> boughtPets;
  std::map<const sky::GameObject*, PetController*> petCardToControllerMap;
  bool isShopActive = false;
  sky::Ref<sky::GameObject> mainGameCanvas;
  sky::Color cardPetColor1 = sky::Color::White(), cardPetColor2 = sky::Color::White(),
             cardPetColor3 = sky::Color::White(), cardPetColor4 = sky::Color::White(),
             cardPetColor5 = sky::Color::White();

  void ActivateShop();
  void ExitShop();
  void CreatePetCards();
  sky::GameObject* CreatePetCard(PetController* pet);
  sky::Color GetColorForPetMultiplier(int petMultiplier) const;
  void UpdateEquipButtonState(sky::Button* button, PetController* pet);
  void EquipButtonClicked(PetController* pet);
  void UpdateAllButtonStates();
  sky::Button* GetEquipButton(sky::GameObject* card) const;

  void Start() override;

 private:
  bool wired_ = false;
};

class PetShopManager : public sky::Component {
 public:
  sky::Ref<sky::GameObject> player;
  sky::Ref<sky::GameObject> petCardTemplate;
  sky::Ref<sky::GameObject> contentContainer;
  sky::Ref<sky::GameObject> shopUICanvas;
  sky::Ref<sky::Collider> shopCollider;
  std::vector<sky::Ref<sky::GameObject>> petCards;
  bool isShopActive = false;

  void ActivateShop();
  void ExitShop();
  sky::GameObject* CreatePetCard(PetController* pet);
  // Shows the pet on the card: its picture (a render of its model).
  void InstantiatePetModel(PetController* pet, sky::GameObject* modelContainer);
  void BuyButtonClicked(PetController* pet, sky::GameObject* card);
  void EquipButtonClicked(PetController* pet, sky::GameObject* card);
  void EquipPetIfPossible(PetController* pet);
  void EquipPet(PetController* pet);
  void UnequipPet(PetController* pet);
  int CountEquippedPets() const;
  void UpdateBuyButtonState(sky::Button* button, PetController* pet);
  void UpdateEquipButtonState(sky::Button* button, PetController* pet);
  sky::Button* GetBuyButton(sky::GameObject* card) const;
  sky::Button* GetEquipButton(sky::GameObject* card) const;

  void Start() override;
  void OnTriggerEnter(sky::GameObject& other) override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  PetManager* Manager() const;
  // Brings every card's lock and buttons up to date with its pet.
  void RefreshCards();
  std::vector<sky::Ref<PetController>> cardPets_;  // the pet of each of petCards
  bool wired_ = false;
};

}  // namespace game
