/*
 * Turns the "pets" section of the city layout into placed shops, stands and screens, in two
 * phases. The build step reads the section over the defaults, creates the pets, managers and
 * stands, and provides a Pets record of plain pointers; the link step finds that record again and
 * fills in what depends on the HUD. The layout readers take a fallback for each value, so an
 * unusable key costs only that key and the rest of the section still counts.
 */
#include "game/pets/pets_setup.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/pets/pet_catalogue.h"
#include "game/pets/pet_controller.h"
#include "game/pets/pet_lists.h"
#include "game/pets/pet_pictures.h"
#include "game/pets/pet_spawn_shop.h"
#include "game/pets/pet_stands.h"
#include "game/pets/pets_panels.h"
#include "game/ui/hud_builder.h"

namespace game {
namespace {

// All or nothing: [1, 2] or [1, "x", 3] gives the whole fallback, never a mix of read and default
// coordinates.
sky::Vec3 ReadVec3(const sky::Json& j, const sky::Vec3& fallback) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

StandPlace ReadPlace(const sky::Json& j, StandPlace p) {
  if (!j.is_object()) return p;
  if (j.contains("position")) p.position = ReadVec3(j["position"], p.position);
  if (j.contains("yaw") && j["yaw"].is_number()) p.yaw = j["yaw"].get<float>();
  return p;
}

// Expects exactly "#rrggbb": "#4CD964" has 7 characters, loses its '#', and the rest is parsed in
// base 16 to 0x4CD964. The catch covers text in which std::stoul finds no number, such as
// "#zzzzzz", so a bad colour cannot abort the city build.
sky::Color ReadColor(const sky::Json& j, const sky::Color& fallback) {
  if (!j.is_string()) return fallback;
  const std::string s = j.get<std::string>();
  if (s.size() != 7 || s[0] != '#') return fallback;
  try {
    return sky::Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
  } catch (...) {
    return fallback;
  }
}

std::string PriceCaption(int price) { return std::to_string(price) + (price == 1 ? " win a pet" : " wins a pet"); }

}  // namespace

PetsLayout PetsLayout::Defaults() {
  PetsLayout l;
  // West side of the plaza, facing its centre; the pet shop across on the east side.
  l.eggShops = {{{{-17, 0, 7}, 90}, 5, sky::Color::Hex(0x4CD964)},
                {{{-17, 0, 1}, 90}, 15, sky::Color::Hex(0x3FA9F5)},
                {{{-17, 0, -5}, 90}, 40, sky::Color::Hex(0xA55EEA)}};
  l.petShop = {{17, 0, 4}, -90};
  return l;
}

PetsLayout PetsLayout::Read(const sky::Json& section) {
  PetsLayout l = Defaults();
  if (!section.is_object()) return l;
  if (section.contains("eggShops") && section["eggShops"].is_array()) {
    // The array sets the number of shops, while entry i inherits what it leaves out from default
    // i. So [ { "price": 8 } ] gives one shop at the first default place with price 8, and an
    // empty array gives none. The result is gathered apart because l.eggShops must keep the
    // defaults until the loop ends; entries past the third start from a plain EggShopPlace.
    std::vector<EggShopPlace> shops;
    for (std::size_t i = 0; i < section["eggShops"].size(); ++i) {
      const sky::Json& e = section["eggShops"][i];
      EggShopPlace s = i < l.eggShops.size() ? l.eggShops[i] : EggShopPlace{};
      s.place = ReadPlace(e, s.place);
      // Only whole numbers count: 7.5 leaves the inherited price as it is.
      if (e.is_object() && e.contains("price") && e["price"].is_number_integer()) s.price = e["price"].get<int>();
      if (e.is_object() && e.contains("color")) s.color = ReadColor(e["color"], s.color);
      shops.push_back(s);
    }
    l.eggShops = shops;
  }
  if (section.contains("petShop")) l.petShop = ReadPlace(section["petShop"], l.petShop);
  return l;
}

Pets BuildPets(sky::World& w, CityScene& scene, const PetsLayout& layout) {
  Pets pets;
  if (!scene.player || !scene.pets) {
    sky::Log::Error("Pets: the city has no character with a \"Pets\" object; no pets.");
    // The record returned here has null pointers and no shops, which LinkPets accepts: its loop
    // does nothing and the equip list is skipped.
    return pets;
  }
  const std::vector<PetDef> catalogue = LoadPetCatalogue();
  pets.pictures = &BuildPetPictures(w, catalogue);
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    PetController& pet = BuildPet(w, *scene.pets, catalogue[i], scene.player->transform());
    // Pictures are matched to pets by index, so pictures[i] has to belong to catalogue[i];
    // reordering either list alone would swap the images.
    pet.petImage = pets.pictures->pictures[i].ref();
  }
  pets.manager = &scene.pets->AddComponent<PetManager>();

