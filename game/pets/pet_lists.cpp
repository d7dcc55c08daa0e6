/*
 * Turns the pets found under the player into cards copied from a template, and turns clicks on
 * those cards into purchases and seat changes. Captions are always derived from petBought and
 * petEquiped on the pet, so a handler changes the pet first and redraws the buttons afterwards.
 * The equip list throws its cards away and rebuilds them at each opening, while the shop builds
 * its cards once in Start and brings them up to date on opening and after a purchase. Opening
 * takes the controls away, and in the shop also stops time, so each ActivateShop needs a matching
 * ExitShop.
 */
#include "game/pets/pet_lists.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/core/game_manager.h"
#include "game/core/links.h"
#include "game/core/player_input_manager.h"
#include "game/pets/pet_card_look.h"
#include "game/pets/pet_controller.h"
#include "game/pets/pet_spawn_shop.h"
#include "game/ui/offer_screen.h"

namespace game {
namespace {

// Gives null for a null card, a missing child or a child without a button, so callers can chain it
// and test only the result.
sky::Button* ButtonAt(sky::GameObject* card, const char* path) {
  sky::GameObject* go = card ? card->FindChild(path) : nullptr;
  return go ? go->GetComponent<sky::Button>() : nullptr;
}

sky::Label* LabelAt(sky::GameObject& card, const char* path) {
  sky::GameObject* go = card.FindChild(path);
  return go ? go->GetComponent<sky::Label>() : nullptr;
}

// The first text below a button (its caption).
void SetCaption(sky::Button& button, const char* text) {
  // The true also searches inactive children, so a caption can be set while its button is hidden.
  if (auto* label = button.gameObject().GetComponentInChildren<sky::Label>(true)) label->SetText(text);
}

void ControlsOff() { kit::OfferScreen::ControlsOff(); }
void ControlsOn() { kit::OfferScreen::ControlsOn(); }

}  // namespace

// PetEquipManager --------------------------------------------------------------

void PetEquipManager::Start() {
  // With any link missing, Start ends before the click handlers are added, so neither button opens
  // or closes the list.
  if (!player || !petCardTemplate || !contentContainer || !shopUICanvas || !exitButton || !petManager ||
      !petManagerButton || !noPetsMessageImage || !mainGameCanvas) {
    sky::Log::Error("PetEquipManager: Не все ссылки установлены в инспекторе.");
    return;
  }
  shopUICanvas->SetActive(false);
  exitButton->onClick.Add([this] { ExitShop(); }, this);
  petManagerButton->onClick.Add([this] { ActivateShop(); }, this);
  noPetsMessageImage->SetActive(false);
  wired_ = true;
  CreatePetCards();
}

void PetEquipManager::ActivateShop() {
  if (auto* ads = Link<IInterstitialAds>::Get())
    ads->TryShowInterstitial([] {});
  else
    sky::Log::Warning("PetEquipManager: InterstitialAdsManager.Instance is null.");
  // A press while the list is open ends here, after the advertisement request but before the
  // controls and canvases are touched again.
  if (isShopActive) return;
  isShopActive = true;
  if (shopUICanvas) shopUICanvas->SetActive(true);
  ControlsOff();
  if (mainGameCanvas) mainGameCanvas->SetActive(false);
  // Pets may have been bought or won since the last opening, so the cards are built afresh from
  // the current owners' flags.
  CreatePetCards();
  UpdateAllButtonStates();
}

void PetEquipManager::ExitShop() {
  if (!isShopActive) return;
  isShopActive = false;
  if (shopUICanvas) shopUICanvas->SetActive(false);
  if (mainGameCanvas) mainGameCanvas->SetActive(true);
  ControlsOn();
}

// Rebuilds the list from nothing. The old cards, the owned pets and the card-to-pet map are
// cleared together, because the map is keyed by card address and an old key would refer to a
// destroyed card. With no owned pets it shows the message and builds no cards.
void PetEquipManager::CreatePetCards() {
  for (auto& card : petCards)
    if (card) world().Destroy(card.get());
  petCards.clear();
  boughtPets.clear();
  petCardToControllerMap.clear();
  if (player)
    for (PetController* pet : player->GetComponentsInChildren<PetController>(true))
      if (pet->petBought) boughtPets.push_back(pet);
  if (boughtPets.empty()) {
    if (noPetsMessageImage) noPetsMessageImage->SetActive(true);
    return;
  }
  if (noPetsMessageImage) noPetsMessageImage->SetActive(false);
  // Sorts by falling multiplier and keeps hierarchy order among equals: 5, 8, 5 becomes 8, then
  // the first 5, then the second, so equal pets don't swap places between openings.
  std::stable_sort(boughtPets.begin(), boughtPets.end(),
                   [](PetController* a, PetController* b) { return a->petMultiplier > b->petMultiplier; });
  for (PetController* pet : boughtPets) {
    // A card that could not be built is left out of both containers, and the remaining pets still
    // get theirs.
    if (sky::GameObject* card = CreatePetCard(pet)) {
      petCards.emplace_back(card);
      petCardToControllerMap[card] = pet;
    }
  }
}

// Copies the template, checks that the required parts exist and only then fills them in. The
// picture and the background are treated more leniently: a pet without a picture or a card without
// CardBackground logs a warning and the card is still used.
sky::GameObject* PetEquipManager::CreatePetCard(PetController* pet) {
  if (!pet || !petCardTemplate || !contentContainer) {
    sky::Log::Error("PetEquipManager: Не удалось создать карточку питомца.");
    return nullptr;
  }
  sky::GameObject& card = world().Instantiate(*petCardTemplate, contentContainer.get());
  card.SetActive(true);
  sky::GameObject* imageObj = card.FindChild("PetImage");
  sky::Image* image = imageObj ? imageObj->GetComponent<sky::Image>() : nullptr;
  sky::Label *name = LabelAt(card, "PetNameText"), *mult = LabelAt(card, "PetMultiplierText");
  sky::Button* equip = ButtonAt(&card, "EquipButton");
  if (!image || !name || !mult || !equip) {
    sky::Log::Error("PetEquipManager: Один или несколько компонентов карточки питомца не найдены.");
    // The copy is already in the content container, so it has to be destroyed here or a blank card
    // would stay in the list.
    world().Destroy(&card);
    return nullptr;
  }
  if (pet->petImage)
    image->renderTexture = pet->petImage;
  else
    sky::Log::Warning("PetEquipManager: petImage не установлен для питомца " + pet->petName);
  name->SetText(pet->petName);
  mult->SetText(PetBonusText(pet->petMultiplier));
  equip->gameObject().SetActive(true);
  UpdateEquipButtonState(equip, pet);
  // The handler keeps a plain pointer to the pet, so the pet must live at least as long as its
  // card.
  equip->onClick.Add([this, pet] { EquipButtonClicked(pet); }, this);
  sky::GameObject* bg = card.FindChild("CardBackground");
  if (auto* bgImage = bg ? bg->GetComponent<sky::Image>() : nullptr)
    bgImage->color = GetColorForPetMultiplier(sky::FloorToInt(pet->petMultiplier));
  else
    sky::Log::Warning("PetEquipManager: В шаблоне карточки нет изображения CardBackground.");
  return &card;
}

sky::Color PetEquipManager::GetColorForPetMultiplier(int m) const {
  return PetMultiplierBandColor(m, cardPetColor1, cardPetColor2, cardPetColor3, cardPetColor4, cardPetColor5);
}

// Every card in this list belongs to an owned pet, so the button is never disabled; only its
// caption changes.
void PetEquipManager::UpdateEquipButtonState(sky::Button* button, PetController* pet) {
  if (!button) return;
  SetCaption(*button, pet && pet->petEquiped ? "Unequip" : "Equip");
  button->interactable = true;
}

void PetEquipManager::EquipButtonClicked(PetController* pet) {
  if (!pet || !petManager) return;
  if (pet->petEquiped)
    petManager->DeactivatePet(pet);
  else
    petManager->EquipPet(pet);
  // Redraws every card, not just the clicked one, since equipping can unseat another pet. With 3,
  // 5, 8 and 9 seated, equipping a 4 sends the 3 to rest, and that card must change from "Unequip"
  // to "Equip".
  UpdateAllButtonStates();
}

void PetEquipManager::UpdateAllButtonStates() {
  for (auto& card : petCards) {
    if (!card) continue;
    auto it = petCardToControllerMap.find(card.get());
    if (it == petCardToControllerMap.end()) {
      sky::Log::Warning("PetEquipManager: PetController не найден для карточки.");
      continue;
    }
    sky::Button* button = GetEquipButton(card.get());
    if (!button) {
      sky::Log::Warning("PetEquipManager: Кнопка EquipButton не найдена на карточке питомца.");
      continue;
    }
    UpdateEquipButtonState(button, it->second);
  }
}

sky::Button* PetEquipManager::GetEquipButton(sky::GameObject* card) const { return ButtonAt(card, "EquipButton"); }

// PetShopManager ---------------------------------------------------------------

void PetShopManager::Start() {
  // The player must carry the tag "Player" because OnTriggerEnter tests for it too. If a check
  // fails, wired_ stays false and walking into the zone does nothing.
  if (!player || !petCardTemplate || !contentContainer || !shopUICanvas || !shopCollider ||
      !player->CompareTag("Player")) {
    sky::Log::Error("PetShopManager: Не все ссылки установлены в инспекторе.");
    return;
  }
  for (PetController* pet : player->GetComponentsInChildren<PetController>(true))
    if (sky::GameObject* card = CreatePetCard(pet)) {
      // The two vectors grow together and only for a finished card, so index i in petCards and
      // cardPets_ means the same pet. RefreshCards depends on this.
      petCards.emplace_back(card);
      cardPets_.emplace_back(pet);
    }
  shopUICanvas->SetActive(false);
  wired_ = true;
}

void PetShopManager::OnDestroy(bool) {
  // The shop paused the game; a shop that goes away while open (the restart's
  // scene reload) must not leave the next game frozen.
  if (isShopActive) sky::Time::SetTimeScale(1);
}

void PetShopManager::OnTriggerEnter(sky::GameObject& other) {
  // The object must be the linked player itself, not merely something with the same tag, and
  // entering again while the shop is open is ignored.
  if (wired_ && other.CompareTag("Player") && &other == player.get() && !isShopActive) ActivateShop();
}

void PetShopManager::ActivateShop() {
  isShopActive = true;
  // The cards are built once, but pets are also won at the egg shops and
  // brought back by a save: a card never offers a pet the player already owns.
  RefreshCards();
  if (shopUICanvas) shopUICanvas->SetActive(true);
  sky::Time::SetTimeScale(0);
  if (auto* input = PlayerInputManager::Instance()) input->DisablePlayerControls();
}

// Sets the time scale to 1 outright instead of restoring an earlier value.
void PetShopManager::ExitShop() {
  isShopActive = false;
  if (shopUICanvas) shopUICanvas->SetActive(false);
  sky::Time::SetTimeScale(1);
  ControlsOn();
}

sky::GameObject* PetShopManager::CreatePetCard(PetController* pet) {
  if (!pet || !petCardTemplate || !contentContainer) {
    sky::Log::Error("PetShopManager: Не удалось создать карточку питомца.");
    return nullptr;
  }
  sky::GameObject& card = world().Instantiate(*petCardTemplate, contentContainer.get());
  card.SetActive(true);
  sky::GameObject* container = card.FindChild("ModelContainer");
  if (!container) {
    sky::Log::Error("PetShopManager: ModelContainer не найден в карточке питомца.");
    world().Destroy(&card);
    return nullptr;
  }
  sky::Label *name = LabelAt(card, "PetNameText"), *price = LabelAt(card, "PetPriceText"),
             *mult = LabelAt(card, "PetMultiplierText");
  sky::GameObject* lock = card.FindChild("LockImage");
  sky::Button *buy = GetBuyButton(&card), *equip = GetEquipButton(&card);
  if (!name || !price || !mult || !lock || !buy || !equip) {
    sky::Log::Error("PetShopManager: Один или несколько компонентов карточки питомца не найдены.");
    world().Destroy(&card);
    return nullptr;
  }
  InstantiatePetModel(pet, container);
  name->SetText(pet->petName);
  // The price shown is the same whole number that is later compared and charged: a petPrice of 2.9
  // reads "Cost 2 Wins" and takes 2.
  price->SetText("Cost " + std::to_string(pet->price()) + " Wins");
  mult->SetText(PetShopBonusText(pet->petMultiplier));
  lock->SetActive(!pet->petBought);
  sky::GameObject* cardPtr = &card;
  // Both handlers capture the card as well as the pet, so a click can redraw that card's own two
  // buttons.
  buy->onClick.Add([this, pet, cardPtr] { BuyButtonClicked(pet, cardPtr); }, this);
  equip->onClick.Add([this, pet, cardPtr] { EquipButtonClicked(pet, cardPtr); }, this);
  UpdateBuyButtonState(buy, pet);
  UpdateEquipButtonState(equip, pet);
  return &card;
}

void PetShopManager::InstantiatePetModel(PetController* pet, sky::GameObject* modelContainer) {
  if (!pet || !modelContainer) return;
  if (auto* image = modelContainer->GetComponent<sky::Image>())
    image->renderTexture = pet->petImage;
}

// Takes the wins, marks the pet owned, then tries to seat it. Ownership doesn't depend on a seat:
// with four pets equipped the purchase still stands and the new pet rests. Clicking for a pet
// already owned does nothing.
void PetShopManager::BuyButtonClicked(PetController* pet, sky::GameObject* card) {
  if (!pet) return;
  GameManager* gm = GameManager::Instance();
  // Having exactly the price is enough, so the wins can reach zero but a purchase cannot take them
  // below it.
  if (gm && !pet->petBought && gm->Wins >= pet->price()) {
    gm->Wins -= pet->price();
    pet->petBought = true;
    EquipPetIfPossible(pet);
    UpdateBuyButtonState(GetBuyButton(card), pet);
    UpdateEquipButtonState(GetEquipButton(card), pet);
    // With 120 wins, buying a pet for 50 leaves 70, so a card priced 100 must stop showing as
    // affordable. This also removes the lock from the bought card.
    RefreshCards();  // the other prices against the wins left
    if (auto* ui = Link<IUIManager>::Get()) ui->UpdateWins(gm->Wins);
  } else if (!pet->petBought) {
    sky::Log::Warning("PetShopManager: Недостаточно wins для покупки питомца.");
  }
}

void PetShopManager::EquipButtonClicked(PetController* pet, sky::GameObject* card) {
  if (!pet || !pet->petBought) return;
  if (pet->petEquiped)
    UnequipPet(pet);
  else
    EquipPetIfPossible(pet);
  // Only this card needs redrawing, because equipping from the shop never unseats another pet.
  // After a refusal the caption simply stays "Equip".
  UpdateBuyButtonState(GetBuyButton(card), pet);
  UpdateEquipButtonState(GetEquipButton(card), pet);
}

void PetShopManager::EquipPetIfPossible(PetController* pet) {
  if (!pet) return;
  if (CountEquippedPets() < 4)
    EquipPet(pet);
  else
    sky::Log::Warning("PetShopManager: Не удалось экипировать питомца " + pet->petName +
                      ", так как все 4 позиции заняты.");
}

// Counts petEquiped flags, not occupied slots, over all pets under the player, inactive ones
// included.
int PetShopManager::CountEquippedPets() const {
  int n = 0;
  if (player)
    for (PetController* pet : player->GetComponentsInChildren<PetController>(true)) n += pet->petEquiped ? 1 : 0;
  return n;
}

// Returns the first active manager in the player's hierarchy, or null when there is none.
PetManager* PetShopManager::Manager() const {
  if (!player) return nullptr;
  for (PetManager* m : player->GetComponentsInChildren<PetManager>(false)) return m;
  return nullptr;
}

void PetShopManager::EquipPet(PetController* pet) {
  PetManager* manager = Manager();
  // The pet is looked up by object name directly under "Pets"; if it isn't found there, the
  // request is dropped without a message.
  sky::GameObject* found = player ? player->FindChild("Pets/" + pet->gameObject().name()) : nullptr;
  if (!manager || !found) return;
  // A zero position means that no slot is free. The pet's own slot is checked first, since a pet
  // already seated would also get zero when all four are taken and would be refused wrongly.
  if (!manager->GetPetPosition(found) && manager->GetFreePosition(found) == sky::Vec3(0)) {
    sky::Log::Warning("PetShopManager: Нет доступных позиций для питомца.");
    return;
  }
  // Through the claiming path: the pet holds its slot, so the next one gets another.
  manager->AssignPetToPosition(pet);
}

void PetShopManager::UnequipPet(PetController* pet) {
  PetManager* manager = Manager();
  sky::GameObject* found = player ? player->FindChild("Pets/" + pet->gameObject().name()) : nullptr;
  if (!manager || !found) return;
  manager->DeactivatePet(pet);
}

// Depends on ownership alone, so Buy stays clickable when the wins are too few; BuyButtonClicked
// makes that check.
void PetShopManager::UpdateBuyButtonState(sky::Button* button, PetController* pet) {
  if (!button || !pet) return;
  SetCaption(*button, pet->petBought ? "Bought" : "Buy");
  button->interactable = !pet->petBought;
}

void PetShopManager::UpdateEquipButtonState(sky::Button* button, PetController* pet) {
  if (!button || !pet) return;
  SetCaption(*button, pet->petEquiped ? "Unequip" : "Equip");
  button->interactable = pet->petBought;
  // The equip button appears only once the pet is owned, so an unowned pet's card offers just Buy.
  button->gameObject().SetActive(pet->petBought);
}

// Rereads ownership, seating and wins for each card, skipping any whose card or pet is gone.
// Without a GameManager no card counts as affordable.
void PetShopManager::RefreshCards() {
  const GameManager* gm = GameManager::Instance();
  for (std::size_t i = 0; i < petCards.size() && i < cardPets_.size(); ++i) {
    sky::GameObject* card = petCards[i].get();
    PetController* pet = cardPets_[i].get();
    if (!card || !pet) continue;
    if (auto* look = card->GetComponent<PetCardLook>()) look->affordable = gm && gm->Wins >= pet->price();
    if (sky::GameObject* lock = card->FindChild("LockImage")) lock->SetActive(!pet->petBought);
    UpdateBuyButtonState(GetBuyButton(card), pet);
    UpdateEquipButtonState(GetEquipButton(card), pet);
  }
}

sky::Button* PetShopManager::GetBuyButton(sky::GameObject* card) const { return ButtonAt(card, "BuyButton"); }
sky::Button* PetShopManager::GetEquipButton(sky::GameObject* card) const { return ButtonAt(card, "EquipButton"); }

}  // namespace game
