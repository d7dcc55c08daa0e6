/*
 * Builds the climbing game's objects in code and wires them to the rest of the city.
 * BuildClimbLoop works from the inside out: icon templates first, then the pickup templates that
 * point at them, then the spawners and hand-placed pickups that use those templates. The question
 * panel comes before the roof zones because its buttons and label are stored in a prototype
 * WinController that is copied onto each roof. LinkClimbLoop is a second pass for what depends on
 * the HUD and the save manager, and AddClimbLoop registers both passes as a city extension.
 */
#include "game/core/game_layers.h"
#include "game/world/climb_loop.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"
#include "game/core/game_manager.h"
#include "game/core/player_controller.h"
#include "game/save/game_save_manager.h"
#include "game/ui/hud_builder.h"
#include "game/ui/panel_kit.h"
#include "game/ui/ui_manager.h"
#include "game/world/bonus_visuals.h"
#include "game/world/height_bonus.h"
#include "game/world/sign_sizer.h"
#include "game/world/jump_bonus.h"
#include "game/world/win_controller.h"

namespace game {
namespace {

using sky::Color;
using sky::GameObject;
using sky::Vec2;
using sky::Vec3;

constexpr Color kJumpGreen{0.25f, 1.0f, 0.45f, 1};
constexpr Color kWinGold{1.0f, 0.8f, 0.15f, 1};

// Adds materials, meshes, particles and icon templates to the panel helpers, so that the functions
// below read as lists of parts. It holds no state of its own beyond the base's; what it creates
// goes into the world `w`.
struct Kit : kit::PanelKit {
  explicit Kit(sky::World& world) : kit::PanelKit(world) {}

