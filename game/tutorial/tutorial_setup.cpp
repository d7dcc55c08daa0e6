/*
 * Builds the tutorial from the city data in two phases. The build phase creates the beacon, the
 * panels, the manager and one object per usable entry, and places the points whose spot follows
 * from the finished city stage. Its working state waits in a TutorialBuild handed to the
 * CityBuild. The link phase picks that up, places the points tied to a bonus, drops those still
 * without a place and only then fills the manager's two lists together, so an index means the same
 * step in both.
 */
#include "game/core/game_layers.h"
#include "game/tutorial/tutorial_setup.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "engine/input/input.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/render/components.h"
#include "engine/ui/ui.h"
#include "game/tutorial/tutorial_beacon.h"
#include "game/tutorial/tutorial_hints.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/tutorial/tutorial_visuals.h"
#include "game/ui/hud_builder.h"

namespace game {
namespace {

using Json = CityBuild::Json;
using sky::Color;
using sky::GameObject;
using sky::Vec3;

constexpr const char* kTag = "Tutorial: ";
const Color kArrowOrange = Color::Hex(0xFFB020);

// A missing key, a value of another type or a non-finite float gives the fallback, so no NaN or
// infinity reaches the offsets computed from it.
float Number(const Json& j, const char* key, float fallback) {
  if (!j.contains(key) || !j[key].is_number()) return fallback;
  float v = j[key].get<float>();
  return std::isfinite(v) ? v : fallback;
}

Color ColorOf(const Json& j, const char* key, Color fallback) {
  if (!j.contains(key) || !j[key].is_string()) return fallback;
  const std::string s = j[key].get<std::string>();
  // Accepts exactly '#' and six hex digits. The search starts at index 1, past the '#', so stoul
  // below sees only hex digits and cannot throw.
  if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    return fallback;
  return Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
}

// A place in the built city: the surface point and the trigger box over it.
struct Place {
  Vec3 position{0};
  Vec3 size{3};
  bool standing = true;  // the box stands on the point (false: centred on it)
  float markerRadius = 1.6f;
};

// Takes the centre of the top face of the part's bounds, with a trigger as wide as the part and 3
// high. A null part is accepted, so a FindChild result can be passed straight in.
std::optional<Place> SurfaceOf(GameObject* part) {
  auto* r = part ? part->GetComponent<sky::MeshRenderer>() : nullptr;
  if (!r) return std::nullopt;
  sky::Bounds b = r->bounds();
  Place p;
  p.position = {b.center.x, b.max().y, b.center.z};
  p.size = {b.size().x, 3, b.size().z};
  // The ring radius is 35% of the shorter side but at least 0.8: a 4 by 6 top gives 1.4, while a 2
  // by 2 top would give 0.7 and is raised to 0.8.
  p.markerRadius = std::max(0.8f, std::min(b.size().x, b.size().z) * 0.35f);
  return p;
}

// The places that exist once the city's stage is built (bonuses come later).
std::optional<Place> StagePlace(const Json& spec, const CityScene& scene) {
  if (spec.value("near", "") == "spawn") {
    if (!scene.player) return std::nullopt;
    Vec3 ahead = scene.player->transform().forward();
    ahead.y = 0;
    // With y removed, a character facing straight up or down leaves almost no length to normalise,
    // so -Z stands in.
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : Vec3(0, 0, -1);
    // For ahead (0, 0, -1) this is (-1, 0, 0), so "ahead" 6 with "side" -3 lands at the spawn plus
    // (3, 0, -6).
    Vec3 side = glm::normalize(glm::cross(Vec3(0, 1, 0), ahead));
    Place p;
    p.position = scene.spawnPosition + ahead * Number(spec, "ahead", 0) + side * Number(spec, "side", 0);
    p.position.y = scene.spawnPosition.y;
    return p;
  }
  if (spec.contains("tower") && spec["tower"].is_number_integer()) {
    const long long i = spec["tower"].get<long long>();
    // The index is checked as a long long, before any narrowing, so a huge number in the data
    // cannot wrap round to a valid tower.
    if (i < 0 || i >= static_cast<long long>(scene.skyscrapers.size()) || !scene.skyscrapers[i]) return std::nullopt;
    GameObject& tower = *scene.skyscrapers[static_cast<std::size_t>(i)];
    // A roof wins over a balcony when the entry names both.
    if (spec.value("roof", false)) {
      auto p = SurfaceOf(tower.FindChild("Roof"));
      if (p) p->markerRadius = 3;
      return p;
    }
    if (spec.contains("balcony") && spec["balcony"].is_number_integer()) {
      const long long n = spec["balcony"].get<long long>();
      // The child names carry two digits, 3 giving "Ledge03" and 12 "Ledge12", which is why the
      // number must stay within 1 to 99.
      if (n < 1 || n > 99) return std::nullopt;
      return SurfaceOf(tower.FindChild((n < 10 ? "Ledge0" : "Ledge") + std::to_string(n)));
    }
  }
  return std::nullopt;
}

// The hand-placed bonus of a kind nearest `from` (the spawners have not run
// yet, so every tagged one in the scene is hand-placed).
std::optional<Place> BonusPlace(sky::World& w, const std::string& kind, const Vec3& from) {
  const char* tag = kind == "jump" ? "JumpBonus" : kind == "height" ? "HeightBonus" : nullptr;
  if (!tag) return std::nullopt;
  GameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (GameObject* go : w.FindGameObjectsWithTag(tag)) {
    float d = glm::length(go->transform().position() - from);
    // The strict comparison keeps the first bonus found when two are equally far away.
    if (d < bestDistance) best = go, bestDistance = d;
  }
  if (!best) return std::nullopt;
  Place p;
  p.position = best->transform().position();
  // The box is centred on the bonus, so without a size override it reaches 1.3 units each way,
  // below as well as above.
  p.size = Vec3(2.6f);
  p.standing = false;
  return p;
}

// One point between the two phases. The object exists from the build on; `placed` is set only by
// PlacePoint, and a point still unplaced at the link is destroyed.
struct PendingPoint {
  GameObject* object = nullptr;
  Json spec;
  std::string text;
  bool placed = false;
};

// Kept from the build to the link phase.
struct TutorialBuild {
  Tutorial result;
  std::vector<PendingPoint> points;
  // Negative means the data set no index; LinkTutorial then uses the number of points it kept.
  int autoHidePointIndex = -1;
  TutorialFollowHud* follower = nullptr;
};

void PlacePoint(PendingPoint& p, const Place& place) {
  GameObject& go = *p.object;
  go.transform().SetPosition(place.position);
  // The override counts only as an array of exactly three numbers; otherwise the place's own size
  // is used.
  Vec3 size = p.spec.contains("size") && p.spec["size"].is_array() && p.spec["size"].size() == 3 &&
                      p.spec["size"][0].is_number() && p.spec["size"][1].is_number() && p.spec["size"][2].is_number()
                  ? Vec3(p.spec["size"][0].get<float>(), p.spec["size"][1].get<float>(), p.spec["size"][2].get<float>())
                  : place.size;
  auto& box = go.AddComponent<sky::BoxCollider>();
  box.isTrigger = true;
  // Each side is raised to at least 0.5, so [2, 0, 2] becomes 2 by 0.5 by 2.
  box.size = glm::max(size, Vec3(0.5f));
  // Lifting the centre by half the clamped height puts the bottom face on the point: a height of 3
  // gives a centre at 1.5 and a box from 0 to 3.
  box.center = place.standing ? Vec3(0, box.size.y * 0.5f, 0) : Vec3(0);
  if (p.spec.value("marker", false)) BuildTutorialMarker(go.world(), go, place.markerRadius, kArrowOrange);
  p.placed = true;
}

TutorialBuild BuildTutorial(CityBuild& b) {
  sky::World& w = b.world;
  const Json& section = b.Section("tutorial");
  TutorialBuild t;
  const Json* points = section.contains("points") && section["points"].is_array() ? &section["points"] : nullptr;
  // Returns before anything is created, leaving result.manager null, which the later steps test to
  // skip the tutorial.
  if (!points || points->empty()) {
    sky::Log::Info(std::string(kTag) + "the city data has no tutorial points; no tutorial in this city.");
    return t;
  }
  if (section.contains("autoHidePointIndex") && section["autoHidePointIndex"].is_number_integer())
    t.autoHidePointIndex = section["autoHidePointIndex"].get<int>();

  // The beacon rides on the character: the line starts at its feet.
  GameObject* carrier = b.scene.player;
  auto& beaconObj = w.CreateObject("TutorialBeacon", carrier);
  auto& beacon = beaconObj.AddComponent<TutorialBeacon>();
  beacon.arrowColor = ColorOf(section, "arrowColor", kArrowOrange);
  // The template is built in the beacon's colour, so arrowColor has to be read first.
  beacon.arrowTemplate = &BuildTutorialArrow(w, beacon.arrowColor);
  beacon.arrowSpacing = Number(section, "arrowSpacing", 2);
  beacon.arrowHeight = Number(section, "arrowHeight", 0.6f);
  beacon.initialArrowOffset = Number(section, "initialArrowOffset", 2.5f);
  beacon.targetHeightOffset = Number(section, "targetHeightOffset", 0);
  t.result.beacon = &beacon;

  TutorialPanel panel = BuildInstructionPanel(w);
  TutorialHints hints = BuildTutorialHints(w);
  t.result.panel = panel.panel;
  t.result.text = panel.text;
  t.result.hints = hints.chooser;
  auto& follower = panel.canvas->AddComponent<TutorialFollowHud>();
  follower.layers = {panel.layer};
  follower.guideLayers = {hints.layer};
  t.follower = &follower;

  const bool phone = sky::Input::isPhone();
  auto& parent = w.CreateObject("TutorialPoints");
  t.result.points = &parent;
  for (const Json& spec : *points) {
    if (!spec.is_object()) continue;
    PendingPoint p;
    p.spec = spec;
    p.text = phone && spec.contains("phoneText") && spec["phoneText"].is_string() ? spec["phoneText"].get<std::string>()
                                                                                   : spec.value("text", "");
    // An unnamed point is numbered by the points collected so far, counting from 0; skipped
    // entries do not count.
    p.object = &w.CreateObject(spec.value("name", "Point" + std::to_string(t.points.size())), &parent);
    p.object->SetLayer(game::Layers::Trigger);
    // Bonus points wait for the link phase. A point whose stage place is not found is kept too,
    // and LinkTutorial reports it.
    if (!spec.contains("bonus"))
      if (auto place = StagePlace(spec, b.scene)) PlacePoint(p, *place);
    t.points.push_back(std::move(p));
  }

  auto& managerObj = w.CreateObject("TutorialManager");
  t.result.manager = &managerObj.AddComponent<TutorialManager>();
  return t;
}

void LinkTutorial(TutorialBuild& t, CityBuild& b) {
  if (!t.result.manager) return;
  TutorialManager& m = *t.result.manager;
  // Bonus places are found now, nearest the point before them.
  Vec3 previous = b.scene.spawnPosition;
  // The order matters: each bonus search starts from the last point kept, and a dropped point
  // leaves `previous` unchanged.
  for (PendingPoint& p : t.points) {
    if (!p.placed && p.spec.contains("bonus") && p.spec["bonus"].is_string())
      if (auto place = BonusPlace(b.world, p.spec["bonus"].get<std::string>(), previous)) PlacePoint(p, *place);
    if (!p.placed) {
      sky::Log::Warning(std::string(kTag) + "no place in this city for the point " + p.spec.dump() +
                        "; the tutorial goes on without it.");
      b.world.Destroy(p.object);
      continue;
    }
    previous = p.object->transform().position();
    const Json* optional = p.spec.contains("optional") ? &p.spec["optional"] : nullptr;
    // Added only to points that are kept, so a dropped one is destroyed without this component.
    // Only a JSON true makes the step optional.
    p.object->AddComponent<TutorialPoint>().optional = optional && optional->is_boolean() && optional->get<bool>();
    m.tutorialPoints.emplace_back(p.object);
    m.instructions.push_back(p.text);
  }
  m.instructionPanel = t.result.panel;
  m.instructionText = t.result.text;
  m.tutorialBeacon = t.result.beacon;
  // Counted after the drops: five points with one dropped give 4.
  m.autoHidePointIndex = t.autoHidePointIndex >= 0 ? t.autoHidePointIndex : static_cast<int>(m.tutorialPoints.size());

  Hud* hud = b.Find<Hud>();
  // The manager is already filled here, so without a HUD only the button and the follower's canvas
  // are lost.
  if (!hud) {
    sky::Log::Warning(std::string(kTag) + "no HUD in this game; the tutorial has no GUIDE button.");
    return;
  }
  if (t.follower) t.follower->hud = hud->gameCanvas;
  if (hud->buttonBar) {
    kit::HudButton guide = hud->buttonBar->AddButton("GuideButton", sky::Shape::Arrow, "GUIDE", sky::Color::Hex(0xFFB020));
    guide.button->onClick.Add(
        [] {
          // Looked up at each click, so the button holds no pointer to a manager that has since
          // been destroyed.
          if (TutorialManager* manager = TutorialManager::Instance()) {
            manager->ToggleTutorial();
            manager->SaveTutorialProgress();  // the switch is kept, like a setting
          }
        },
        guide.button);
  }
}

}  // namespace

void AddTutorial(CityOptions& options) {
  options.extensions.push_back({
      .name = "tutorial",
      .build =
          [](CityBuild& b) {
            TutorialBuild t = BuildTutorial(b);
            // Must come before the next line, which moves `t` away.
            if (t.result.manager) b.Provide(t.result);
            b.Provide(std::move(t));
          },
      .link =
          [](CityBuild& b) {
            if (auto* t = b.Find<TutorialBuild>()) LinkTutorial(*t, b);
          },
      .dump = RegisterTutorialStateDump,
  });
}

}  // namespace game
