#include "game/tutorial/tutorial_visuals.h"

#include <cmath>
#include <memory>

#include "engine/core/time.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game/tutorial/tutorial_beacon.h"
#include "game/tutorial/tutorial_hints.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/tutorial/tutorial_text_pulse.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_layers.h"

namespace game {
namespace {

using sky::Color;
using sky::GameObject;
using sky::Vec2;
using sky::Vec3;

// --- the arrow ---------------------------------------------------------------

// A flat arrow in the xz plane pointing along +z, `thickness` thick: a shaft
// from z = -0.6 to 0.05 and a head from there to the tip at 0.6.
std::shared_ptr<sky::Mesh> FlatArrowMesh(float thickness) {
  const float h = thickness / 2;
  const std::vector<Vec2> outline = {{-0.17f, -0.6f}, {0.17f, -0.6f}, {0.17f, 0.05f}, {0.48f, 0.05f},
                                     {0, 0.6f},       {-0.48f, 0.05f}, {-0.17f, 0.05f}};
  sky::MeshBuilder b;
  auto top = [&](Vec2 p) { return Vec3(p.x, h, p.y); };
  auto bottom = [&](Vec2 p) { return Vec3(p.x, -h, p.y); };
  // Faces: the shaft's rectangle and the head's triangle, up and down.
  b.AddQuad(top(outline[0]), top(outline[6]), top(outline[2]), top(outline[1]));
  b.AddQuad(bottom(outline[0]), bottom(outline[1]), bottom(outline[2]), bottom(outline[6]));
  auto tri = [&](Vec3 a, Vec3 c, Vec3 d) {
    Vec3 n = glm::normalize(glm::cross(c - a, d - a));
    b.AddTriangle(b.AddVertex(a, n), b.AddVertex(c, n), b.AddVertex(d, n));
  };
  tri(top(outline[5]), top(outline[4]), top(outline[3]));
  tri(bottom(outline[5]), bottom(outline[3]), bottom(outline[4]));
  // Sides, each facing away from the middle.
  for (std::size_t i = 0; i < outline.size(); ++i) {
    Vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
    Vec2 edge = q - p;
    Vec2 out(edge.y, -edge.x);  // the outline runs counter-clockwise seen from above (+y)
    if (glm::dot(out, (p + q) * 0.5f - Vec2(0, 0.1f)) < 0) std::swap(p, q);
    b.AddQuad(bottom(p), top(p), top(q), bottom(q));
  }
  return b.Build();
}

std::shared_ptr<sky::Material> Paint(sky::ShaderKind kind, const Color& c) {
  auto m = sky::Material::Create(kind);
  m->SetColor("_Color", c);
  return m;
}

sky::MeshRenderer& Draw(GameObject& go, std::shared_ptr<sky::Mesh> mesh, std::shared_ptr<sky::Material> m,
                        bool shadows) {
  auto& r = go.AddComponent<sky::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.sharedMaterial = std::move(m);
  r.castShadows = shadows;
  r.receiveShadows = false;
  return r;
}

GameObject& Child(sky::World& w, const std::string& name, GameObject& parent, Vec3 local, Vec3 scale) {
  auto& go = w.CreateObject(name, &parent);
  go.transform().SetLocalPosition(local);
  go.transform().SetLocalScale(scale);
  return go;
}

// --- the place marker --------------------------------------------------------

// Shows the ring while its point is where the arrows lead, with a slow pulse.
class TutorialMarker : public sky::Component {
 public:
  sky::Ref<GameObject> point;
  sky::Ref<GameObject> visual;
  float pulseSpeed = 2.5f;  // radians per second

