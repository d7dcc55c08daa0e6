/*
 * Builds the two kinds of pet stand out of primitive blocks and controls when their signs show.
 * BuildEggStand and BuildPetShopStand follow one path: Counter makes the root object with the
 * solid collider and the camera block, the builder adds its own decoration, Sign hangs the plate
 * above it, and Zone adds the trigger volume that is handed back. The caller therefore holds the
 * zone, and StandSign goes from it up to the stand and down to the sign. StandSigns then compares
 * the shops' open flags with the signs' state in each LateUpdate.
 */
#include "game/core/game_layers.h"
#include "game/pets/pet_stands.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/pets/pet_catalogue.h"
#include "game/pets/pet_lists.h"
#include "game/pets/pet_spawn_shop.h"

namespace game {
namespace {

using sky::Color;
using sky::Vec3;

// From the counter's top to above the sign (3.9 up, about 1.3 tall).
constexpr float kCameraBlockBottom = 1.15f, kCameraBlockHeight = 3.5f;

// Adds a visible box, sphere or cylinder under the parent, with no collider. Position and size are
// local, so they read as world units only while the parent is unscaled, as the stands and zones
// here are.
sky::GameObject& Block(sky::World& w, sky::GameObject& parent, const char* name, Vec3 at, Vec3 size, const Color& c,
                       sky::PrimitiveType shape = sky::PrimitiveType::Box) {
  auto& go = w.CreateObject(name, &parent);
  go.SetLayer(game::Layers::Obstacle);
  go.transform().SetLocalPosition(at);
  go.transform().SetLocalScale(size);
  auto& r = go.AddComponent<sky::MeshRenderer>();
  r.mesh = sky::Mesh::Primitive(shape);
  r.sharedMaterial = PetMaterial(c);
  return go;
}

// The counter, its posts and a striped awning in the stand's colour.
sky::GameObject& Counter(sky::World& w, const std::string& name, const StandPlace& place, float width,
                         const Color& color) {
  auto& stand = w.CreateObject(name);
  stand.transform().SetPosition(place.position);
  stand.transform().SetRotation(sky::Euler(0, place.yaw, 0));
  // The whole counter collides as this one box, from the ground to 1.2 up. The camera block starts
  // at 1.15, so the two overlap slightly and leave no gap between them.
  auto& solid = stand.AddComponent<sky::BoxCollider>();
  solid.center = {0, 0.6f, 0};
  solid.size = {width, 1.2f, 1.4f};
  stand.SetLayer(game::Layers::Obstacle);
  const Color wood = Color::Hex(0xB5835A), cream = Color::Hex(0xFFF6E5);
  Block(w, stand, "Counter", {0, 0.55f, 0}, {width, 1.1f, 1.3f}, wood);
  Block(w, stand, "Top", {0, 1.14f, 0.05f}, {width + 0.2f, 0.1f, 1.5f}, cream);
  // The counter's front face lies at z = 0.65 and this panel reaches 0.68, so it stands 0.03 proud
  // and the two faces never share a plane.
  Block(w, stand, "Front", {0, 0.55f, 0.66f}, {width - 0.3f, 0.7f, 0.04f}, color);
  for (float x : {-width / 2 + 0.1f, width / 2 - 0.1f}) Block(w, stand, "Post", {x, 1.9f, -0.5f}, {0.12f, 1.6f, 0.12f}, wood);
  const int stripes = 6;
  for (int i = 0; i < stripes; ++i) {
    // Centre of stripe i. For a width of 2.8 a stripe is about 0.467 wide, so the first centre is
    // -1.4 + 0.233 = -1.167 and the last is 1.167. The extra 0.01 in the size below makes
    // neighbours overlap instead of showing a seam.
    float x = -width / 2 + (static_cast<float>(i) + 0.5f) * width / stripes;
    auto& s = Block(w, stand, "Awning", {x, 2.75f, 0.05f}, {width / stripes + 0.01f, 0.1f, 1.7f}, i % 2 ? cream : color);
    s.transform().SetLocalRotation(sky::Euler(-12, 0, 0));
  }
  // Posts, awning and sign have no collider of their own: an unseen block
  // keeps the orbit camera from ending up behind them, with the character
  // hidden by the stand. Movers walk through it (a trigger).
  auto& block = w.CreateObject("CameraBlock", &stand);
  block.SetLayer(game::Layers::CameraBlock);
  block.transform().SetLocalPosition({0, kCameraBlockBottom + kCameraBlockHeight / 2, 0.05f});
  auto& box = block.AddComponent<sky::BoxCollider>();
  box.isTrigger = true;
  // The width has a floor of 3.2: an egg stand (2.8 + 0.3 = 3.1) gets 3.2, the pet shop (3.6 +
  // 0.3) gets 3.9.
  box.size = {std::max(width + 0.3f, 3.2f), kCameraBlockHeight, 1.9f};
  return stand;
}

// A world-space sign above the stand: a dark plate with a headline and a price line.
void Sign(sky::World& w, sky::GameObject& stand, float y, const std::string& headline, const std::string& line,
          const Color& accent) {
  auto& sign = w.CreateObject("Sign", &stand);
  sign.SetLayer(sky::Layers::UI);
  sign.transform().SetLocalPosition({0, y, 0.1f});
  sign.transform().SetLocalScale(Vec3(0.7f));
  auto& rt = sign.AddComponent<sky::RectTransform>();
  rt.sizeDelta = {440, 190};
  auto& canvas = sign.AddComponent<sky::Canvas>();
  canvas.renderMode = sky::Canvas::Mode::WorldSpace;
  auto& back = w.CreateObject("Back", &sign);
  back.AddComponent<sky::RectTransform>().Stretch();
  auto& img = back.AddComponent<sky::Image>();
  img.sprite = sky::Sprite::RoundedRect(40);
  img.color = Color::Hex(0x1C2A4A);  // opaque: a sign in front hides the one behind it
  img.raycastTarget = false;
  auto text = [&](const char* name, const std::string& s, float posY, float size, const Color& c) {
    auto& go = w.CreateObject(name, &sign);
    auto& r = go.AddComponent<sky::RectTransform>();
    r.anchoredPosition = {0, posY};
    r.sizeDelta = {420, 90};
    auto& l = go.AddComponent<sky::Label>();
    l.SetText(s);
    l.fontSize = size;
    l.color = c;
    l.bold = true;
  };
  text("Headline", headline, 38, 58, Color::White());
  text("Price", line, -44, 62, accent);
}

sky::GameObject& Zone(sky::World& w, sky::GameObject& stand, const char* name) {
  auto& zone = w.CreateObject(name, &stand);
  zone.SetLayer(game::Layers::Trigger);
  // The volume runs from z = 0.6 to 4.6 in the stand's space, so it begins just inside the
  // counter's front and leaves no dead strip there. The mat covers only 1.3 to 3.9, well inside
  // the trigger.
  zone.transform().SetLocalPosition({0, 0, 2.6f});
  auto& box = zone.AddComponent<sky::BoxCollider>();
  box.isTrigger = true;
  box.center = {0, 1.5f, 0};
  box.size = {4, 3, 4};
  // A mat on the ground shows where to stand.
  auto& mat = Block(w, zone, "Mat", {0, 0.02f, 0}, {3.2f, 0.04f, 2.6f}, Color::Hex(0xFFE9A8));
  // Block puts everything on the Obstacle layer; the mat is ground to walk on, so it is moved off
  // it.
  mat.SetLayer(sky::Layers::Default);
  return zone;
}

}  // namespace

sky::GameObject& BuildEggStand(sky::World& w, const std::string& name, const StandPlace& place, int price,
                               const Color& color) {
  auto& stand = Counter(w, name, place, 2.8f, color);
  // The egg: a tall white sphere with spots in the stand's colour, on a nest.
  Block(w, stand, "Nest", {0, 1.3f, -0.1f}, {1.1f, 0.22f, 1.1f}, Color::Hex(0xC99A5B), sky::PrimitiveType::Cylinder);
  auto& egg = Block(w, stand, "Egg", {0, 1.95f, -0.1f}, {0.95f, 1.25f, 0.95f}, Color::Hex(0xFFFDF5),
                    sky::PrimitiveType::Sphere);
  (void)egg;
  const Vec3 spots[5] = {{0.3f, 2.1f, 0.26f}, {-0.28f, 1.8f, 0.3f}, {0.05f, 2.4f, 0.26f}, {-0.1f, 2.0f, 0.4f},
                         {0.3f, 1.7f, 0.22f}};
  // The spots are written for an egg at z = 0; the shift of -0.1 follows the egg's own offset.
  // Move both together.
  for (const Vec3& s : spots) Block(w, stand, "Spot", s + Vec3(0, 0, -0.1f), Vec3(0.2f), color, sky::PrimitiveType::Sphere);
  Sign(w, stand, 3.9f, "EGGS", std::to_string(price) + (price == 1 ? " WIN" : " WINS"), Color::Hex(0xFFC93C));
  return Zone(w, stand, "EggShopZone");
}

sky::GameObject& BuildPetShopStand(sky::World& w, const StandPlace& place) {
  const Color gold = Color::Hex(0xF2A93B);
  auto& stand = Counter(w, "PetShop", place, 3.6f, gold);
  // A paw print on a post.
  Block(w, stand, "Pad", {0, 1.55f, 0}, {0.7f, 0.5f, 0.2f}, Color::Hex(0xFF6FA8), sky::PrimitiveType::Sphere);
  const Vec3 toes[4] = {{-0.42f, 1.95f, 0}, {-0.15f, 2.12f, 0}, {0.15f, 2.12f, 0}, {0.42f, 1.95f, 0}};
  for (const Vec3& t : toes) Block(w, stand, "Toe", t, {0.24f, 0.28f, 0.18f}, Color::Hex(0xFF6FA8), sky::PrimitiveType::Sphere);
  Sign(w, stand, 3.9f, "PET SHOP", "ANY PET", Color::Hex(0xFF6FA8));
  return Zone(w, stand, "PetShopZone");
}

// Relies on the zone being a direct child of its stand. A zone without a parent gives null.
sky::GameObject* StandSign(const sky::GameObject& zone) {
  sky::Transform* stand = zone.transform().parent();
  return stand ? stand->gameObject().FindChild("Sign") : nullptr;
}

void StandSigns::LateUpdate() {
  bool open = petShop && petShop->isShopActive;
  for (const auto& shop : eggShops) open = open || (shop && shop->isShopActive);
  // A sign whose active state equals `open` is in the wrong state: shown while a screen is open,
  // or hidden while none is. Only those are switched, so a frame without a change makes no
  // SetActive call. Empty references are skipped.
  for (const auto& sign : signs)
    if (sign && sign->activeSelf() == open) sign->SetActive(!open);
}

}  // namespace game
