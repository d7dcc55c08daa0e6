/*
 * Makes the UI nodes, buttons, cards and layers, and the plain meshes and world-space signs, from
 * which the offers are put together. Every flat UI piece goes through a PanelKit made on the spot
 * over the same world, so the kit keeps no state besides its world reference. Node and Fill
 * produce an object, Img and Text dress one, and ButtonAt and Card chain those calls. On the world
 * side, Child produces the object that Mesh or Sign then equips.
 */
#include "game/ads/setup/offers_kit.h"

#include "engine/core/transform.h"
#include "engine/physics/layers.h"
#include "engine/render/components.h"

#include "game/ui/panel_kit.h"

namespace game::offers {

using sky::Color;
using sky::GameObject;
using sky::Vec2;
using sky::Vec3;

// The UI pieces come from the house panel kit; offers place them by anchor,
// position and size, pivot last.
GameObject& Kit::Node(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot) {
  // PanelKit takes the pivot before the position, this kit takes it last. All are Vec2, so a
  // swapped pair would still compile.
  return kit::PanelKit(w).Node(name, parent, anchor, pivot, pos, size);
}

GameObject& Kit::Fill(const std::string& name, GameObject* parent, float inset) {
  return kit::PanelKit(w).Fill(name, parent, inset);
}

sky::Image& Kit::Img(GameObject& go, const Color& c, sky::Sprite s, bool raycast) {
  return kit::PanelKit(w).Img(go, c, s, raycast);
}

sky::Label& Kit::Text(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                      float fontSize, const Color& c, bool bold) {
  return kit::PanelKit(w).Text(Node(name, &parent, {0.5f, 0.5f}, pos, size), text, fontSize, c, bold);
}

sky::Button& Kit::ButtonAt(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                           const Color& fill, const Color& ink, const std::string& badge) {
  auto& go = Node(name, &parent, {0.5f, 0.5f}, pos, size);
  // Corner radius and font size follow the height: a button 100 high gets radius 30 and text size
  // 42. The fill takes raycasts so that the button has a surface to click.
  Img(go, fill, sky::Sprite::RoundedRect(size.y * 0.3f), true);
  Text(go, "Label", text, {0, 0}, size, size.y * 0.42f, ink, true);
  if (!badge.empty()) {
    // With the default centred pivot, a 78 wide tag moved 14 inwards overhangs the button's side
    // by 39 - 14 = 25.
    auto& tag = Node("Badge", &go, {1, 1}, {-14, -4}, {78, 42});
    Img(tag, kBerry, sky::Sprite::RoundedRect(14));
    Text(tag, "Text", badge, {0, 0}, {78, 42}, 26, Color::White(), true);
  }
  return go.AddComponent<sky::Button>();
}

GameObject& Kit::Layer(const std::string& name, int order) {
  auto& go = w.CreateObject(name);
  go.SetLayer(sky::Layers::UI);
  go.AddComponent<sky::RectTransform>().Stretch();
  auto& c = go.AddComponent<sky::Canvas>();
  c.referenceResolution = {1920, 1080};
  c.matchWidthOrHeight = 0.5f;
  c.sortingOrder = order;
  return go;
}

GameObject& Kit::Card(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size,
                      const Color& rim) {
  // Made before the card so that it is the earlier sibling. It is 8 larger on each side: a 400 x
  // 300 card gets a 416 x 316 shadow. Not being a child, it stays put when only the returned card
  // is moved or hidden.
  auto& shadow = Node(name + "Shadow", &parent, anchor, pos + Vec2(0, -8), size + Vec2(16));
  Img(shadow, Color(0, 0, 0, 0.3f), sky::Sprite::RoundedRect(46, 12));
  auto& card = Node(name, &parent, anchor, pos, size);
  Img(card, kPanel, sky::Sprite::RoundedRect(40), true);  // takes the clicks on it, nothing around it
  auto& edge = Fill("Rim", &card);
  Img(edge, rim, sky::Sprite::RoundedRectOutline(40, 6));
  return card;
}

std::shared_ptr<sky::Material> Kit::Paint(const Color& c, sky::ShaderKind kind, Color emission) {
  auto m = sky::Material::Create(kind);
  m->SetColor("_Color", c);
  // Shader kinds without this property ignore the emission argument.
  if (m->HasProperty("_EmissionColor")) m->SetColor("_EmissionColor", emission);
  return m;
}

GameObject& Kit::Child(const std::string& name, GameObject& parent, Vec3 local, Vec3 scale) {
  auto& go = w.CreateObject(name, &parent);
  go.transform().SetLocalPosition(local);
  go.transform().SetLocalScale(scale);
  return go;
}

void Kit::Mesh(GameObject& go, sky::PrimitiveType type, std::shared_ptr<sky::Material> m, bool shadows) {
  auto& r = go.AddComponent<sky::MeshRenderer>();
  r.mesh = sky::Mesh::Primitive(type);
  r.sharedMaterial = std::move(m);
  r.castShadows = shadows;
}

GameObject& Kit::Sign(const std::string& name, GameObject& parent, Vec3 local, Vec2 size, float scale) {
  auto& sign = Child(name, parent, local, Vec3(scale));
  sign.SetLayer(sky::Layers::UI);
  sign.AddComponent<sky::RectTransform>().sizeDelta = size;
  sign.AddComponent<sky::Canvas>().renderMode = sky::Canvas::Mode::WorldSpace;
  return sign;
}

}  // namespace game::offers
