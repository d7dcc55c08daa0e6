/*
 * Turns the city data's "environment" section into sky, backdrop and haze components on one
 * "Environment" object, then attaches labels and billboards to objects made elsewhere.
 * AddEnvironment hands the city three hooks: BuildSky works from the data and the scene's markers
 * and towers, LinkEnvironment looks up the HUD and the climb loop, and the dump hook reports the
 * live sky. Colours and numbers missing from the data, or of the wrong type, fall back to
 * defaults, several of which depend on the tallest roof or on a value read just before.
 */
#include "game/environment/environment_setup.h"

#include <string>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/environment/creative_mode.h"
#include "game/environment/sky_zones.h"
#include "game/environment/world_labels.h"
#include "game/ui/hud_builder.h"
#include "game/ui/panel_kit.h"
#include "game/ui/player_ui_manager.h"
#include "game/world/climb_loop.h"
#include "game/world/overhead_label.h"
#include "game/world/win_controller.h"

namespace game {
namespace {

using sky::Json;

// Accepts only the seven-character form "#RRGGBB"; a missing key, a non-string or another length
// gives the fallback. "#3D8FE0" loses its '#', is read in base 16 and becomes Hex(0x3D8FE0).
sky::Color ColorOf(const Json& j, const char* key, sky::Color fallback) {
  if (!j.contains(key) || !j[key].is_string()) return fallback;
  const std::string s = j[key].get<std::string>();
  if (s.size() != 7 || s[0] != '#') return fallback;
  // stoul throws when the text has no leading hex digit, as in "#zzzzzz"; catching that keeps a
  // typing slip in the data from stopping the city's build.
  try {
    return sky::Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
  } catch (const std::exception&) {
    return fallback;
  }
}
float NumberOf(const Json& j, const char* key, float fallback) {
  return j.contains(key) && j[key].is_number() ? j[key].get<float>() : fallback;
}

// Makes a new material on each call, so two zones that name the same sky still get separate ones,
// and the exposure written to one does not show in the other.
std::shared_ptr<sky::Material> SkyMaterial(const Json& sky) {
  auto m = sky::Material::Create(sky::ShaderKind::Sky);
  m->SetColor("_TopColor", ColorOf(sky, "top", sky::Color::Hex(0x3D8FE0)));
  m->SetColor("_HorizonColor", ColorOf(sky, "horizon", sky::Color::Hex(0xCDE8F7)));
  m->SetColor("_BottomColor", ColorOf(sky, "bottom", sky::Color::Hex(0x9DBBD0)));
  m->SetFloat("_Exposure", 1);
  return m;
}

void BuildSky(CityBuild& b) {
  const Json& section = b.Section("environment");
  auto& root = b.world.CreateObject("Environment");

  // Zones: the footprint of each is its marker's (an undrawn renderer gives the bounds).
  auto& controller = root.AddComponent<SkyboxController>();
  // The component's own initial value serves as the fallback here and for the zone fields below,
  // so those defaults live in one place, sky_zones.h.
  controller.zoneBuffer = NumberOf(section, "zoneBuffer", controller.zoneBuffer);
  const Json skies = section.value("skies", Json::object());
  for (const Json& z : section.value("zones", Json::array())) {
    if (!z.is_object()) continue;
    SkyboxZone zone;
    zone.zoneName = z.value("name", "");
    // A zone without a marker, or with an unknown sky name, is still added to the list with that
    // reference empty. SkyboxController::Start then logs an error and disables the whole
    // controller, so one incomplete entry stops the switching for all zones.
    sky::GameObject* marker = b.scene.zones ? b.scene.zones->FindChild(zone.zoneName) : nullptr;
    if (marker) {
      auto& r = marker->GetComponent<sky::MeshRenderer>() ? *marker->GetComponent<sky::MeshRenderer>()
                                                          : marker->AddComponent<sky::MeshRenderer>();
      // The box takes its place and size from the marker's transform, and IsInZone reads the
      // resulting world bounds. Moving or scaling the marker therefore moves or scales the zone.
      r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Box);
      r.castShadows = false;
      r.SetEnabled(false);  // a footprint, never drawn
      zone.ground = marker;
    }
    const std::string skyName = z.value("sky", "");
    if (skies.contains(skyName) && skies[skyName].is_object()) zone.skyboxMaterial = SkyMaterial(skies[skyName]);
    zone.minExposure = NumberOf(z, "minExposure", zone.minExposure);
    zone.maxExposure = NumberOf(z, "maxExposure", zone.maxExposure);
    zone.startHeight = NumberOf(z, "startHeight", zone.startHeight);
    zone.endHeight = NumberOf(z, "endHeight", zone.endHeight);
    controller.skyboxZones.push_back(std::move(zone));
  }