  // Each call makes a new material, so parts share one only when the caller passes the same
  // pointer to several Mesh calls. The default emission is black, which adds no glow.
  std::shared_ptr<sky::Material> Paint(const Color& c, sky::ShaderKind kind = sky::ShaderKind::Lit,
                                       Color emission = Color(0, 0, 0, 1)) {
    auto m = sky::Material::Create(kind);
    m->SetColor("_Color", c);
    // The property is tested first because not every shader kind has to offer emission; the colour
    // alone is enough for those that don't.
    if (m->HasProperty("_EmissionColor")) m->SetColor("_EmissionColor", emission);
    return m;
  }
  sky::MeshRenderer& Mesh(GameObject& go, sky::PrimitiveType type, std::shared_ptr<sky::Material> m,
                          bool shadows = true) {
    auto& r = go.AddComponent<sky::MeshRenderer>();
    r.mesh = sky::Mesh::Primitive(type);
    r.sharedMaterial = std::move(m);
    r.castShadows = shadows;
    return r;
  }
  // Position and scale are local, so a scale set on the parent later also stretches the child and
  // its offset.
  GameObject& Child(const std::string& name, GameObject& parent, Vec3 local = Vec3(0), Vec3 scale = Vec3(1)) {
    auto& go = w.CreateObject(name, &parent);
    go.transform().SetLocalPosition(local);
    go.transform().SetLocalScale(scale);
    return go;
  }
  // A soft dark disc on the surface under a floating pickup.
  void Shadow(GameObject& root, float below, float size) {
    // `below` is the height of the root above the surface. The extra 0.03 lifts the disc clear of
    // the ground so the two don't flicker through each other: with `below` 1.0 the disc sits at
    // local y -0.97.
    auto& s = Child("Shadow", root, {0, -below + 0.03f, 0}, {size, 0.02f, size});
    Mesh(s, sky::PrimitiveType::Cylinder, Paint(Color(0.05f, 0.08f, 0.15f, 0.35f), sky::ShaderKind::Transparent),
         false);
  }
  // A sparse, endless drift: 7 particles a second living 1.1 seconds gives about 8 alive at once,
  // so the cap of 24 isn't reached in steady running. The slightly negative gravity makes them
  // rise, and they shrink and fade out instead of popping.
  void Sparkles(GameObject& root, const Color& c, float radius) {
    auto& s = Child("Sparkle", root);
    auto& p = s.AddComponent<sky::ParticleSystem>();
    p.loop = true;
    p.playOnAwake = true;
    p.duration = 1;
    p.startLifetime = 1.1f;
    p.rateOverTime = 7;
    p.startSpeed = 0.45f;
    p.startSize = 0.16f;
    p.shape = sky::ParticleSystem::Shape::Sphere;
    p.shapeRadius = radius;
    p.gravityModifier = -0.04f;
    p.startColor = c;
    p.colorOverLifetime = true;
    p.colorStart = Color(1, 1, 1, 1);
    p.colorEnd = Color(1, 1, 1, 0);
    p.sizeOverLifetime = true;
    p.sizeStart = 1;
    p.sizeEnd = 0.2f;
    p.blend = sky::ParticleSystem::Blend::Additive;
    p.maxParticles = 24;
  }
  // Returns the animation component, not the object, because callers go on to set its target. The
  // image ignores raycasts so that an icon in flight can't swallow a click meant for a button
  // under it.
  BonusAnimationUI& Icon(const std::string& name, sky::Sprite sprite, const Color& pulse, float size,
                         float rotation = 0) {
    auto& t = w.CreateTemplate(name);
    t.SetLayer(sky::Layers::UI);
    auto& rt = t.AddComponent<sky::RectTransform>();
    rt.sizeDelta = Vec2(size);
    rt.localRotationZ = rotation;
    auto& img = t.AddComponent<sky::Image>();
    img.sprite = sprite;
    img.color = pulse;
    img.raycastTarget = false;
    auto& a = t.AddComponent<BonusAnimationUI>();
    a.pulseColor = pulse;
    return a;
  }
  sky::RectTransform& Rect(GameObject& go, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto& rt = go.AddComponent<sky::RectTransform>();
    // Equal anchors pin the rectangle to one point of the parent, which makes `sizeDelta` its real
    // size and not an inset from stretched edges.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
  }
  // A label centred on `pos` in its parent.
  sky::Label& Text(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                   float fontSize, const Color& c, bool bold = false) {
    auto& go = Node(name, &parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    // The base name is spelled out because this method hides PanelKit's own Text; an unqualified
    // call would look only at the overload here.
    return PanelKit::Text(go, text, fontSize, c, bold);
  }
};

// The trigger sits on the root and the moving parts on a child, so bobbing and spinning never
// shift the pickup area. The controller keeps a pointer to the icon template, which lets
// LinkClimbLoop aim the icon after this template is built.
GameObject& HeightBonusTemplate(Kit& k, BonusAnimationUI& icon) {
  auto& t = k.w.CreateTemplate("HeightBonus");
  t.SetLayer(game::Layers::Trigger);
  auto& trigger = t.AddComponent<sky::SphereCollider>();
  trigger.isTrigger = true;
  trigger.radius = 0.8f;
  auto& c = t.AddComponent<HeightBonusController>();
  c.bonusAnimationUITemplate = &icon;
  // Spinner bobs and turns; the gem under it is a cube stood on its corner.
  auto& spinner = k.Child("Spinner", t);
  auto& bob = spinner.AddComponent<BonusVerticalMover>();
  bob.amplitude = 0.22f;
  bob.moveSpeed = 2.4f;
  auto& spin = spinner.AddComponent<BonusRotator>();
  spin.rotationSpeed = 90;
  // A cut gem: a wide crown over a deep pavilion; the crown's material takes
  // the worth's colour, the pavilion and the halo follow it.
  auto& gem = k.Child("Gem", spinner, {0, 0.12f, 0}, {1.0f, 0.42f, 1.0f});
  // The paint is left white so that a worth's colour can replace it without mixing with an earlier
  // tint.
  k.Mesh(gem, sky::PrimitiveType::Cone, k.Paint(Color::White(), sky::ShaderKind::Lit, Color(0.35f, 0.35f, 0.35f, 1)));
  auto& pavilion = k.Child("Pavilion", spinner, {0, -0.3f, 0}, {1.0f, 0.42f, 1.0f});
  // Turned upside down so that the point faces the ground. The two cones are 0.42 apart, the same
  // as their height scale, so their bases meet when the cone mesh is one unit high and centred on
  // its origin.
  pavilion.transform().SetLocalRotation(sky::Euler(180, 0, 0));
  k.Mesh(pavilion, sky::PrimitiveType::Cone, k.Paint(Color::White(), sky::ShaderKind::Lit, Color(0.2f, 0.2f, 0.2f, 1)));
  auto& halo = k.Child("Glow", spinner, {0, -0.05f, 0}, Vec3(1.7f));
  k.Mesh(halo, sky::PrimitiveType::Sphere, k.Paint(Color(1, 1, 1, 0.22f), sky::ShaderKind::Transparent), false);
  // Enlarges crown, pavilion and halo together; the halo, for example, ends up at 1.7 x 1.25 =
  // 2.125. The beam, shadow and sparkles hang from the root, so they neither grow nor bob with the
  // gem.
  spinner.transform().SetLocalScale(Vec3(1.25f));
  // A faint column of light in the worth's colour: bonuses read from afar.
  auto& beam = k.Child("Beam", t, {0, 2.0f, 0}, {0.35f, 3.0f, 0.35f});
  k.Mesh(beam, sky::PrimitiveType::Cylinder, k.Paint(Color(1, 1, 1, 0.16f), sky::ShaderKind::Transparent), false);
  k.Shadow(t, 1.0f, 1.3f);
  k.Sparkles(t, Color(1, 1, 0.85f, 1), 0.7f);
  return t;
}

// Hopping and turning are given to two nested objects, Bouncer and Spinner inside it, so each
// animation has a transform to itself. As with the height bonus, the trigger stays still on the
// root.
GameObject& JumpBonusTemplate(Kit& k, BonusAnimationUI& icon) {
  auto& t = k.w.CreateTemplate("JumpBonus");
  t.SetLayer(game::Layers::Trigger);
  auto& trigger = t.AddComponent<sky::SphereCollider>();
  trigger.isTrigger = true;
  trigger.radius = 0.9f;
  t.AddComponent<JumpBonusController>().bonusAnimationUITemplate = &icon;
  // An up arrow that hops and turns: the extra jump.
  auto& bouncer = k.Child("Bouncer", t, {0, -0.35f, 0});
  auto& hop = bouncer.AddComponent<BonusJumping>();
  hop.jumpHeightRange = {0.25f, 0.8f};
  hop.jumpSpeed = 2.5f;
  hop.numberOfBounces = 3;
  hop.pauseDuration = 0.8f;
  auto& spinner = k.Child("Spinner", bouncer);
  spinner.AddComponent<BonusRotator>().rotationSpeed = 120;
  // One material shared by head and stem, so the arrow keeps a single colour if it is ever
  // changed.
  auto glow = k.Paint(kJumpGreen, sky::ShaderKind::Lit, Color(0.1f, 0.45f, 0.18f, 1));
  k.Mesh(k.Child("Head", spinner, {0, 0.55f, 0}, {0.9f, 0.55f, 0.9f}), sky::PrimitiveType::Cone, glow);
  k.Mesh(k.Child("Stem", spinner, {0, 0.05f, 0}, {0.38f, 0.5f, 0.38f}), sky::PrimitiveType::Cylinder, glow);
  k.Mesh(k.Child("Ring", spinner, {0, -0.3f, 0}, {0.95f, 0.05f, 0.95f}), sky::PrimitiveType::Cylinder,
         k.Paint(Color::White(), sky::ShaderKind::Unlit));
  k.Shadow(t, 1.0f, 1.2f);
  k.Sparkles(t, Color(0.7f, 1, 0.75f, 1), 0.6f);
  return t;
}

// The keep-height question: a dimmed screen, a panel, the height, two answers.
GameObject& QuestionPanel(Kit& k, GameObject& canvas, WinController& proto) {
  // There is one panel for all roofs. Its buttons, label and overlay are written into `proto`, and
  // each zone copied from that prototype later points at these same objects.
  auto& overlay = k.w.CreateObject("ConfirmationOverlay", &canvas);
  overlay.AddComponent<sky::RectTransform>().Stretch();
  auto& dim = overlay.AddComponent<sky::Image>();
  dim.color = Color(0.02f, 0.04f, 0.1f, 0.62f);  // also takes every click behind it
  auto& panel = k.w.CreateObject("Panel", &overlay);
  k.Rect(panel, {0.5f, 0.5f}, {0, 0}, {820, 600});
  auto& bg = panel.AddComponent<sky::Image>();
  bg.sprite = sky::Sprite::RoundedRect(40);
  bg.color = Color::Hex(0x1C2A4A, 0.97f);
  auto& rim = k.w.CreateObject("Rim", &panel);
  rim.AddComponent<sky::RectTransform>().Stretch();
  auto& rimImg = rim.AddComponent<sky::Image>();
  rimImg.sprite = sky::Sprite::RoundedRectOutline(40, 6);
  rimImg.color = kWinGold;
  rimImg.raycastTarget = false;
  auto& star = k.w.CreateObject("Star", &panel);
  // The panel is 600 high, so y 300 centres the star on its upper edge, half of it standing out
  // above the rim.
  k.Rect(star, {0.5f, 0.5f}, {0, 300}, {150, 150});
  auto& starImg = star.AddComponent<sky::Image>();
  starImg.sprite = sky::Sprite::Of(sky::Shape::Star);
  starImg.color = kWinGold;
  starImg.raycastTarget = false;
  k.Text(panel, "Title", "ROOF REACHED!", {0, 175}, {760, 80}, 62, kWinGold, true);
  k.Text(panel, "Question", "Keep your jump height?", {0, 100}, {760, 60}, 42, Color::White());
  // The number is sample text; the label itself is handed over as `confirmationText` so that the
  // real height can be written into it.
  auto& height = k.Text(panel, "HeightText", "<color=#00FF00>10.0m", {0, 5}, {760, 120}, 104, Color::White(), true);
  height.shadow = true;
  k.Text(panel, "Hint", "Yes: watch an ad and keep it. No: start over at 1.0m.", {0, -85}, {760, 50}, 24,
         Color::Hex(0xC8D6F0));
  // Two 300-wide buttons at x -175 and 175 span -325 to -25 and 25 to 325, leaving a gap of 50
  // between them and staying inside the 820-wide panel.
  proto.yesButton = &k.TextButton(&panel, "YesButton", "YES (AD)", {0.5f, 0.5f}, {-175, -200}, {300, 110}, kit::kLeaf, 46);
  proto.noButton = &k.TextButton(&panel, "NoButton", "NO", {0.5f, 0.5f}, {175, -200}, {300, 110}, kit::kDanger, 46);
  proto.confirmationText = &height;
  proto.confirmationOverlay = &overlay;
  // Starts hidden; an active overlay would dim the screen and take the clicks from the first
  // frame.
  overlay.SetActive(false);
  return overlay;
}

// A roof's win zone: a trigger over the roof, a golden pad and a floating
// "+N WINS" sign that reads from the street.
WinController* RoofZone(Kit& k, GameObject& parent, GameObject& tower, int winValue, const WinController& proto) {
  // The roof is found by its object name, so renaming "Roof" in the tower builder costs that tower
  // its win zone. The caller accepts the null and carries on with the next tower.
  GameObject* roof = tower.FindChild("Roof");
  if (!roof) {
    sky::Log::Error("ClimbLoop: the skyscraper " + tower.name() + " has no Roof; no win zone on it.");
    return nullptr;
  }
  // Half the height is added to the centre to reach the upper face: a roof at y 40 with scale 1
  // gives 40.5. This reads the local scale as the real size, so it needs a mesh one unit in size
  // and unscaled parents.
  Vec3 top = roof->transform().position() + Vec3(0, roof->transform().localScale().y * 0.5f, 0);
  Vec3 size = roof->transform().localScale();
  auto& zone = k.w.CreateObject(tower.name() + "_WinZone", &parent);
  zone.SetLayer(game::Layers::Trigger);
  zone.transform().SetPosition(top);
  auto& box = zone.AddComponent<sky::BoxCollider>();
  box.isTrigger = true;
  box.center = {0, 1.25f, 0};
  // The footprint is drawn in by 0.4 on each side, so touching the very edge doesn't count: a
  // 20-wide roof gets a 19.2-wide trigger. A tiny roof still gets at least 1. Height 2.5 with the
  // centre at 1.25 puts the bottom exactly on the roof.
  box.size = {std::max(1.0f, size.x - 0.8f), 2.5f, std::max(1.0f, size.z - 0.8f)};
  // Sized from the shorter side so that the round pad fits a long, narrow roof: 20 by 12 gives a
  // pad scale of 6.6.
  auto& pad = k.Child("Pad", zone, {0, 0.03f, 0}, {std::min(size.x, size.z) * 0.55f, 0.03f,
                                                    std::min(size.x, size.z) * 0.55f});
  k.Mesh(pad, sky::PrimitiveType::Cylinder, k.Paint(Color(1, 0.82f, 0.2f, 0.55f), sky::ShaderKind::Transparent),
         false);
  // Richer roofs get larger signs: 1 win gives a scale of 4.15, 10 wins give 5.5.
  auto& sign = k.Child("Sign", zone, {0, 4.5f, 0}, Vec3(4 + winValue * 0.15f));
  sign.SetLayer(sky::Layers::UI);
  sign.AddComponent<SignSizer>();  // never fills the view when the character stands under it
  auto& rt = sign.AddComponent<sky::RectTransform>();
  rt.sizeDelta = {420, 200};
  auto& canvas = sign.AddComponent<sky::Canvas>();
  canvas.renderMode = sky::Canvas::Mode::WorldSpace;
  auto& back = k.w.CreateObject("Back", &sign);
  back.AddComponent<sky::RectTransform>().Stretch();
  auto& backImg = back.AddComponent<sky::Image>();
  backImg.sprite = sky::Sprite::RoundedRect(40);
  backImg.color = Color::Hex(0x1C2A4A, 0.85f);
  backImg.raycastTarget = false;
  auto& starGo = k.w.CreateObject("Star", &sign);
  k.Rect(starGo, {0.5f, 0.5f}, {-120, 0}, {150, 150});
  auto& starImg = starGo.AddComponent<sky::Image>();
  starImg.sprite = sky::Sprite::Of(sky::Shape::Star);
  starImg.color = kWinGold;
  starImg.raycastTarget = false;
  // The "1" is only a starting text, and the label is passed to the controller through
  // `winValueText`. The caption beside it is fixed here, singular for a value of 1.
  auto& value = k.Text(sign, "WinValue", "1", {35, 22}, {160, 120}, 110, kWinGold, true);
  k.Text(sign, "Caption", winValue == 1 ? "WIN" : "WINS", {65, -62}, {220, 50}, 40, Color::White(), true);
  // Copies the prototype, so all zones begin with the same teleport point, icon and question
  // widgets, and only the value and its label are set per roof. A field meant for every zone must
  // be set on the prototype before this copy. `mainGameCanvas` is left for LinkClimbLoop.
  auto& win = zone.AddComponent<WinController>(proto);
  win.winValue = winValue;
  win.winValueText = &value;
  return &win;
}

// Where a hand-placed bonus of the city data goes:
//   {"at": [x, y, z]}                                   a fixed point,
//   {"near": "spawn", "ahead": 9, "side": 3, "up": 1}   relative to the character at the spawn,
//   {"tower": i, "ledge": "first" | "top"}              a bonus plane of the i-th lowest skyscraper,
//                                                        moved by "offset": [dx, dz] along it when given.
std::optional<Vec3> BonusSpot(const sky::Json& spot, const CityScene& scene) {
  // A missing key or one that isn't a number quietly yields the fallback, so a typing slip in one
  // distance doesn't lose the whole bonus.
  auto number = [&](const char* key, float fallback) {
    return spot.contains(key) && spot[key].is_number() ? spot[key].get<float>() : fallback;
  };
  // The forms are tried in order and the first that fits wins. An "at" without exactly three
  // numbers isn't an error by itself; the other forms still get their turn.
  if (spot.contains("at") && spot["at"].is_array() && spot["at"].size() == 3 && spot["at"][0].is_number() &&
      spot["at"][1].is_number() && spot["at"][2].is_number())
    return Vec3(spot["at"][0].get<float>(), spot["at"][1].get<float>(), spot["at"][2].get<float>());
  if (spot.value("near", "") == "spawn") {
    if (!scene.player) {
      sky::Log::Error("ClimbLoop: no object tagged \"Player\"; no bonus by the spawn.");
      return std::nullopt;
    }
    // Height is dropped from the facing direction so that "ahead" runs along the ground however
    // the character is tilted.
    Vec3 ahead = scene.player->transform().forward();
    ahead.y = 0;
    // The tiny x nudge keeps the vector from being zero when the character faces straight up or
    // down, since normalizing zero gives no usable direction. In that case "ahead" becomes +X.
    ahead = glm::normalize(ahead + Vec3(0.0001f, 0, 0));
    // Up crossed with ahead: facing +Z, a positive "side" leads towards +X. With the character at
    // the origin, ahead 9, side 3 and up 1 land at about (3, 1, 9).
    Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), ahead));
    return scene.player->transform().position() + ahead * number("ahead", 0) + side * number("side", 0) +
           Vec3(0, number("up", 1), 0);
  }
  if (spot.contains("tower") && spot["tower"].is_number_integer()) {
    const auto i = spot["tower"].get<long long>();
    // The index is checked as a signed 64-bit number, so a negative one is refused here and can't
    // wrap round to a large unsigned index.
    if (i < 0 || i >= static_cast<long long>(scene.skyscrapers.size()) || !scene.skyscrapers[i]) return std::nullopt;
    // Ledges belong to a tower through their names. The "_Ledge" part matters: a tower called "T1"
    // looks for "T1_Ledge" and so doesn't pick up "T10_Ledge".
    const std::string prefix = scene.skyscrapers[i]->name() + "_Ledge";
    const bool top = spot.value("ledge", "first") == "top";
    GameObject* found = nullptr;
    for (GameObject* p : scene.ledgePlanes) {
      if (!p || p->name().rfind(prefix, 0) != 0) continue;
      // "first" means first in the order of `ledgePlanes`, whatever its height, so the scan stops
      // at once. "top" has to see the whole list, and of two equally high planes it keeps the
      // earlier.
      if (!top) {
        found = p;
        break;
      }
      if (!found || p->transform().position().y > found->transform().position().y) found = p;
    }
    if (!found) return std::nullopt;
    // The shift is along the world's x and z axes and stays zero when "offset" is missing or
    // malformed. The bonus is raised 1 above the plane, which matches the 1.0 its shadow is
    // dropped by in both pickup templates.
    Vec3 offset(0);
    if (spot.contains("offset") && spot["offset"].is_array() && spot["offset"].size() == 2 &&
        spot["offset"][0].is_number() && spot["offset"][1].is_number())
      offset = Vec3(spot["offset"][0].get<float>(), 0, spot["offset"][1].get<float>());
    return found->transform().position() + Vec3(0, 1, 0) + offset;
  }
  sky::Log::Warning("ClimbLoop: a bonus spot of the city data names no place: " + spot.dump());
  return std::nullopt;
}

}  // namespace