  void LateUpdate() override {
    if (!visual) return;
    TutorialManager* m = TutorialManager::Instance();
    TutorialBeacon* beacon = m ? m->tutorialBeacon.get() : nullptr;
    bool shown = beacon && point && beacon->target.get() == point.get() && beacon->arrowsVisible;
    if (visual->activeSelf() != shown) visual->SetActive(shown);
    if (!shown) return;
    float s = 1 + 0.06f * std::sin(static_cast<float>(sky::Time::time()) * pulseSpeed);
    visual->transform().SetLocalScale(Vec3(s, 1, s));
  }
};

// --- screen pieces -------------------------------------------------------------

const Color kArrowInk = Color::Hex(0x5A2D00);
// Units from the right edge kept free for the HUD's button column (its buttons
// and their captions: game/ui/hud_button_bar.h) plus a margin.
constexpr float kClearOfButtonColumn = 220;

sky::Label& Caption(kit::PanelKit& k, GameObject& parent, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
                    float fontSize) {
  auto& go = k.Node("Caption", &parent, anchor, {0.5f, 0.5f}, pos, size);
  auto& l = k.Text(go, text, fontSize, Color::White());
  l.wrap = true;
  l.shadow = true;
  l.shadowColor = Color(0, 0, 0, 0.55f);
  auto& pulse = go.AddComponent<TutorialTextPulse>();
  pulse.instructionText = &l;
  pulse.scaleMultiplier = 1.06f;
  return l;
}

// A stylised hand: a raised finger over a palm, the fingertip at the top of its rectangle.
GameObject& Hand(kit::PanelKit& k, GameObject& parent, Vec2 pos) {
  auto& hand = k.Node("Hand", &parent, {0.5f, 0.5f}, {0.5f, 1}, pos, {130, 200});
  auto& glow = k.Node("Touch", &hand, {0.5f, 1}, {0.5f, 0.5f}, {0, -28}, {110, 110});
  k.Img(glow, Color(1, 1, 1, 0.55f), sky::Sprite::Of(sky::Shape::SoftCircle));
  auto& fingerShadow = k.Node("FingerShadow", &hand, {0.5f, 1}, {0.5f, 1}, {0, -4}, {66, 128});
  k.Img(fingerShadow, kit::kPanelShadow, sky::Sprite::RoundedRect(33, 6));
  auto& finger = k.Node("Finger", &hand, {0.5f, 1}, {0.5f, 1}, {0, 0}, {56, 122});
  k.Img(finger, Color::White(), sky::Sprite::RoundedRect(28));
  auto& palm = k.Node("Palm", &hand, {0.5f, 0}, {0.5f, 0}, {6, 0}, {124, 104});
  k.Img(palm, Color::White(), sky::Sprite::RoundedRect(44));
  auto& knuckles = k.Node("Knuckles", &hand, {0.5f, 0}, {0.5f, 0}, {36, 72}, {52, 40});
  k.Img(knuckles, Color::Hex(0xE3E9F3), sky::Sprite::RoundedRect(20));
  return hand;
}

sky::Image& SideArrow(kit::PanelKit& k, GameObject& parent, const std::string& name, Vec2 pos, bool right) {
  auto& go = k.Node(name, &parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {84, 84});
  go.GetComponent<sky::RectTransform>()->localRotationZ = right ? 0 : 180;
  return k.Img(go, Color::Hex(0xFFC93C), sky::Sprite::Of(sky::Shape::Arrow));
}

TutorialArrowMove& Swing(GameObject& host, sky::Image& right, sky::Image& left, sky::Image& moving, float distance) {
  auto& move = host.AddComponent<TutorialArrowMove>();
  move.arrowRight = &right;
  move.arrowLeft = &left;
  move.hand = &moving;
  move.moveDistance = distance;
  return move;
}

GameObject& KeyCap(kit::PanelKit& k, GameObject& parent, const std::string& key, Vec2 pos) {
  auto& shadow = k.Node("Key" + key + "Shadow", &parent, {0, 0}, {0.5f, 0.5f}, pos + Vec2(0, -6), {80, 80});
  k.Img(shadow, Color(0, 0, 0, 0.35f), sky::Sprite::RoundedRect(16));
  auto& cap = k.Node("Key" + key, &parent, {0, 0}, {0.5f, 0.5f}, pos, {80, 80});
  k.Img(cap, kit::kCard, sky::Sprite::RoundedRect(16));
  auto& label = k.Fill("Letter", &cap);
  k.Text(label, key, 40, kit::kInk);
  return cap;
}

void DesktopHints(kit::PanelKit& k, GameObject& group, TutorialChooseInput& chooser) {
  // Keys, bottom left.
  auto& keys = k.Node("Keys", &group, {0, 0}, {0, 0}, {40, 40}, {330, 300});
  k.Img(keys, kit::kPanel, sky::Sprite::RoundedRect(36));
  KeyCap(k, keys, "W", {165, 150});
  KeyCap(k, keys, "A", {75, 62});
  KeyCap(k, keys, "S", {165, 62});
  KeyCap(k, keys, "D", {255, 62});
  Caption(k, keys, "Move", {0.5f, 1}, {0, -46}, {300, 60}, 40);
  chooser.wasd = &keys;

  // Mouse, bottom right, left of the HUD's button column (its captions stay readable).
  auto& mouse = k.Node("Mouse", &group, {1, 0}, {1, 0}, {-kClearOfButtonColumn, 40}, {460, 300});
  k.Img(mouse, kit::kPanel, sky::Sprite::RoundedRect(36));
  auto& stage = k.Node("Stage", &mouse, {0.5f, 0}, {0.5f, 0}, {0, 14}, {400, 190});
  auto& body = k.Node("MouseBody", &stage, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {96, 150});
  auto& bodyImage = k.Img(body, kit::kCard, sky::Sprite::RoundedRect(48));
  auto& button = k.Node("RightButton", &body, {1, 1}, {1, 1}, {-6, -6}, {38, 58});
  k.Img(button, kit::kSky, sky::Sprite::RoundedRect(18));
  auto& split = k.Node("Split", &body, {0.5f, 1}, {0.5f, 1}, {0, -6}, {4, 58});
  k.Img(split, kit::kTrack, sky::Sprite::Rect());
  auto& left = SideArrow(k, stage, "ArrowLeft", {-140, 0}, false);
  auto& right = SideArrow(k, stage, "ArrowRight", {140, 0}, true);
  Swing(mouse, right, left, bodyImage, 40);
  Caption(k, mouse, "Hold the right button and drag to look", {0.5f, 1}, {0, -52}, {430, 90}, 34);
  chooser.mouse = &mouse;
}

void PhoneHints(kit::PanelKit& k, GameObject& group, TutorialChooseInput& chooser) {
  // Over the joystick (centre 250/250 from the bottom-left corner, 320 across).
  auto& stick = k.Node("Joystick", &group, {0, 0}, {0.5f, 0.5f}, {250, 250}, {420, 420});
  auto& stage = k.Node("Stage", &stick, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {420, 420});
  auto& left = SideArrow(k, stage, "ArrowLeft", {-140, 0}, false);
  auto& right = SideArrow(k, stage, "ArrowRight", {140, 0}, true);
  // The whole hand swings: its (clear) rectangle is what the swing moves.
  GameObject& hand = Hand(k, stage, {0, 30});
  Swing(stick, right, left, k.Img(hand, Color(1, 1, 1, 0), sky::Sprite::Rect()), 45);
  auto& pill = k.Pill("CaptionPanel", &stick, {0.5f, 1}, {0.5f, 0.5f}, {0, 30}, {220, 70}, kit::kPanel, 35);
  Caption(k, pill, "Move", {0.5f, 0.5f}, {0, 0}, {200, 60}, 40);
  chooser.joystick = &stick;

  // The look area, right of the character and left of the jump button, the
  // phone held either way (sideways, the button sits close to the middle).
  auto& swipe = k.Node("Swipe", &group, {0.66f, 0.3f}, {0.5f, 0.5f}, {0, 0}, {380, 320});
  auto& eightHand = Hand(k, swipe, {0, 40});
  k.Img(eightHand, Color(1, 1, 1, 0), sky::Sprite::Rect());
  auto& eight = eightHand.AddComponent<TutorialHand8Move>();
  eight.amplitudeX = 110;
  eight.amplitudeY = 45;
  eight.speed = 2.2f;
  eight.initialOffset = {0, 90};
  auto& swipePill = k.Pill("CaptionPanel", &swipe, {0.5f, 0}, {0.5f, 0.5f}, {0, 10}, {380, 70}, kit::kPanel, 35);
  Caption(k, swipePill, "Drag to look around", {0.5f, 0.5f}, {0, 0}, {360, 60}, 36);
  chooser.swipe = &swipe;
}

}  // namespace

GameObject& BuildTutorialArrow(sky::World& w, const Color& color) {
  auto mesh = FlatArrowMesh(0.14f);
  auto& arrow = w.CreateTemplate("TutorialArrow");
  Draw(arrow, mesh, Paint(sky::ShaderKind::Unlit, color), true);
  // Children sit in the arrow's frame (the beacon turns the root).
  auto& rim = Child(w, "Rim", arrow, {0, -0.05f, -0.02f}, {1.32f, 0.6f, 1.22f});
  Draw(rim, mesh, Paint(sky::ShaderKind::Unlit, kArrowInk), false);
  auto& halo = Child(w, "Halo", arrow, {0, -0.02f, 0}, {1.9f, 0.4f, 1.6f});
  Draw(halo, mesh, Paint(sky::ShaderKind::Transparent, Color(color.r, color.g, color.b, 0.28f)), false);
  arrow.transform().SetLocalScale(Vec3(1.25f));
  return arrow;
}

void BuildTutorialMarker(sky::World& w, GameObject& point, float radius, const Color& color) {
  auto& visual = Child(w, "Marker", point, Vec3(0), Vec3(1));
  auto cylinder = sky::Mesh::Primitive(sky::PrimitiveType::Cylinder);
  // A bright ring (a thin disc under a lighter one) flat on the surface...
  auto& ring = Child(w, "Ring", visual, {0, 0.04f, 0}, {radius * 2, 0.02f, radius * 2});
  Draw(ring, cylinder, Paint(sky::ShaderKind::Unlit, color), false);
  auto& inner = Child(w, "Inner", visual, {0, 0.05f, 0}, {radius * 1.7f, 0.02f, radius * 1.7f});
  Draw(inner, cylinder, Paint(sky::ShaderKind::Unlit, Color::Hex(0xFFF4D6)), false);
  // ...and a soft column of light over it, seen from across the plaza.
  auto& column = Child(w, "Glow", visual, {0, 1.5f, 0}, {radius * 1.2f, 1.5f, radius * 1.2f});
  Draw(column, cylinder, Paint(sky::ShaderKind::Transparent, Color(color.r, color.g, color.b, 0.16f)), false);
  visual.SetActive(false);
  auto& marker = point.AddComponent<TutorialMarker>();
  marker.point = &point;
  marker.visual = &visual;
}

TutorialPanel BuildInstructionPanel(sky::World& w) {
  using P = TutorialPanelPlacement;
  kit::PanelKit k(w);
  TutorialPanel p;
  auto& canvas = w.CreateObject("TutorialCanvas");
  canvas.AddComponent<sky::RectTransform>().Stretch();
  kit::ScreenCanvas(canvas, ui_layers::kTutorial);
  p.canvas = &canvas;
  p.layer = &k.Fill("Layer", &canvas);
  const Vec2 size(P::kWidth, P::kHeight);
  auto& panel = k.Node("InstructionPanel", p.layer, {0.5f, 1}, {0.5f, 1}, P::PositionFor(1080), size);
  p.panel = &panel;
  auto& place = canvas.AddComponent<TutorialPanelPlacement>();
  place.panel = panel.GetComponent<sky::RectTransform>();
  auto& face = k.Pill("Face", &panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size, kit::kPanel, 40);
  auto& edge = k.Node("Edge", &face, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  k.Img(edge, Color::Hex(0xFFC93C, 0.9f), sky::Sprite::RoundedRectOutline(40, 4));
  auto& badge = k.Node("Badge", &face, {0, 0.5f}, {0.5f, 0.5f}, {66, 0}, {84, 84});
  k.Img(badge, kit::kGold, sky::Sprite::Of(sky::Shape::Circle));
  auto& icon = k.Node("Icon", &badge, {0.5f, 0.5f}, {0.5f, 0.5f}, {2, 0}, {46, 46});
  k.Img(icon, kit::kInk, sky::Sprite::Of(sky::Shape::Arrow));
  // The text pulses to 1.1× about its centre: its box is sized so that the
  // grown text still clears the badge (right edge 108) and the rounded right
  // border, 1.1 × 540 = 594 units between 124 and 718.
  auto& textBox = k.Node("Text", &face, {0.5f, 0.5f}, {0.5f, 0.5f}, {41, 0}, {540, 100});
  auto& text = k.Text(textBox, "", 36, Color::White());
  text.wrap = true;
  text.autoSize = true;
  text.fontSizeMin = 24;
  text.fontSizeMax = 36;
  text.shadow = true;
  p.text = &text;
  panel.SetActive(false);
  return p;
}

void TutorialPanelPlacement::LateUpdate() {
  const auto* canvas = gameObject().GetComponent<sky::Canvas>();
  const Vec2 screen = sky::UiSystem::Of(world()).screenSize();
  if (!panel || !canvas || screen.x <= 0 || screen.y <= 0) return;
  const float width = screen.x / canvas->ScaleFactorFor(screen);
  const Vec2 at = PositionFor(width);
  if (panel->anchoredPosition != at) panel->anchoredPosition = at;
}

Vec2 TutorialPanelPlacement::PositionFor(float canvasWidth) {
  float left = kCountersRight + kGap, right = canvasWidth - kClearOfSettings - kGap;
  float y = kTopRowY;
  if (right - left < kWidth) {
    left = kGap;
    right = canvasWidth - kClearOfButtonColumn - kGap;
    y = kBelowCountersY;
  }
  // Centred in the room, as a position from the top centre.
  return {(left + right) / 2 - canvasWidth / 2, y};
}

TutorialHints BuildTutorialHints(sky::World& w) {
  kit::PanelKit k(w);
  TutorialHints h;
  auto& canvasObj = w.CreateObject("TutorialHintsCanvas");
  canvasObj.SetLayer(ui_layers::kLayer);
  canvasObj.AddComponent<sky::RectTransform>().Stretch();
  auto& canvas = canvasObj.AddComponent<sky::Canvas>();
  canvas.referenceResolution = {1920, 1080};
  canvas.scaleMode = sky::Canvas::ScaleMode::ScaleWithShorterSide;
  canvas.sortingOrder = ui_layers::kTutorial;
  h.canvas = &canvasObj;
  h.layer = &k.Fill("Layer", &canvasObj);
  auto& chooserObj = k.Fill("Hints", h.layer);
  auto& chooser = chooserObj.AddComponent<TutorialChooseInput>();
  auto& pc = k.Fill("PC", &chooserObj);
  auto& mobile = k.Fill("Mobile", &chooserObj);
  chooser.uiPC = &pc;
  chooser.uiMobile = &mobile;
  DesktopHints(k, pc, chooser);
  PhoneHints(k, mobile, chooser);
  h.chooser = &chooser;
  return h;
}

void TutorialFollowHud::LateUpdate() {
  const bool shown = (!hud || hud->activeSelf()) && !kit::ModalCardOpen(world());
  for (auto& layer : layers)
    if (layer && layer->activeSelf() != shown) layer->SetActive(shown);
  const TutorialManager* manager = TutorialManager::Instance();
  const bool guided = shown && (!manager || manager->isTutorialVisible);
  for (auto& layer : guideLayers)
    if (layer && layer->activeSelf() != guided) layer->SetActive(guided);
}

}  // namespace game