  // The backdrop deepens to the top of the tallest tower unless the data says otherwise.
  const Json backdrop = section.value("backdrop", Json::object());
  // Stays 0 when no tower has a "Roof" child above height 0; the two end heights below then use
  // their fixed defaults. With roofs at 120 and 300 both default to 300.
  float tallest = 0;
  for (sky::GameObject* t : b.scene.skyscrapers)
    if (t)
      if (sky::GameObject* roof = t->FindChild("Roof")) tallest = std::max(tallest, roof->transform().position().y);
  auto& background = root.AddComponent<BackgroundColorChanger>();
  background.groundColor = ColorOf(backdrop, "ground", sky::Color::Hex(0x9FD3F5));
  background.spaceColor = ColorOf(backdrop, "space", sky::Color::Hex(0x0E1F4D));
  background.startHeight = NumberOf(backdrop, "startHeight", 0);
  background.endHeight = NumberOf(backdrop, "endHeight", tallest > 0 ? tallest : 1000);
  auto& haze = root.AddComponent<BackdropHaze>();
  haze.backdropShare = NumberOf(backdrop, "haze", 0.6f);
  haze.fogDensity = NumberOf(backdrop, "fogDensity", haze.fogDensity);
  // Falls back to the street density set on the line before, so the order matters: data that gives
  // only "fogDensity" gets the same haze at every height.
  haze.topFogDensity = NumberOf(backdrop, "topFogDensity", haze.fogDensity);
  haze.topHeight = NumberOf(backdrop, "fogTopHeight", tallest > 0 ? tallest : haze.topHeight);

  if (CreativeModeBuilt()) {
    auto& tool = root.AddComponent<CreativeModeTool>();
    // The tool ignores its keys until this is set, because the flag starts false.
    tool.isCreativeModeEnabled = true;
    tool.settingsKey = sky::Key::F1;  // Escape already opens the settings
  }
}

// Each part checks for the objects it needs and is skipped on its own, so a city without a HUD
// still gets its roof signs turned.
void LinkEnvironment(CityBuild& b) {
  // The version label, small, in the HUD's bottom left corner.
  if (Hud* hud = b.Find<Hud>(); hud && hud->gameCanvas) {
    kit::PanelKit k(b.world);
    auto& go = k.Node("VersionText", hud->gameCanvas, {0, 0}, {0, 0}, {14, 8}, {300, 30});
    auto& label = k.Text(go, "", 20, sky::Color(1, 1, 1, 0.55f), false, sky::TextAlign::LowerLeft, true);
    // The label must not catch the pointer, or it would block presses on whatever lies under its
    // 300 by 30 rectangle.
    label.raycastTarget = false;
    go.AddComponent<BundleVersionDisplay>().versionText = &label;
  }
  // The lines over the player's head stand clear of the body seen from above,
  // and every bot's label makes way for them (the bots carry their own).
  if (Hud* hud = b.Find<Hud>(); hud && hud->playerCanvas && hud->playerUi) {
    auto& lift = hud->playerCanvas->AddComponent<OverheadLabel>();
    lift.priority = true;
    lift.nameLine = hud->playerUi->PlayerNickName;
    lift.detailLines = {hud->playerUi->CurrentHeightText, hud->playerUi->JumpsLeftText};
  }
  // Roof signs read from wherever the camera is.
  if (ClimbLoop* loop = b.Find<ClimbLoop>())
    for (WinController* zone : loop->winZones)
      if (zone)
        if (sky::GameObject* sign = zone->gameObject().FindChild("Sign"))
          if (!sign->GetComponent<HighlightTextBillboard>()) sign->AddComponent<HighlightTextBillboard>();
}

}  // namespace

// Only appends the entry; nothing is built until the city calls the hooks.
void AddEnvironment(CityOptions& options) {
  options.extensions.push_back({.name = "environment", .build = BuildSky, .link = LinkEnvironment, .dump = RegisterSkyStateDump});
}

void RegisterSkyStateDump(sky::StateDump& dump) {
  // Captures nothing and looks everything up at each dump, so it holds no pointer to an object
  // that may be gone by then. "zone" is null without a controller or before the camera has entered
  // a zone.
  dump.Register("sky", [](sky::World& w, Json& out) {
    Json s = Json::object();
    auto* c = w.FindObjectOfType<SkyboxController>();
    const SkyboxZone* zone = c ? c->currentZone() : nullptr;
    s["zone"] = zone ? Json(zone->zoneName) : Json(nullptr);
    auto sky = sky::RenderSettings::skybox();
    s["exposure"] = sky ? sky->GetFloat("_Exposure") : 1.0f;
    // The local variable sky does not hide the namespace here: C++ ignores variables when it looks
    // up a name before "::".
    sky::Camera* cam = sky::Camera::main();
    s["backdrop"] = cam ? Json::array({cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b})
                        : Json(nullptr);
    out["sky"] = s;
  });
}

}  // namespace game
