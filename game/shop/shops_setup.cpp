/*
 * Adds the two shops to the city as an extension with separate build and link steps. BuildShops
 * creates both shops and provides them as one Shops record; LinkShops looks that record up again
 * and joins it to the HUD, so it depends on the build step having run. The state dump does not use
 * the record but searches the live world, so it also works after the start shop has been
 * destroyed.
 */
#include "game/shop/shops_setup.h"

#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "game/analytics/analytics_manager.h"
#include "game/core/links.h"
#include "game/ui/hud_builder.h"
#include "game/ui/hud_button_bar.h"
#include "game/ui/panel_kit.h"

namespace game {
namespace {

using Json = sky::StateDump::Json;

// A changed nickname reaches the analytics service (when it is in the game).
class NameChangeAnalytics : public sky::Component, public INameChangeListener {
 public:
  void Awake() override { Link<INameChangeListener>::Bind(this, *this); }
  // Unbinding on destruction keeps the link from pointing at a component that is gone.
  void OnDestroy(bool) override { Link<INameChangeListener>::Unbind(this); }
  void LogNameChanged(const std::string& newName) override {
    if (auto* analytics = AnalyticsManager::Instance()) analytics->LogNameChanged(newName);
  }
};

// The studios stand far under the city's ground, out of every city view.
constexpr sky::Vec3 kOutfitStage{0, -500, 0};
// Both stages use the same layer, so distance keeps one shop's models out of the other's picture:
// they are 40 units apart, and the start shop's camera sees no further than 30.
constexpr sky::Vec3 kStartStage{0, -540, 0};

void BuildShops(CityBuild& b) {
  // On this early return no Shops record is provided, and LinkShops then leaves without a message
  // of its own.
  if (!b.scene.player || !b.scene.partsParent) {
    sky::Log::Error("Shops: the city has no character; no shops are built.");
    return;
  }
  Shops shops;
  shops.outfit = BuildOutfitShop(b.world, b.scene, kOutfitStage);
  shops.start = BuildStartShop(b.world, b.scene, kStartStage);
  shops.outfit.manager->gameObject().AddComponent<NameChangeAnalytics>();
  b.Provide(shops);
}

void LinkShops(CityBuild& b) {
  Shops* shops = b.Find<Shops>();
  if (!shops) return;
  Hud* hud = b.Find<Hud>();
  if (!hud) {
    sky::Log::Warning("Shops: no HUD; the outfit shop has no button and the shops hide no HUD.");
    return;
  }
  shops->outfit.manager->gameCanvas = hud->gameCanvas;
  shops->start.manager->gameCanvas = hud->gameCanvas;
  // Without a button bar the shops still get the canvas they hide; just the button is left out.
  if (hud->buttonBar) {
    kit::HudButton button =
        hud->buttonBar->AddButton("OutfitButton", sky::Shape::Heart, "OUTFIT", sky::Color::Hex(0xF27BB5));
    shops->outfit.manager->shopButton = button.button;
  }
}

// Without a parts parent the result is an empty object, not null.
Json OutfitJson(const sky::GameObject* parts) {
  Json out = Json::object();
  if (!parts) return out;
  for (const OutfitEntry& e : CollectOutfit(*parts)) out[e.category] = e.items;
  return out;
}

}  // namespace

void AddShops(CityOptions& options) {
  options.extensions.push_back({.name = "shops", .build = BuildShops, .link = LinkShops, .dump = RegisterShopsStateDump});
}

void RegisterShopsStateDump(sky::StateDump& dump) {
  dump.Register("outfit", [](sky::World& w, Json& out) {
    auto* outfit = w.FindWithTag("Player") ? w.FindWithTag("Player")->GetComponent<PlayerOutfit>() : nullptr;
    out["outfit"] = OutfitJson(outfit ? outfit->partsParent.get() : nullptr);
  });
  dump.Register("shops", [](sky::World& w, Json& out) {
    // The search has to include inactive objects: the start shop is built inactive, and that is
    // the state reported as "waiting".
    auto* start = w.FindObjectOfType<StartShopManager>(true);
    auto* shop = w.FindObjectOfType<ShopManager>(true);
    bool startShown = start && start->gameObject().activeInHierarchy() && !start->chosen();
    bool outfitOpen = shop && shop->IsShopOpen();
    Json j;
    // The start shop takes precedence if both count as open. Once a choice is made it no longer
    // counts as shown, even though its object lives on until the end of the frame.
    j["open"] = startShown ? "StartShop" : outfitOpen ? "OutfitShop" : "";
    j["startShop"] = start ? (startShown ? "shown" : start->chosen() ? "chosen" : "waiting") : "gone";
    j["outfitShop"] = outfitOpen;
    // The value is null when there is no shop or no preview outfit.
    j["preview"] = shop && shop->shopPlayerOutfit ? OutfitJson(shop->shopPlayerOutfit->partsParent.get()) : Json();
    out["shops"] = j;
  });
}

}  // namespace game