  for (std::size_t i = 0; i < layout.eggShops.size(); ++i) {
    const EggShopPlace& e = layout.eggShops[i];
    // The object's name comes from the price, so two shops with the same price get the same name.
    sky::GameObject& zone = BuildEggStand(w, "EggShop" + std::to_string(e.price), e.place, e.price, e.color);
    zone.SetName("EggShop" + std::to_string(e.price) + "Zone");
    auto& shop = zone.AddComponent<PetSpawnShop>();
    shop.player = scene.player;
    shop.shopCollider = zone.GetComponent<sky::Collider>();
    shop.petManager = pets.manager;
    shop.maxPetPrice = e.price;
    // Position decides, not price: the first entry of the layout gets the free button and the save
    // link below, whatever it costs.
    const bool free = i == 0;  // the free pets' count the save keeps is this shop's
    BuildEggShopScreen(w, shop, "EGG SHOP", PriceCaption(e.price), free);
    if (free) Link<ISavePetShop>::Bind(&shop, shop);
    pets.eggShops.push_back(&shop);
  }

  sky::GameObject& shopZone = BuildPetShopStand(w, layout.petShop);
  auto& petShop = shopZone.AddComponent<PetShopManager>();
  petShop.player = scene.player;
  petShop.shopCollider = shopZone.GetComponent<sky::Collider>();
  BuildPetShopScreen(w, petShop);
  pets.petShop = &petShop;

  auto& signs = w.CreateObject("StandSigns").AddComponent<StandSigns>();
  for (PetSpawnShop* shop : pets.eggShops) {
    signs.eggShops.emplace_back(shop);
    // A stand without a sign adds nothing, so signs.signs can be shorter than the list of shops
    // and its indices need not match theirs.
    if (sky::GameObject* sign = StandSign(shop->gameObject())) signs.signs.emplace_back(sign);
  }
  signs.petShop = &petShop;
  if (sky::GameObject* sign = StandSign(shopZone)) signs.signs.emplace_back(sign);

  auto& listObj = w.CreateObject("PetEquipManager");
  auto& list = listObj.AddComponent<PetEquipManager>();
  list.player = scene.player;
  list.petManager = pets.manager;
  BuildEquipListScreen(w, list);
  pets.equipList = &list;
  return pets;
}

// Runs after BuildPets, on the record it returned. The canvas is required for everything here,
// whereas a missing button bar only leaves the equip list without its HUD button.
void LinkPets(Pets& pets, sky::GameObject* gameCanvas, kit::HudButtonBar* buttonBar) {
  if (!gameCanvas) {
    sky::Log::Warning("Pets: no HUD; the pets button and the HUD hiding are skipped.");
    return;
  }
  for (PetSpawnShop* shop : pets.eggShops) shop->mainGameCanvas = gameCanvas;
  if (pets.equipList) {
    pets.equipList->mainGameCanvas = gameCanvas;
    if (buttonBar) pets.equipList->petManagerButton = BuildPetsHudButton(*buttonBar).button;
  }
}

void AddPets(CityOptions& options) {
  options.extensions.push_back({
      .name = "pets",
      .build = [](CityBuild& b) { b.Provide(BuildPets(b.world, b.scene, PetsLayout::Read(b.Section("pets")))); },
      .link =
          [](CityBuild& b) {
            // Either lookup may come back null. Without a Hud, LinkPets still runs with null
            // arguments, so that its warning is logged.
            Pets* pets = b.Find<Pets>();
            Hud* hud = b.Find<Hud>();
            if (pets) LinkPets(*pets, hud ? hud->gameCanvas : nullptr, hud ? hud->buttonBar : nullptr);
          },
      .dump = RegisterPetsStateDump,
  });
}

}  // namespace game