void ApplyHeightBonusSettings(HeightBonusSpawnManager& spawner, const sky::Json& section) {
  // Leaving early keeps whatever values the spawner already has, so a city without this section
  // plays with the defaults.
  if (!section.is_object() || !section.contains("heightBonusSpawner")) return;
  const sky::Json& s = section["heightBonusSpawner"];
  if (!s.is_object()) return;
  // Zero is accepted as a limit; negative or fractional numbers are ignored.
  if (s.contains("maxHeightBonuses") && s["maxHeightBonuses"].is_number_integer() && s["maxHeightBonuses"].get<int>() >= 0)
    spawner.maxHeightBonuses = s["maxHeightBonuses"].get<std::int32_t>();
  // The two times are judged as a pair, with the spawner's current value standing in for a missing
  // one. If the current maximum is 30 and the data gives only a minimum of 50, the pair is
  // rejected and both old values stay.
  const float lo = s.contains("spawnTimeMin") && s["spawnTimeMin"].is_number() ? s["spawnTimeMin"].get<float>() : spawner.spawnTimeMin;
  const float hi = s.contains("spawnTimeMax") && s["spawnTimeMax"].is_number() ? s["spawnTimeMax"].get<float>() : spawner.spawnTimeMax;
  if (lo >= 0 && hi >= lo) {
    spawner.spawnTimeMin = lo;
    spawner.spawnTimeMax = hi;
  }
  // The stated chances of the four worths (checked at start; the draw itself uses the weight table).
  const std::pair<const char*, float*> chances[] = {{"oneMetreProbability", &spawner.oneMetreProbability},
                                                    {"twoMetreProbability", &spawner.twoMetreProbability},
                                                    {"threeMetreProbability", &spawner.threeMetreProbability},
                                                    {"fiveMetreProbability", &spawner.fiveMetreProbability}};
  // Each chance is taken over on its own, without a check here that the four add up to anything.
  for (const auto& [key, field] : chances)
    if (s.contains(key) && s[key].is_number() && s[key].get<float>() >= 0) *field = s[key].get<float>();
}

