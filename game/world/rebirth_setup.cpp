#include "game/world/rebirth_setup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "game/core/game_manager.h"
#include "game/ui/hud_builder.h"
#include "game/ui/hud_button_bar.h"
#include "game/world/climb_loop.h"
#include "game/world/climbing_shortcut.h"
#include "game/world/portal_controller.h"
#include "game/world/rebirth_controller.h"
#include "game/world/rebirth_scenery.h"
#include "game/world/summit_sign.h"
#include "game/world/win_controller.h"

namespace game {
namespace {

using sky::GameObject;
using sky::Vec2;
using sky::Vec3;
using Json = CityBuild::Json;

Vec2 ReadXZ(const Json& section, const char* key, Vec2 fallback) {
  auto it = section.find(key);
  if (it == section.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

std::string ReadText(const Json& section, const char* key, const std::string& fallback) {
  auto it = section.find(key);
  return it != section.end() && it->is_string() ? it->get<std::string>() : fallback;
}

float ReadReal(const Json& section, const char* key, float fallback) {
  auto it = section.find(key);
  return it != section.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<float>() : fallback;
}

bool ReadBool(const Json& section, const char* key, bool fallback) {
  auto it = section.find(key);
  return it != section.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

const Json& Sub(const Json& section, const char* key) {
  static const Json kEmpty = Json::object();
  auto it = section.find(key);
  return it != section.end() && it->is_object() ? *it : kEmpty;
}

GameObject* Tower(const CityScene& scene, const std::string& name) {
  for (GameObject* t : scene.skyscrapers)
    if (t && t->name() == name) return t;
  return nullptr;
}

// The tower's body (its "Body" child): centre and size in world units.
bool Footprint(GameObject& tower, Vec3& centre, Vec3& size) {
  GameObject* body = tower.FindChild("Body");
  if (!body) return false;
  centre = body->transform().position();
  size = body->transform().localScale();
  return true;
}

// The outward normal of the tower's side facing `towards` (the same side its
// balconies take).
Vec3 FaceNormal(const Vec3& centre, Vec2 towards) {
  Vec2 d = towards - Vec2(centre.x, centre.z);
  if (std::fabs(d.x) > std::fabs(d.y)) return {d.x > 0 ? 1.0f : -1.0f, 0, 0};
  return {0, 0, d.y > 0 ? 1.0f : -1.0f};
}

// The point at the foot of the tower on that side, `out` metres from the wall.
Vec3 FootFacing(const Vec3& centre, const Vec3& size, Vec2 towards, float out) {
  Vec3 n = FaceNormal(centre, towards);
  return {centre.x + n.x * (size.x * 0.5f + out), 0, centre.z + n.z * (size.z * 0.5f + out)};
}

// The highest balcony ("LedgeNN") whose top is at most `maxHeight`; else the lowest.
GameObject* ClimbLedge(GameObject& tower, float maxHeight, float& top) {
  GameObject *best = nullptr, *lowest = nullptr;
  float bestTop = -1, lowestTop = 1e9f;
  for (int n = 1; n < 100; ++n) {
    GameObject* l = tower.FindChild(sky::Format("Ledge{0:00}", n));
    if (!l) break;
    float t = l->transform().position().y + l->transform().localScale().y * 0.5f;
    if (t <= maxHeight && t > bestTop) best = l, bestTop = t;
    if (t < lowestTop) lowest = l, lowestTop = t;
  }
  if (best) {
    top = bestTop;
    return best;
  }
  top = lowestTop;
  return lowest;
}

}  // namespace

RebirthWorld BuildRebirth(CityBuild& b) {
  sky::World& w = b.world;
  CityScene& scene = b.scene;
  const Json& section = b.Section("rebirth");
  scenery::Props p{w};
  RebirthWorld out;
  const Vec3 plaza(scene.plazaCenter.x, 0, scene.plazaCenter.y);

  // The station on the plaza, facing the spawn.
  const Json& st = Sub(section, "station");
  Vec2 at = ReadXZ(st, "position", {0, 19});
  out.station = &scenery::BuildStation(p, {at.x, 0, at.y}, scene.spawnPosition);
  out.pad = out.station->gameObject().GetComponentInChildren<RebirthBonusCollider>(true);
  out.rebirthCanvas = &scenery::BuildRebirthPanel(w, *out.station);

  // The portal at the plaza's edge, facing its centre; the game opens it.
  Vec2 portalAt = ReadXZ(Sub(section, "portal"), "position", {21, -8});
  out.portal = &scenery::BuildPortal(p, {portalAt.x, 0, portalAt.y}, plaza);
  if (scene.gameManager) scene.gameManager->portalController = out.portal;

  // The summit sign at the foot of its tower (the trophy comes with the roof zone, in the link phase).
  const std::string summit = ReadText(Sub(section, "summit"), "tower", "Tower03");
  if (GameObject* tower = Tower(scene, summit)) {
    Vec3 centre, size;
    if (Footprint(*tower, centre, size)) {
      // Square to the wall, so it reads from the street in front of it.
      Vec3 foot = FootFacing(centre, size, scene.plazaCenter, 4.5f);
      out.sign = &scenery::BuildSummitSign(p, summit, foot, foot + FaceNormal(centre, scene.plazaCenter) * 10.0f);
      out.summitTower = tower;
    }
  } else {
    sky::Log::Warning("Rebirth: no skyscraper named " + summit + "; no summit sign.");
  }

  // The climbing shortcut at the foot of a tall tower, its point on a high balcony.
  const Json& sc = Sub(section, "shortcut");
  const std::string climbTower = ReadText(sc, "tower", "Tower05");
  if (GameObject* tower = Tower(scene, climbTower)) {
    Vec3 centre, size;
    if (Footprint(*tower, centre, size)) {
      Vec3 foot = FootFacing(centre, size, scene.plazaCenter, 3.5f);
      auto& zone = scenery::BuildShortcut(p, climbTower + "_ClimbingShortcut", foot,
                                          foot + FaceNormal(centre, scene.plazaCenter) * 10.0f);
      zone.oneTimeBonus = ReadBool(sc, "oneTimeBonus", false);
      out.shortcutCanvas = &scenery::BuildShortcutPanel(w, zone);
      float top = 0;
      float fraction = std::clamp(ReadReal(sc, "heightFraction", 0.6f), 0.0f, 1.0f);
      if (GameObject* ledge = ClimbLedge(*tower, size.y * fraction, top)) {
        auto& point = w.CreateObject(climbTower + "_ClimbPoint");
        Vec3 l = ledge->transform().position();
        point.transform().SetPosition({l.x, top + 1.1f, l.z});
        zone.climbingTeleportLocation = &point;
        out.climbPoint = &point;
      }
      out.shortcut = &zone;
    }
  } else {
    sky::Log::Warning("Rebirth: no skyscraper named " + climbTower + "; no climbing shortcut.");
  }
  return out;
}

void LinkRebirth(RebirthWorld& built, CityBuild& b) {
  // The HUD: the rebirth button in its bar; the shortcut hides its canvas.
  if (Hud* hud = b.Find<Hud>()) {
    if (hud->buttonBar && built.station) {
      kit::HudButton button = hud->buttonBar->AddButton("RebirthButton", sky::Shape::Arrow, "REBIRTH", scenery::kViolet);
      if (button.icon) button.icon->gameObject().GetComponent<sky::RectTransform>()->localRotationZ = 90;
      built.station->openRebirthUIButton = button.button;
    }
    if (built.shortcut) built.shortcut->mainGameCanvas = hud->gameCanvas;
  } else {
    sky::Log::Warning("Rebirth: no HUD; the rebirth panel opens only from the pad.");
  }
  // The summit: its roof zone wins once, with a trophy on it.
  if (!built.sign || !built.summitTower) return;
  ClimbLoop* loop = b.Find<ClimbLoop>();
  WinController* zone = nullptr;
  if (loop)
    for (WinController* z : loop->winZones)
      if (z && z->gameObject().name() == built.summitTower->name() + "_WinZone") zone = z;
  if (!zone) {
    sky::Log::Warning("Rebirth: no win zone on " + built.summitTower->name() + "; its sign has no trophy.");
    return;
  }
  zone->oneTimeWin = true;
  scenery::Props p{b.world};
  // In front of the roof's "N WINS" sign, on the side facing the plaza.
  Vec3 top = zone->transform().position();
  Vec2 toPlaza = b.scene.plazaCenter - Vec2(top.x, top.z);
  Vec3 ahead = glm::length(toPlaza) > 1e-3f ? Vec3(toPlaza.x, 0, toPlaza.y) / glm::length(toPlaza) : Vec3(0, 0, 1);
  GameObject& trophy = scenery::BuildTrophy(p, zone->gameObject(), top + ahead * 4.0f);
  built.sign->winCupIcon = &trophy;
  if (zone->winValue != 1)
    built.sign->winAwaitMessage = sky::Format("{0} wins await you on top of the skyscraper", zone->winValue);
  built.summitZone = zone;
}

void AddRebirth(CityOptions& options) {
  options.extensions.push_back({
      .name = "rebirth",
      .build = [](CityBuild& b) { b.Provide(BuildRebirth(b)); },
      .link = [](CityBuild& b) { LinkRebirth(*b.Find<RebirthWorld>(), b); },
      .dump = RegisterRebirthStateDump,
  });
}

}  // namespace game
