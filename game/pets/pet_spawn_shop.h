#pragma once
// An egg shop: a stand in the city whose screen opens while the player's
// character stands in its trigger volume. It has one price, maxPetPrice (5
// wins by default), and offers the pets of the catalogue whose price's integer
// part equals it and that the player does not own, strongest first. Every
// offered pet is equally likely; rarity is only shown.
//
//   one pet      maxPetPrice wins (needs W >= P)
//   three pets   3 x maxPetPrice wins, three different pets (needs 3 offered and W >= 3P)
//   free pet     watch a rewarded advertisement; maxFreePetsPerPlayer (2) per player,
//                caption "Get {left}/{max} Free Pet"; optional (no button, no free pets)
//
// Every pet obtained is marked bought, equipped at once (PetManager::EquipPet,
// so full slots give up their weakest pet) and shown by the reveal; when the
// reveal ends the shop closes. Player controls stay on while the shop is open.
//
// A free pet is counted when it is granted, before its reveal. While a reveal
// runs the shop stays open even if the character walks out of the zone: the
// reveal's end closes it, so the reveal always completes and the screen is
// always restored. A pet whose reveal cannot start closes the shop at once.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/physics/colliders.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/pets/pet_controller.h"
#include "game/pets/pet_spawn_animator.h"
#include "game/save/save_hooks.h"

namespace game {

// Card colour by the integer part of the multiplier: 1-13 c1, 14-17 c2,
// 18-21 c3, 22-49 c4, anything else c5.
const sky::Color& PetMultiplierBandColor(int multiplier, const sky::Color& c1, const sky::Color& c2,
                                         const sky::Color& c3, const sky::Color& c4, const sky::Color& c5);

class PetSpawnShop : public sky::Component, public ISavePetShop {
 public:
  sky::Ref<sky::GameObject> player;
  sky::Ref<sky::GameObject> petCardTemplate;
  sky::Ref<sky::GameObject> contentContainer;
  sky::Ref<sky::GameObject> shopUICanvas;
  sky::Ref<sky::Collider> shopCollider;
  sky::Ref<sky::Button> getPetButton;
  sky::Ref<sky::Button> getX3PetButton;
  sky::Ref<sky::Button> exitButton;
  sky::Ref<sky::Label> needMoreWinsText;
  sky::Ref<sky::Image> coverImage;
  sky::Ref<PetSpawnAnimator> petSpawnAnimator;
  sky::Ref<sky::GameObject> scrollView;
  sky::Ref<PetManager> petManager;
  int maxPetPrice = 5;
  sky::Ref<sky::Button> getOneFreeButton;
  sky::Ref<sky::Label> freePetButtonText;
  int maxFreePetsPerPlayer = 2;
  int freePetsReceived = 0;
  sky::Ref<sky::Image> allPetsCollectedImage;
  sky::Ref<sky::Label> maxPetPriceText;
  sky::Color cardPetColor1 = sky::Color::White(), cardPetColor2 = sky::Color::White(),
             cardPetColor3 = sky::Color::White(), cardPetColor4 = sky::Color::White(),
             cardPetColor5 = sky::Color::White();
  sky::Color rarityColor1 = sky::Color::White(), rarityColor2 = sky::Color::White(),
             rarityColor3 = sky::Color::White(), rarityColor4 = sky::Color::White(),
             rarityColor5 = sky::Color::White();
  sky::Ref<sky::GameObject> mainGameCanvas;
  std::vector<sky::Ref<sky::GameObject>> petCards;
  std::vector<PetController*> availablePets;
  bool isShopActive = false;

  void GetPetButtonClicked();
  void GetX3PetButtonClicked();
  void GetOneFreeButtonClicked();
  void ExitShop();
  void ActivateShop();
  void UpdateShopUI();
  void ResetShopUIElements();
  void RestoreShopUIElements();
  sky::GameObject* CreatePetCard(PetController* pet);
  sky::Color GetColorForPetMultiplier(int petMultiplier) const;
  static const char* GetRarityText(float rarity);
  sky::Color GetRarityColor(float rarity) const;
  void UpdateFreePetButtonState();
  // Starts the reveal of `pet`; false (logged) when it could not start.
  bool PassPetDataToAnimator(PetController* pet, std::function<void()> completion);
  sky::Routine PlayAnimationsSequentially(std::vector<PetController*> petsToAnimate);
  int GetFreePetsReceived() const override { return freePetsReceived; }
  int GetMaxFreePetsPerPlayer() const { return maxFreePetsPerPlayer; }
  void SetFreePetsData(int received);
  void SetFreePetsReceived(int count) override { SetFreePetsData(count); }

  // A reveal (or a row of three) is running.
  bool revealing() const { return revealing_; }

  void Start() override;
  void OnTriggerEnter(sky::GameObject& other) override;
  void OnTriggerExit(sky::GameObject& other) override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  bool IsPlayer(const sky::GameObject& other) const;
  std::vector<PetController*> Candidates() const;
  void Grant(PetController* pet);
  void HideForReveal();
  // Restores the screen and closes the shop (the end of every reveal).
  void FinishReveal();
  bool wired_ = false;
  bool revealing_ = false;
  bool revealDone_ = false;
};

}  // namespace game