// The order of the steps matters: later ones take the addresses of objects made by earlier ones.
// The returned struct holds plain pointers into the world and owns none of the objects.
ClimbLoop BuildClimbLoop(sky::World& w, CityScene& scene, const sky::Json& section) {
  Kit k{w};
  ClimbLoop loop;

  // The pickup icons fly to the HUD counters (aimed once the HUD is found).
  loop.heightIconTemplate = &k.Icon("HeightBonusIcon", sky::Sprite::Of(sky::Shape::Arrow), Color::White(), 120, 90);
  loop.jumpIconTemplate = &k.Icon("JumpBonusIcon", sky::Sprite::Of(sky::Shape::Chevron), kJumpGreen, 120, 90);
  loop.winIconTemplate = &k.Icon("WinIcon", sky::Sprite::Of(sky::Shape::Star), kWinGold, 200);
  loop.winIconTemplate->targetPosition = {0, 420};  // towards the top until the HUD's wins counter is found
  loop.heightIconTemplate->targetPosition = {0, 420};
  loop.jumpIconTemplate->targetPosition = {0, 420};

  loop.heightBonusTemplate = &HeightBonusTemplate(k, *loop.heightIconTemplate);
  loop.jumpBonusTemplate = &JumpBonusTemplate(k, *loop.jumpIconTemplate);

  // Both spawners get the same list, ground planes first and ledges after. Empty entries are
  // dropped here, so the list starts out without null references.
  std::vector<sky::Ref<GameObject>> planes;
  for (GameObject* p : scene.groundPlanes)
    if (p) planes.emplace_back(p);
  for (GameObject* p : scene.ledgePlanes)
    if (p) planes.emplace_back(p);

  auto& heightObj = w.CreateObject("HeightBonusSpawnManager");
  auto& hs = heightObj.AddComponent<HeightBonusSpawnManager>();
  hs.heightBonusTemplate = loop.heightBonusTemplate;
  hs.spawnPlanes = planes;
  ApplyHeightBonusSettings(hs, section);
  loop.heightSpawner = &hs;

  auto& jumpObj = w.CreateObject("JumpBonusSpawnManager");
  auto& js = jumpObj.AddComponent<JumpBonusSpawnManager>();
  js.jumpBonusTemplate = loop.jumpBonusTemplate;
  js.spawnPlanes = planes;
  loop.jumpSpawner = &js;

  // Hand-placed bonuses under the parents the save file lists, from the city
  // data's "climb" section (names numbered in order: the save file keys on them).
  loop.jumpBonusParent = &w.CreateObject("JumpBonuses");
  loop.heightBonusParent = &w.CreateObject("HeightBonuses");
  // Places one list of spots. The counter moves only when a spot resolves: if the second of three
  // fails, the others become 01 and 02. Adding or removing a spot in the middle of the data
  // therefore renames those after it, and the save file goes by these names.
  auto place = [&](const sky::Json& spots, GameObject& templ, GameObject& parent, const char* prefix,
                   const char* tag) {
    if (!spots.is_array()) return;
    int n = 0;
    for (const sky::Json& spot : spots) {
      std::optional<Vec3> at = BonusSpot(spot, scene);
      if (!at) continue;
      ++n;
      auto& b = w.Instantiate(templ, *at, sky::QuatIdentity(), &parent);
      // Pads to two digits, so 9 becomes "09" while 12 stays as it is.
      b.SetName(prefix + std::string(n < 10 ? "0" : "") + std::to_string(n));
      b.SetTag(tag);
      // Only height bonuses carry this controller, so a "worth" given to a jump bonus has no
      // effect.
      if (auto* h = b.GetComponent<HeightBonusController>(); h && spot.contains("worth") && spot["worth"].is_number())
        h->heightIncreaseM = spot["worth"].get<float>();
    }
  };
  // A missing list is read as an empty array, which places nothing.
  place(section.value("jumpBonuses", sky::Json::array()), *loop.jumpBonusTemplate, *loop.jumpBonusParent,
        "JumpBonus", "JumpBonus");
  place(section.value("heightBonuses", sky::Json::array()), *loop.heightBonusTemplate, *loop.heightBonusParent,
        "HeightBonus", "HeightBonus");

  // Where winners land: the plaza, by the restore point.
  auto& tp = w.CreateObject("WinTeleportPoint");
  // Without a restore point the winners' spot falls back to one unit above the world's origin.
  tp.transform().SetPosition(scene.restorePoint ? scene.restorePoint->transform().position() : Vec3(0, 1, 0));
  loop.teleportPoint = &tp;

  auto& canvasObj = w.CreateObject("ClimbCanvas");
  canvasObj.SetLayer(sky::Layers::UI);
  canvasObj.AddComponent<sky::RectTransform>().Stretch();
  auto& canvas = canvasObj.AddComponent<sky::Canvas>();
  canvas.sortingOrder = ui_layers::kQuestion;
  loop.canvas = &canvasObj;

  // Never attached to an object itself; it only gathers the references that RoofZone copies onto
  // each roof.
  WinController proto;
  proto.teleportLocation = &tp;
  proto.winAnimationUITemplate = loop.winIconTemplate;
  // Must run before the roof loop, because it fills in the prototype's buttons, label and overlay.
  // Zones copied earlier would have no question to show.
  loop.confirmationOverlay = &QuestionPanel(k, canvasObj, proto);

  auto& zones = w.CreateObject("WinZones");
  // The value rises for each tower in list order, even when its roof is missing: if the second of
  // three has none, the others are worth 1 and 3. "Taller is worth more" thus rests on the
  // skyscrapers being sorted from lowest to highest.
  int value = 0;
  for (GameObject* tower : scene.skyscrapers)
    if (tower)
      if (WinController* z = RoofZone(k, zones, *tower, ++value, proto)) loop.winZones.push_back(z);

  return loop;
}

