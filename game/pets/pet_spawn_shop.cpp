/*
 * Sells pets of one price from a shop that opens when the player walks into its trigger. Opening
 * rebuilds the offer into availablePets and petCards; the buttons then draw at random from that
 * offer, take the wins, grant the pets and hand them to PetSpawnAnimator. Payment and granting
 * come before the reveal, so the reveal is pure display. While revealing_ is set, clicks are
 * ignored and walking out does not close the shop; FinishReveal clears it, gives the controls back
 * and closes. The offer is rebuilt at the next opening.
 */
#include "game/pets/pet_spawn_shop.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/random_streams.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/ads/cas_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_input_manager.h"
#include "game/pets/pets_analytics.h"
#include "game/core/links.h"
#include "game/pets/pet_controller.h"
#include "game/pets/pet_spawn_animator.h"

namespace game {
namespace {

constexpr const char* kMissing = "PetSpawnShop: Not all mandatory references are set in the inspector.";
constexpr const char* kNoAnimator = "PetSpawnShop: petSpawnAnimator is not set.";

// Without a GameManager the player counts as having no wins, so nothing with a price above zero
// can be bought.
int CurrentWins() { return GameManager::Instance() ? GameManager::Instance()->Wins : 0; }

// Takes the wins without checking the balance; callers compare it with the price first. The shown
// number is refreshed at once.
void Pay(int wins) {
  if (auto* gm = GameManager::Instance()) {
    gm->Wins -= wins;
    if (auto* ui = Link<IUIManager>::Get()) ui->UpdateWins(gm->Wins);
  }
}

void SetShown(sky::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

}  // namespace

// Returns a reference to one of the colours passed in, so those must outlive its use. The bounds
// are inclusive: 17 gives c2 and 18 gives c3. The last colour takes 50 and up, and also values
// below 1.
const sky::Color& PetMultiplierBandColor(int m, const sky::Color& c1, const sky::Color& c2, const sky::Color& c3,
                                         const sky::Color& c4, const sky::Color& c5) {
  if (m >= 1 && m <= 13) return c1;
  if (m >= 14 && m <= 17) return c2;
  if (m >= 18 && m <= 21) return c3;
  if (m >= 22 && m <= 49) return c4;
  return c5;
}

// Hides the shop and connects its buttons. The triggers do nothing until wired_ is set, so a
// missing mandatory reference leaves the shop closed to the player. The free pet's button is
// optional and is tested separately.
void PetSpawnShop::Start() {
  if (!player || !petCardTemplate || !contentContainer || !shopUICanvas || !shopCollider || !getPetButton ||
      !getX3PetButton || !exitButton) {
    sky::Log::Error(kMissing);
    return;
  }
  if (!needMoreWinsText || !coverImage || !petSpawnAnimator || !scrollView || !petManager || !maxPetPriceText ||
      !allPetsCollectedImage || !mainGameCanvas) {
    sky::Log::Error(kMissing);
    return;
  }
  shopUICanvas->SetActive(false);
  getPetButton->onClick.Add([this] { GetPetButtonClicked(); }, this);
  exitButton->onClick.Add([this] { ExitShop(); }, this);
  if (getOneFreeButton) getOneFreeButton->onClick.Add([this] { GetOneFreeButtonClicked(); }, this);
  getX3PetButton->onClick.Add([this] { GetX3PetButtonClicked(); }, this);
  coverImage->gameObject().SetActive(false);
  allPetsCollectedImage->gameObject().SetActive(false);
  wired_ = true;
  UpdateFreePetButtonState();
}

// The link must not go on pointing at a destroyed shop.
void PetSpawnShop::OnDestroy(bool) { Link<ISavePetShop>::Unbind(this); }

// Both the tag and the identity must match, so another object tagged Player does not open the
// shop.
bool PetSpawnShop::IsPlayer(const sky::GameObject& other) const {
  return other.CompareTag("Player") && player && &other == player.get();
}

void PetSpawnShop::OnTriggerEnter(sky::GameObject& other) {
  if (wired_ && IsPlayer(other) && !isShopActive) ActivateShop();
}

void PetSpawnShop::OnTriggerExit(sky::GameObject& other) {
  // During a reveal the reveal's end closes the shop.
  if (wired_ && IsPlayer(other) && isShopActive && !revealing_) ExitShop();
}

void PetSpawnShop::ActivateShop() {
  isShopActive = true;
  if (shopUICanvas) shopUICanvas->SetActive(true);
  if (auto* cas = CASManager::Instance()) cas->HideStickyBanner();
  if (mainGameCanvas) mainGameCanvas->SetActive(false);
  // The order matters: the reset switches on every direct child of the canvas, and UpdateShopUI
  // then hides those that do not apply, such as the cover when the player has enough wins.
  ResetShopUIElements();
  UpdateShopUI();
}

// Gives the screen back to the game. The scroll view is switched on here as well, since a reveal
// hides it and it need not be a direct child of the canvas.
void PetSpawnShop::ExitShop() {
  isShopActive = false;
  if (shopUICanvas) shopUICanvas->SetActive(false);
  if (auto* cas = CASManager::Instance()) cas->ShowStickyBanner();
  if (mainGameCanvas) mainGameCanvas->SetActive(true);
  if (scrollView) scrollView->SetActive(true);
  SetShown(allPetsCollectedImage.get(), false);
}

void PetSpawnShop::ResetShopUIElements() {
  if (!shopUICanvas) return;
  for (sky::Transform* c : shopUICanvas->transform().children()) c->gameObject().SetActive(true);
}

void PetSpawnShop::RestoreShopUIElements() { ResetShopUIElements(); }

// Rebuilds the cards from scratch and sets the buttons for the current wins. A pet is offered if
// it is not yet bought and its price equals maxPetPrice exactly; cheaper ones are left out too.
void PetSpawnShop::UpdateShopUI() {
  sky::Log::Info("PetSpawnShop: Updating shop UI.");
  for (auto& card : petCards)
    if (card) world().Destroy(card.get());
  petCards.clear();
  availablePets.clear();
  if (petManager)
    for (PetController* pet : petManager->GetAllPets())
      if (!pet->petBought && pet->price() == maxPetPrice) availablePets.push_back(pet);

  // Nothing left to sell: the notice replaces the cover and every way of getting a pet is shut,
  // the free one included.
  if (availablePets.empty()) {
    SetShown(allPetsCollectedImage.get(), true);
    SetShown(needMoreWinsText.get(), false);
    SetShown(coverImage.get(), false);
    if (getPetButton) getPetButton->interactable = false;
    if (getX3PetButton) getX3PetButton->interactable = false;
    SetShown(getOneFreeButton.get(), false);
    return;
  }
  SetShown(allPetsCollectedImage.get(), false);
  // Strongest first; a stable sort leaves equal multipliers in the order GetAllPets gave them.
  std::stable_sort(availablePets.begin(), availablePets.end(),
                   [](PetController* a, PetController* b) { return a->petMultiplier > b->petMultiplier; });
  for (PetController* pet : availablePets)
    if (sky::GameObject* card = CreatePetCard(pet)) petCards.emplace_back(card);

  const int wins = CurrentWins(), price = maxPetPrice;
  if (getPetButton) getPetButton->interactable = wins >= price;
  // Three different pets are needed as well as three prices. At a price of 100, a player with 250
  // wins can buy one pet but needs 300 for three.
  if (getX3PetButton) getX3PetButton->interactable = availablePets.size() >= 3 && wins >= 3 * price;
  SetShown(needMoreWinsText.get(), wins < price);
  SetShown(coverImage.get(), wins < price);
  UpdateFreePetButtonState();
}

// Fills a copy of the template. The picture and the three main labels are required, and without
// them there is no card; a missing background or badge costs a warning and the card is still used.
sky::GameObject* PetSpawnShop::CreatePetCard(PetController* pet) {
  if (!pet || !petCardTemplate || !contentContainer) {
    sky::Log::Error("PetSpawnShop: Failed to create pet card.");
    return nullptr;
  }
  sky::GameObject& card = world().Instantiate(*petCardTemplate, contentContainer.get());
  card.SetActive(true);
  auto find = [&card](const char* path) { return card.FindChild(path); };
  if (sky::GameObject* equip = find("EquipButton")) equip->SetActive(false);
  sky::GameObject* imageObj = find("PetImage");
  sky::Image* image = imageObj ? imageObj->GetComponent<sky::Image>() : nullptr;
  auto label = [&](const char* path) -> sky::Label* {
    sky::GameObject* go = find(path);
    return go ? go->GetComponent<sky::Label>() : nullptr;
  };
  sky::Label *name = label("PetNameText"), *price = label("PetPriceText"), *mult = label("PetMultiplierText");
  if (!image || !name || !price || !mult) {
    sky::Log::Error("PetSpawnShop: One or more pet card components are missing.");
    // The copy is already in the container, and without this it would stay there half filled,
    // outside petCards and so beyond the next rebuild's clearing.
    world().Destroy(&card);
    return nullptr;
  }
  if (pet->petImage)
    image->renderTexture = pet->petImage;
  else
    sky::Log::Warning("PetSpawnShop: petImage is not set for pet " + pet->petName);
  name->SetText(pet->petName);
  price->SetText("Price: " + std::to_string(pet->price()) + " Wins");
  mult->SetText(PetBonusText(pet->petMultiplier));
  sky::GameObject* bg = find("CardBackground");
  if (auto* bgImage = bg ? bg->GetComponent<sky::Image>() : nullptr)
    bgImage->color = GetColorForPetMultiplier(sky::FloorToInt(pet->petMultiplier));
  else
    sky::Log::Warning("PetSpawnShop: The card template has no CardBackground image.");
  sky::GameObject* badge = find("PetRarity");
  sky::Label* rarityText = label("PetRarity/PetRarityText");
  sky::Image* badgeImage = badge ? badge->GetComponent<sky::Image>() : nullptr;
  if (!badgeImage || !rarityText) {
    sky::Log::Warning("PetSpawnShop: The card template lacks the rarity text or the rarity image.");
    return &card;
  }
  rarityText->SetText(GetRarityText(pet->petRarity));
  badgeImage->color = GetRarityColor(pet->petRarity);
  return &card;
}

// Takes whole numbers; the card passes the multiplier rounded down, so 17.9 still gets the colour
// for 14 to 17.
sky::Color PetSpawnShop::GetColorForPetMultiplier(int m) const {
  return PetMultiplierBandColor(m, cardPetColor1, cardPetColor2, cardPetColor3, cardPetColor4, cardPetColor5);
}

const char* PetSpawnShop::GetRarityText(float rarity) { return PetRarityName(rarity); }

sky::Color PetSpawnShop::GetRarityColor(float rarity) const {
  // Exact comparison: a rarity between whole numbers, such as 2.5, falls through to white.
  if (rarity == 1) return rarityColor1;
  if (rarity == 2) return rarityColor2;
  if (rarity == 3) return rarityColor3;
  if (rarity == 4) return rarityColor4;
  if (rarity == 5) return rarityColor5;
  return sky::Color::White();
}

// Shows what is left, not what was taken: with 1 received of 3 the caption reads "Get 2/3 Free
// Pet". At the maximum the button disappears.
void PetSpawnShop::UpdateFreePetButtonState() {
  if (!getOneFreeButton) return;
  const bool shown = freePetsReceived < maxFreePetsPerPlayer;
  getOneFreeButton->gameObject().SetActive(shown);
  if (shown && freePetButtonText)
    freePetButtonText->SetText(sky::Format("Get {0}/{1} Free Pet", maxFreePetsPerPlayer - freePetsReceived,
                                           maxFreePetsPerPlayer));
}

void PetSpawnShop::SetFreePetsData(int received) {
  freePetsReceived = received;
  UpdateFreePetButtonState();
}

// Reads the wins again, since they may have changed after the buttons were set. The test is the
// same for every pet, so too few wins give an empty list.
std::vector<PetController*> PetSpawnShop::Candidates() const {
  std::vector<PetController*> out;
  const int wins = CurrentWins();
  for (PetController* pet : availablePets)
    if (pet && wins >= maxPetPrice && pet->price() == maxPetPrice) out.push_back(pet);
  return out;
}

// The pet must not be null. petBought is what keeps it out of the offer at the next rebuild.
void PetSpawnShop::Grant(PetController* pet) {
  pet->petBought = true;
  if (petManager) petManager->EquipPet(pet);
}

// Clears the canvas for the animator and blocks further clicks through revealing_. FinishReveal
// must follow, or the player's controls stay disabled.
void PetSpawnShop::HideForReveal() {
  revealing_ = true;
  // The reveal takes the screen: the phone's controls go under it until it is over.
  if (auto* in = PlayerInputManager::Instance()) {
    in->DisablePlayerControls();
    in->ResetJoystickAndCamera();
  }
  if (scrollView) scrollView->SetActive(false);
  if (!shopUICanvas) return;
  // Compared with the direct children only: an animator nested deeper would vanish along with its
  // parent.
  const sky::GameObject* keep = petSpawnAnimator ? &petSpawnAnimator->gameObject() : nullptr;
  for (sky::Transform* c : shopUICanvas->transform().children())
    if (&c->gameObject() != keep) c->gameObject().SetActive(false);
}

void PetSpawnShop::FinishReveal() {
  revealing_ = false;
  if (auto* in = PlayerInputManager::Instance()) {
    in->EnablePlayerControls();
    in->ResetJoystickAndCamera();
  }
  // Restored before closing, because ExitShop then hides the "all collected" notice that the
  // restoring switched on. The other way round it would stay on inside the closed canvas.
  RestoreShopUIElements();
  ExitShop();
}

// Returns false when no reveal was started; completion is then dropped uncalled, and the caller
// has to carry on by itself.
bool PetSpawnShop::PassPetDataToAnimator(PetController* pet, std::function<void()> completion) {
  if (!pet) {
    sky::Log::Error("PetSpawnShop: Переданный питомец равен null.");
    return false;
  }
  if (!petSpawnAnimator) {
    sky::Log::Error(kNoAnimator);
    return false;
  }
  // Caught here because the animator refuses a missing picture without calling back, and the shop
  // would wait in its reveal for good.
  if (!pet->petImage) {
    sky::Log::Error("PetSpawnShop: petImage is not set for pet " + pet->petName);
    return false;
  }
  petSpawnAnimator->PlayAnimation(pet->petImage, pet->petName, pet->petMultiplier, GetRarityText(pet->petRarity),
                                  GetRarityColor(pet->petRarity), std::move(completion));
  return true;
}

void PetSpawnShop::GetPetButtonClicked() {
  if (revealing_) return;
  std::vector<PetController*> candidates = Candidates();
  if (candidates.empty()) return;
  // The last index is size - 1: four candidates give a draw from 0 to 3, with equal weight
  // whatever the rarity.
  PetController* pet = candidates[RandomFor(world(), kPetsStream).Int(0, static_cast<int>(candidates.size()) - 1)];
  Pay(maxPetPrice);
  Grant(pet);
  HideForReveal();
  // Without a reveal the screen comes back and the shop closes at once.
  if (!PassPetDataToAnimator(pet, [this] { FinishReveal(); })) FinishReveal();
}

void PetSpawnShop::GetX3PetButtonClicked() {
  if (revealing_) return;
  std::vector<PetController*> candidates = Candidates();
  if (candidates.size() < 3 || CurrentWins() < 3 * maxPetPrice) {
    sky::Log::Warning("PetSpawnShop: Not enough wins to purchase the selected pets via Get X3 Pet.");
    return;
  }
  Pay(3 * maxPetPrice);
  // Drawn from a copy, and each drawn pet is removed from it, so the three are different and
  // availablePets stays whole.
  std::vector<PetController*> pool = availablePets, reveal;
  for (int i = 0; i < 3 && !pool.empty(); ++i) {
    int index = RandomFor(world(), kPetsStream).Int(0, static_cast<int>(pool.size()) - 1);
    PetController* pet = pool[index];
    pool.erase(pool.begin() + index);
    reveal.push_back(pet);
    Grant(pet);
  }
  HideForReveal();
  // The three pets are already paid for and granted; the coroutine just shows them in turn.
  StartCoroutine(PlayAnimationsSequentially(std::move(reveal)));
}

// Shows the pets one after another and closes the shop once at the end, even if none could be
// shown. The list is taken by value so that it lives in the coroutine across the waits. With the
// animator's defaults a pet takes about 6.4 s plus the 0.5 s gap, so three take some 20.7 s.
sky::Routine PetSpawnShop::PlayAnimationsSequentially(std::vector<PetController*> petsToAnimate) {
  revealing_ = true;
  // Plain locals only across the waits (the loop keeps no owning objects of its own).
  for (std::size_t i = 0; i < petsToAnimate.size(); ++i) {
    if (!petSpawnAnimator) {
      sky::Log::Error(kNoAnimator);
      continue;
    }
    // Lowered before the reveal starts; otherwise the previous pet's completion would end the next
    // wait at once.
    revealDone_ = false;
    // Copied before the wait, so logging the name afterwards does not depend on the pet still
    // existing.
    const std::string name = petsToAnimate[i] ? petsToAnimate[i]->petName : std::string();
    // A pet that cannot be shown is passed over without waiting, since its completion would not
    // come. It has been granted all the same.
    if (!PassPetDataToAnimator(petsToAnimate[i], [this] { revealDone_ = true; })) continue;
    co_await sky::WaitUntil([this] { return revealDone_; });
    if (auto* analytics = Link<IPetsAnalytics>::Get()) analytics->LogPetObtained(name);
    co_await sky::WaitForSecondsRealtime(0.5f);
  }
  FinishReveal();
}

// Grants a pet in return for a rewarded ad. The work is done in the ad's callbacks, so the first
// one cannot rely on what held at the click.
void PetSpawnShop::GetOneFreeButtonClicked() {
  if (revealing_) return;
  CASManager* cas = CASManager::Instance();
  if (!cas) {
    sky::Log::Error("PetSpawnShop: CASManager не найден.");
    UpdateFreePetButtonState();
    return;
  }
  StartCoroutine(cas->ShowRewardedAd(
      [this] {
        // Tested again when the reward arrives: the offer may be empty or the limit reached by
        // then, and nothing is granted.
        if (availablePets.empty() || freePetsReceived >= maxFreePetsPerPlayer) return;
        // Drawn from the whole offer and not from Candidates, because a free pet does not depend
        // on the player's wins.
        PetController* pet = availablePets[RandomFor(world(), kPetsStream).Int(0, static_cast<int>(availablePets.size()) - 1)];
        Grant(pet);
        // Counted as soon as it is given: leaving during the reveal gives no extra pet.
        freePetsReceived += 1;
        UpdateFreePetButtonState();
        // The player may have left the trigger while the ad ran. The shop is opened again because
        // the reveal needs its canvas; FinishReveal closes it.
        if (!isShopActive) {
          isShopActive = true;
          if (shopUICanvas) shopUICanvas->SetActive(true);
          if (mainGameCanvas) mainGameCanvas->SetActive(false);
        }
        HideForReveal();
        if (!PassPetDataToAnimator(pet, [this] { FinishReveal(); })) FinishReveal();
      },
      [this] {
        sky::Log::Error("PetSpawnShop: Ошибка показа рекламы");
        // A failed ad leaves the count unchanged, so the button still offers the same number of
        // free pets.
        UpdateFreePetButtonState();
      }));
}

}  // namespace game
