/*
 * Builds screen UI from objects carrying rect transforms, images, labels and buttons, and keeps
 * badges and cards fitted while the game runs. Node and Fill make the placed objects that Img and
 * Text then dress; Pill, the buttons and BuildModalCard layer these from back to front.
 * BuildModalCard returns its main objects in a ModalCard, which FitCardToCanvas takes to attach
 * the component that rescales the card. ModalCardOpen keeps no record of built cards: it scans the
 * world for canvases on every call.
 */
#include "game/ui/panel_kit.h"

#include <algorithm>

namespace game::kit {

using sky::Color;
using sky::GameObject;
using sky::Vec2;

GameObject& PanelKit::Node(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 pos,
                           Vec2 size) {
  auto& go = w.CreateObject(name, parent);
  go.SetLayer(ui_layers::kLayer);
  auto& rt = go.AddComponent<sky::RectTransform>();
  // Both anchors share one point, so sizeDelta is the element's real size, not a difference from
  // its parent. The fitting code below relies on that.
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return go;
}

GameObject& PanelKit::Fill(const std::string& name, GameObject* parent, float inset) {
  auto& go = w.CreateObject(name, parent);
  go.SetLayer(ui_layers::kLayer);
  go.AddComponent<sky::RectTransform>().Stretch(inset);
  return go;
}

sky::Image& PanelKit::Img(GameObject& go, Color c, sky::Sprite s, bool raycast) {
  auto& img = go.AddComponent<sky::Image>();
  img.color = c;
  img.sprite = s;
  img.raycastTarget = raycast;
  return img;
}

sky::Label& PanelKit::Text(GameObject& go, const std::string& text, float size, Color c, bool bold,
                           sky::TextAlign align, bool literal) {
  auto& l = go.AddComponent<sky::Label>();
  l.richText = !literal;
  l.SetText(text);
  l.fontSize = size;
  l.color = c;
  l.bold = bold;
  l.alignment = align;
  return l;
}

GameObject& PanelKit::Pill(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                           Color c, float radius) {
  // The shadow is a sibling made before the panel, not its child, so hiding or moving the returned
  // panel leaves the shadow as it is.
  auto& shadow = Node(name + "Shadow", parent, anchor, pivot, pos + Vec2(0, -6), size + Vec2(12));
  Img(shadow, kPanelShadow, sky::Sprite::RoundedRect(radius + 6, 10));
  auto& go = Node(name, parent, anchor, pivot, pos, size);
  Img(go, c, sky::Sprite::RoundedRect(radius));
  return go;
}

sky::Button& PanelKit::TextButton(GameObject* parent, const std::string& name, const std::string& caption,
                                  Vec2 anchor, Vec2 pos, Vec2 size, Color c, float fontSize) {
  auto& shadow = Node(name + "Shadow", parent, anchor, {0.5f, 0.5f}, pos + Vec2(0, -7), size + Vec2(8));
  // Half the height as radius gives fully round ends: a face 96 high gets 48, and its shadow, 104
  // high, gets 96 / 2 + 4 = 52.
  Img(shadow, Color(0, 0, 0, 0.22f), sky::Sprite::RoundedRect(size.y / 2 + 4, 8));
  auto& go = Node(name, parent, anchor, {0.5f, 0.5f}, pos, size);
  Img(go, c, sky::Sprite::RoundedRect(size.y / 2), true);
  auto& label = Fill("Text", &go);
  Text(label, caption, fontSize, Color::White());
  return go.AddComponent<sky::Button>();
}

sky::Button& PanelKit::CloseButton(GameObject* parent, Vec2 anchor, Vec2 pos, const std::string& name) {
  auto& close = Node(name, parent, anchor, {0.5f, 0.5f}, pos, {76, 76});
  Img(close, Color::White(), sky::Sprite::Of(sky::Shape::Circle), true);
  auto& cross = Node("Cross", &close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {34, 34});
  Img(cross, kSky, sky::Sprite::Of(sky::Shape::Cross));
  return close.AddComponent<sky::Button>();
}

sky::Canvas& ScreenCanvas(GameObject& go, int order) {
  go.SetLayer(ui_layers::kLayer);
  auto& c = go.AddComponent<sky::Canvas>();
  c.referenceResolution = {1920, 1080};
  c.matchWidthOrHeight = 0.5f;
  c.sortingOrder = order;
  if (!go.GetComponent<sky::RectTransform>()) go.AddComponent<sky::RectTransform>().Stretch();
  return c;
}

float FitBadgeToText::WidthFor(float textWidth) const {
  // With a height of 60 and the default padding and limit, a text 20 wide gives 48 and is raised
  // to 60, one 50 wide gives 78, and one 200 wide gives 228 and is cut to 160. The inner max keeps
  // the upper bound from dropping below the lower one, which std::clamp requires.
  return std::clamp(textWidth + 2 * padding, round_, std::max(round_, maxWidth));
}

void FitBadgeToText::Start() {
  // These are the unfitted sizes that later fits start from, so they must be read before
  // LateUpdate first changes them.
  if (badge) round_ = badge->sizeDelta.y;
  if (panel) panelWidth_ = panel->sizeDelta.x;
}

void FitBadgeToText::LateUpdate() {
  if (!text || !badge || text->textVersion() == fitted_) return;
  fitted_ = text->textVersion();
  const float width = WidthFor(text->preferredWidth());
  badge->sizeDelta.x = width;
  // Computed from the original width, not the current one, so repeated fits do not add up and a
  // shorter text shrinks the panel again.
  if (panel) panel->sizeDelta.x = panelWidth_ + (width - round_);
}

// The tighter axis decides: content 1200×760 on a 1080×1920 canvas with margins of 40 has 1000
// units of width, so the scale is 1000 / 1200, about 0.83, although the height would fit.
float FitScale(Vec2 content, Vec2 canvas, Vec2 margin) {
  float s = 1;
  for (int i = 0; i < 2; ++i) {
    // An axis without extent sets no limit, and skipping it avoids a division by zero.
    if (content[i] <= 0) continue;
    const float room = std::max(canvas[i] - 2 * margin[i], 0.0f);
    s = std::min(s, room / content[i]);
  }
  return std::max(s, 0.0f);
}

void FitToCanvas::Fit() {
  const auto* canvas = gameObject().GetComponent<sky::Canvas>();
  const auto* rt = card ? card->GetComponent<sky::RectTransform>() : nullptr;
  const Vec2 screen = sky::UiSystem::Of(world()).screenSize();
  if (!canvas || !rt || screen.x <= 0 || screen.y <= 0) return;
  const float perUnit = canvas->ScaleFactorFor(screen);
  if (perUnit <= 0) return;
  // The card's size is in canvas units, so the screen size is divided by the canvas scale factor
  // before the two are compared.
  const float s = FitScale(rt->sizeDelta, screen / perUnit, margin);
  const sky::Vec3 scale{s, s, 1};
  // This runs every frame, so the scale is written only when it differs. Card and shadow are
  // checked separately but share one scale.
  if (card->transform().localScale() != scale) card->transform().SetLocalScale(scale);
  if (shadow && shadow->transform().localScale() != scale) shadow->transform().SetLocalScale(scale);
}

ModalCard BuildModalCard(sky::World& world, const std::string& name, const std::string& title, Vec2 size, int order,
                         bool withClose, Color header) {
  PanelKit k(world);
  ModalCard m;
  auto& root = world.CreateObject(name);
  ScreenCanvas(root, order);
  m.root = &root;

  auto& dim = k.Fill("Dim", &root);
  k.Img(dim, kDim, sky::Sprite::Rect(), true);  // blocks the game behind

  // FitCardToCanvas finds this object by its name; renaming it here alone would leave the shadow
  // unscaled.
  auto& shadow = k.Node("CardShadow", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, size + Vec2(40));
  k.Img(shadow, Color(0, 0, 0, 0.35f), sky::Sprite::RoundedRect(56, 24));
  auto& card = k.Node("Card", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  k.Img(card, kCard, sky::Sprite::RoundedRect(44), true);
  m.card = &card;

  auto& head = k.Node("Header", &card, {0.5f, 1}, {0.5f, 1}, {0, 0}, {size.x, m.headerHeight});
  auto& hi = k.Img(head, header, sky::Sprite::RoundedRect(44));
  hi.gradient = true;
  hi.gradientTop = sky::LerpColor(header, Color::White(), 0.25f);
  // Covers the lowest 44 units of the header, from 76 to 120 below the card's top, so its rounded
  // bottom corners look square where it meets the card face.
  auto& edge = k.Node("HeaderEdge", &card, {0.5f, 1}, {0.5f, 0}, {0, -m.headerHeight}, {size.x, 44});
  k.Img(edge, header, sky::Sprite::Rect());
  // Being 240 narrower than the card leaves 120 units free on each side; the close button takes up
  // 26 to 102 units from the right edge.
  auto& t = k.Node("Title", &card, {0.5f, 1}, {0.5f, 1}, {0, -14}, {size.x - 240, m.headerHeight - 10});
  m.title = &k.Text(t, title, 58, Color::White());

  if (withClose) m.closeButton = &k.CloseButton(&card, {1, 1}, {-64, -60});
  return m;
}

namespace {
// Something under `go` (itself included) that is shown and takes the pointer.
bool ShowsPointerTarget(const GameObject& go) {
  // A hidden object hides its whole subtree, so the search can stop here.
  if (!go.activeInHierarchy()) return false;
  if (const auto* img = go.GetComponent<sky::Image>(); img && img->raycastTarget && img->isActiveAndEnabled())
    return true;
  for (const sky::Transform* c : go.transform().children())
    if (ShowsPointerTarget(c->gameObject())) return true;
  return false;
}
}  // namespace

// Asked every frame: no list is made (screen canvases are root objects).
bool ModalCardOpen(const sky::World& world) {
  for (const auto& go : world.objects()) {
    if (go->transform().parent() || !go->activeInHierarchy()) continue;
    const auto* c = go->GetComponent<sky::Canvas>();
    if (!c || c->renderMode != sky::Canvas::Mode::ScreenSpace || !c->isActiveAndEnabled()) continue;
    // Both bounds are exclusive: orders 11 to 299 count, so the HUD at 10 and the tutorial at 300
    // do not.
    if (c->sortingOrder <= ui_layers::kHud || c->sortingOrder >= ui_layers::kTutorial) continue;
    if (ShowsPointerTarget(*go)) return true;
  }
  return false;
}

}  // namespace game::kit

namespace game::kit {

FitToCanvas& FitCardToCanvas(ModalCard& m, Vec2 margin) {
  // The card is assigned only after the component is added; until then Fit finds no card and
  // returns without doing anything.
  auto& fit = m.root->AddComponent<FitToCanvas>();
  fit.card = m.card;
  fit.shadow = m.root->FindChild("CardShadow");
  fit.margin = margin;
  return fit;
}

}  // namespace game::kit