// Works on objects that already exist, so it has to follow BuildClimbLoop. A null `hud` is allowed
// and leaves the fallbacks set there in place.
void LinkClimbLoop(ClimbLoop& loop, sky::World& w, const Hud* hud) {
  // The win animation plays on the HUD's canvas (or the question's when there is no HUD).
  GameObject* canvas = hud && hud->gameCanvas ? hud->gameCanvas : loop.canvas;
  // A zone that already has a canvas keeps it, so calling this again doesn't redirect it.
  for (WinController* z : loop.winZones)
    if (z && !z->mainGameCanvas) z->mainGameCanvas = canvas;
  // The pickup icons fly to the HUD's counters.
  if (hud && hud->ui) {
    // Sets the counter as the icon's target; without a counter the icon keeps the fixed
    // `targetPosition` of (0, 420) from the build. Aiming the templates is enough, since the
    // pickups and zones refer to them by pointer.
    auto aim = [](BonusAnimationUI* icon, const sky::Ref<sky::Label>& counter) {
      if (icon && counter) icon->targetRect = counter->GetComponent<sky::RectTransform>();
    };
    aim(loop.heightIconTemplate, hud->ui->HeightText);
    aim(loop.jumpIconTemplate, hud->ui->JumpsText);
    aim(loop.winIconTemplate, hud->ui->WinsText);
  }
  // The save file lists the hand-placed bonuses under these parents. (Found
  // by type: a manager built with this scene has not claimed its instance yet.)
  if (auto* save = w.FindObjectOfType<GameSaveManager>(true)) {
    save->heightBonusParent = loop.heightBonusParent;
    save->jumpBonusParent = loop.jumpBonusParent;
  }
}

// The two passes meet through the build's shared store: `build` provides the ClimbLoop and `link`
// fetches it again, so `link` relies on `build` having run. The HUD may be absent there, which
// LinkClimbLoop accepts as null.
void AddClimbLoop(CityOptions& options) {
  options.extensions.push_back({
      .name = "climb",
      .build = [](CityBuild& b) { b.Provide(BuildClimbLoop(b.world, b.scene, b.Section("climb"))); },
      .link = [](CityBuild& b) { LinkClimbLoop(*b.Find<ClimbLoop>(), b.world, b.Find<Hud>()); },
      .dump = RegisterWorldStateDump,
  });
}

}  // namespace game
