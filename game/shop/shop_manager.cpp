/*
 * Switches between the game's canvas and the shop's, and ties the preview model to the player's
 * look at both ends of a visit. Opening copies the player's outfit onto the preview, reduces each
 * category to one worn item and refreshes the name field. Closing only restores the game's side,
 * so the preview may keep an unconfirmed look until the next opening overwrites it. Confirming
 * runs a rewarded advertisement as a coroutine, and its success callback copies look and name to
 * the player and then closes the shop.
 */
#include "game/shop/shop_manager.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/ads/cas_manager.h"
#include "game/core/player_input_manager.h"
#include "game/ui/offer_screen.h"

namespace game {
namespace {

constexpr const char* kNoCanvas = "ShopManager: ShopCanvas или GameCanvas не назначены.";

void ControlsOff() { kit::OfferScreen::ControlsOff(); }
void ControlsOn() { kit::OfferScreen::ControlsOn(); }

}  // namespace

void ShopManager::Awake() {
  // Tools that open and close the outfit shop (the creative mode) reach it here.
  Link<IOutfitShopScreen>::Bind(this, *this);
  // The name changer is left out of this check because the shop works without it.
  if (!shopCanvas || !gameCanvas || !shopButton || !exitShopButton || !buyButton || !shopPlayerInventory ||
      !playerOutfit || !shopPlayerOutfit)
    sky::Log::Error("ShopManager: Не все ссылки назначены в инспекторе.");
}

void ShopManager::Start() {
  if (shopCanvas && gameCanvas) {
    // Sets the closed state directly instead of through CloseShop, so the banner and the player's
    // controls are not touched at startup.
    shopCanvas->SetActive(false);
    gameCanvas->SetActive(true);
  }
  if (shopButton) shopListener_ = shopButton->onClick.Add([this] { OpenShop(); }, this);
  if (exitShopButton) exitListener_ = exitShopButton->onClick.Add([this] { CloseShop(); }, this);
  if (buyButton) buyButton->onClick.Add([this] { OnBuyButtonClick(); }, this);
}

void ShopManager::OnDestroy(bool) {
  if (shopButton && shopListener_ >= 0) shopButton->onClick.Remove(shopListener_);
  if (exitShopButton && exitListener_ >= 0) exitShopButton->onClick.Remove(exitListener_);
  if (buyButton) buyButton->onClick.Clear();
}

void ShopManager::OpenShop() {
  if (!shopCanvas || !gameCanvas) {
    sky::Log::Warning(kNoCanvas);
    return;
  }
  if (auto* ads = CASManager::Instance()) ads->HideStickyBanner();
  // Comes before OnShopOpen, whose InitializeShopModel reads the worn items from the preview and
  // would otherwise work on the look of the last visit.
  SyncPlayerOutfit();
  shopCanvas->SetActive(true);
  gameCanvas->SetActive(false);
  OnShopOpen();
  ControlsOff();
}

void ShopManager::CloseShop() {
  if (!shopCanvas || !gameCanvas) {
    sky::Log::Warning(kNoCanvas);
    return;
  }
  if (auto* ads = CASManager::Instance()) ads->ShowStickyBanner();
  shopCanvas->SetActive(false);
  gameCanvas->SetActive(true);
  ControlsOn();
}

void ShopManager::SyncPlayerOutfit() {
  if (!playerOutfit || !shopPlayerOutfit) {
    sky::Log::Warning("ShopManager: Не удалось синхронизировать внешний вид - отсутствуют ссылки на PlayerOutfit");
    return;
  }
  shopPlayerOutfit->ApplyOutfit(playerOutfit->CollectOutfit());
}

void ShopManager::OnShopOpen() {
  if (shopPlayerInventory) shopPlayerInventory->InitializeShopModel();
  if (shopPlayerNameChanger) shopPlayerNameChanger->UpdatePlayerName();
  // InitializeShopModel has already thinned the categories by now, so this pass acts only where
  // two or more items are still worn.
  for (const char* category : kCategories) ResetCategoryState(category);
}

void ShopManager::ResetCategoryState(const std::string& category) {
  if (!shopPlayerInventory || !shopPlayerInventory->partsParent) return;
  sky::GameObject* cat = nullptr;
  for (sky::Transform* child : shopPlayerInventory->partsParent->transform().children())
    if (child->gameObject().name() == category) {
      cat = &child->gameObject();
      break;
    }
  if (!cat) return;
  int worn = 0;
  sky::GameObject* last = nullptr;
  // Counts the worn items and remembers the last in child order. With the 1st, 3rd and 4th worn,
  // `worn` is 3, the 4th stays on and the log reports 2 switched off.
  for (sky::Transform* item : cat->transform().children())
    if (item->gameObject().activeSelf()) {
      ++worn;
      last = &item->gameObject();
    }
  if (worn < 2) return;
  for (sky::Transform* item : cat->transform().children())
    if (&item->gameObject() != last) item->gameObject().SetActive(false);
  sky::Log::Info("ResetCategoryState: В категории " + category + " было деактивировано " + std::to_string(worn - 1) +
                 " лишних предметов");
}

void ShopManager::OnBuyButtonClick() {
  CASManager* ads = CASManager::Instance();
  if (!ads) return;
  // The advertisement's result can arrive after this component is gone, so the callback holds a
  // reference it can test instead of a bare `this`.
  sky::Ref<ShopManager> self(this);
  StartCoroutine(ads->ShowRewardedAd(
      [self] {
        ShopManager* shop = self.get();
        if (!shop) return;
        // Only this success path copies anything to the player; the failure callback just logs,
        // which leaves the shop open and the preview as dressed.
        if (shop->shopPlayerInventory) shop->shopPlayerInventory->CollectAndApplyInventory();
        if (shop->shopPlayerNameChanger) shop->shopPlayerNameChanger->ApplyNameChange();
        shop->CloseShop();
      },
      [] { sky::Log::Error("Shop: Ошибка показа рекламы"); }));
}

}  // namespace game
