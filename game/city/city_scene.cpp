#include "game/city/city_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "game/city/character.h"
#include "game/city/contact_shadow.h"
#include "game/city/controls.h"
#include "game/city/facade_shader.h"
#include "game/core/engine_api.h"
#include "engine/core/state_dump.h"
#include "game/core/game_layers.h"

namespace game {
namespace {

using sky::Color;
using sky::GameObject;
using sky::Vec3;

class Palette {
 public:
  std::shared_ptr<sky::Material> Get(const Color& c, sky::ShaderKind kind = sky::ShaderKind::Lit) {
    auto key = std::make_pair(c.PackedRGBA(), static_cast<int>(kind));
    auto& m = cache_[key];
    if (!m) {
      m = sky::Material::Create(kind);
      m->SetColor("_Color", c);
    }
    return m;
  }
  // A building wall of colour `c` with its windows' glass and glow (game/city/facade_shader.h).
  std::shared_ptr<sky::Material> Facade(const Color& c, const Color& glass, const Color& lit) {
    auto& m = facades_[{c.PackedRGBA(), glass.PackedRGBA(), lit.PackedRGBA()}];
    if (!m) {
      m = NewFacadeMaterial();
      m->SetColor("_Color", c);
      m->SetColor("_WindowColor", glass);
      m->SetColor("_LitWindowColor", lit);
      m->SetFloat("_WindowWidth", 2.5f);
      m->SetFloat("_FloorHeight", 3.2f);
      m->SetFloat("_LitFraction", 0.15f);
    }
    return m;
  }

 private:
  std::map<std::pair<std::uint32_t, int>, std::shared_ptr<sky::Material>> cache_;
  std::map<std::array<std::uint32_t, 3>, std::shared_ptr<sky::Material>> facades_;
};

struct Builder {
  sky::World& w;
  const CityLayout& layout;
  Palette paint;
  CityScene scene;

  // A box of `size` whose centre is at `center` (world), optionally solid.
  GameObject& Box(const std::string& name, GameObject* parent, Vec3 center, Vec3 size, const Color& c,
                  int layer, bool solid, sky::ShaderKind kind = sky::ShaderKind::Lit, bool shadows = true) {
    auto& go = w.CreateObject(name, parent);
    go.SetLayer(layer);
    go.transform().SetPosition(center);
    go.transform().SetLocalScale(size);
    auto& r = go.AddComponent<sky::MeshRenderer>();
    r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Box);
    r.sharedMaterial = paint.Get(c, kind);
    r.castShadows = shadows;
    if (solid) go.AddComponent<sky::BoxCollider>();
    return go;
  }
  GameObject& Shape(const std::string& name, GameObject* parent, sky::PrimitiveType type, Vec3 center, Vec3 size,
                    const Color& c) {
    auto& go = w.CreateObject(name, parent);
    go.transform().SetPosition(center);
    go.transform().SetLocalScale(size);
    auto& r = go.AddComponent<sky::MeshRenderer>();
    r.mesh = sky::Mesh::Primitive(type);
    r.sharedMaterial = paint.Get(c);
    return go;
  }

  void Ground() {
    auto& g = Box("Ground", nullptr, {0, -0.5f, 0}, {layout.groundSize.x, 1, layout.groundSize.y},
                  layout.groundColor, game::Layers::Ground, true, sky::ShaderKind::Lit, false);
    (void)g;
    // Fields beyond the ground's edge, drawn only, so the city's edge never
    // shows from a tall roof (the haze takes them).
    Box("Outskirts", nullptr, {0, -0.9f, 0}, {layout.groundSize.x * 5, 1, layout.groundSize.y * 5},
        LerpColor(layout.groundColor, Color::Hex(0x9FB89A), 0.3f), game::Layers::Ground, false, sky::ShaderKind::Lit,
        false);
    auto& streets = w.CreateObject("Streets");
    int i = 0;
    for (const StreetDef& s : layout.streets) {
      sky::Vec2 mid = (s.from + s.to) * 0.5f, d = s.to - s.from;
      float len = glm::length(d);
      if (len < 0.01f) continue;
      auto& st = Box("Street" + std::to_string(++i), &streets, {mid.x, 0.01f, mid.y}, {s.width, 0.02f, len},
                     layout.streetColor, game::Layers::Ground, false, sky::ShaderKind::Lit, false);
      st.transform().SetRotation(sky::Euler(0, std::atan2(d.x, d.y) * sky::kRad2Deg, 0));
    }
    auto& plaza = Box("Plaza", nullptr, {layout.plazaCenter.x, 0.02f, layout.plazaCenter.y},
                      {layout.plazaSize.x, 0.04f, layout.plazaSize.y}, layout.plazaColor, game::Layers::Ground,
                      false, sky::ShaderKind::Lit, false);
    (void)plaza;
    // A marker in the middle of the plaza: the spawn is easy to find again.
    Box("PlazaCentre", nullptr, {layout.plazaCenter.x, 0.05f, layout.plazaCenter.y}, {5, 0.06f, 5},
        Color::Hex(0xD4C6A8), game::Layers::Ground, false, sky::ShaderKind::Lit, false);
  }

  void Buildings() {
    auto& groups = w.CreateObject("BonusPlanes");
    scene.bonusPlanes = &groups;
    auto& ledgePlanes = w.CreateObject("Ledges", &groups);
    std::vector<std::pair<float, GameObject*>> towers;
    for (const BuildingDef& b : layout.buildings) {
      auto& root = w.CreateObject(b.name);
      root.transform().SetPosition({b.position.x, 0, b.position.y});
      root.SetLayer(game::Layers::Obstacle);
      if (b.skyscraper) root.SetTag("Skyscraper");
      auto& body = Box("Body", &root, {b.position.x, b.height * 0.5f, b.position.y}, {b.size.x, b.height, b.size.y},
                       b.color, game::Layers::Obstacle, true);
      body.GetComponent<sky::MeshRenderer>()->sharedMaterial = paint.Facade(b.color, b.windowColor, b.litWindowColor);
      Color roof = LerpColor(b.color, Color::Hex(0xFFFFFF), 0.5f);
      Box("Roof", &root, {b.position.x, b.height + 0.15f, b.position.y}, {b.size.x + 0.4f, 0.3f, b.size.y + 0.4f},
          roof, game::Layers::Ground, true);
      int n = 0, waypoint = 0;
      const std::vector<LedgeDef> ledges = LedgesOf(b, layout.plazaCenter);
      const std::size_t generated = ledges.size() - b.extraLedges.size();
      float below = 0;  // the top of the balcony before (the street for the first)
      for (const LedgeDef& l : ledges) {
        ++n;
        std::string id = (n < 10 ? "0" : "") + std::to_string(n);
        Box("Ledge" + id, &root, l.center - Vec3(0, l.size.y * 0.5f, 0), l.size, b.ledgeColor, game::Layers::Ground,
            true);
        // A pier fills the space under each generated balcony down to the
        // level of the one before: nobody walks in under a balcony and reaches
        // its waypoint from below, and the climb reads as a staircase of blocks.
        if (static_cast<std::size_t>(n) <= generated) {
          const float bottom = below, top = l.center.y - l.size.y;
          if (top - bottom > 0.5f)
            Box("Pier" + id, &root, {l.center.x, (bottom + top) * 0.5f, l.center.z}, {l.size.x, top - bottom, l.size.z},
                LerpColor(b.color, b.ledgeColor, 0.45f), game::Layers::Obstacle, true);
          below = l.center.y;
        }
        // A rim in the tower's trim colour under the slab, a little wider, so
        // balconies read from the street...
        Box("Rim" + id, &root, l.center - Vec3(0, l.size.y + 0.15f, 0),
            l.size * Vec3(1, 0, 1) + Vec3(0.3f, 0.3f, 0.3f), b.trimColor, game::Layers::Ground, false);
        // ...and a band of it on the wall behind, from the slab up, so the
        // next balcony stands out against the windows from far below.
        if (const auto band = BandBehind(b, l)) Box("Band" + id, &root, band->first, band->second, b.trimColor,
                                                    game::Layers::Ground, false, sky::ShaderKind::Lit, false);
        if (b.skyscraper) {
          auto& wp = w.CreateObject("Waypoint" + id, &root);
          wp.SetTag("Waypoint");
          wp.transform().SetPosition(l.center + Vec3(0, 0.5f, 0));
          ++waypoint;
        }
        if (b.planeEvery > 0 && n % b.planeEvery == 0) {
          auto& plane = Plane(b.name + "_Ledge" + id, ledgePlanes, l.center, {l.size.x - 1, l.size.z - 1});
          scene.ledgePlanes.push_back(&plane);
        }
      }
      if (b.skyscraper) {
        auto& wp = w.CreateObject("WaypointRoof", &root);
        wp.SetTag("Waypoint");
        wp.transform().SetPosition({b.position.x, b.height + 0.8f, b.position.y});
        towers.push_back({b.height, &root});
      }
    }
    std::stable_sort(towers.begin(), towers.end(), [](auto& a, auto& c) { return a.first < c.first; });
    for (auto& t : towers) scene.skyscrapers.push_back(t.second);

    for (const PlaneGroupDef& g : layout.planeGroups) {
      auto& group = w.CreateObject(g.name, &groups);
      int i = 0;
      for (const PlaneDef& p : g.planes) {
        auto& plane = Plane("Plane" + std::to_string(++i), group, p.center, p.size);
        if (g.name == "Ground") scene.groundPlanes.push_back(&plane);
      }
    }
  }

  // The trim band on the wall a balcony stands against: centre and size, or
  // nothing for a slab that touches no wall of its building.
  static std::optional<std::pair<Vec3, Vec3>> BandBehind(const BuildingDef& b, const LedgeDef& l) {
    const float hx = b.size.x * 0.5f, hz = b.size.y * 0.5f, bandHeight = 2.4f, proud = 0.08f;
    const Vec3 c = l.center;
    const float dx = c.x - b.position.x, dz = c.z - b.position.y;
    Vec3 centre{c.x, c.y + bandHeight * 0.5f, c.z}, size{l.size.x + 1, bandHeight, l.size.z + 1};
    if (std::fabs(std::fabs(dx) - hx - l.size.x * 0.5f) < 0.05f) {
      centre.x = b.position.x + (dx > 0 ? 1.0f : -1.0f) * (hx + proud * 0.5f);
      size.x = proud;
    } else if (std::fabs(std::fabs(dz) - hz - l.size.z * 0.5f) < 0.05f) {
      centre.z = b.position.y + (dz > 0 ? 1.0f : -1.0f) * (hz + proud * 0.5f);
      size.z = proud;
    } else {
      return std::nullopt;
    }
    return std::make_pair(centre, size);
  }

  // A bonus area: a flat trigger box whose bounds the spawners read; its
  // position is the surface height.
  GameObject& Plane(const std::string& name, GameObject& parent, Vec3 surface, sky::Vec2 size) {
    auto& go = w.CreateObject(name, &parent);
    go.SetLayer(sky::Layers::IgnoreRaycast);
    go.transform().SetPosition(surface);
    auto& c = go.AddComponent<sky::BoxCollider>();
    c.isTrigger = true;
    c.size = {std::max(0.5f, size.x), 0.1f, std::max(0.5f, size.y)};
    return go;
  }

  void Props() {
    auto& props = w.CreateObject("Props");
    int i = 0;
    for (const PropDef& p : layout.props) {
      auto& root = w.CreateObject(p.kind + std::to_string(++i), &props);
      Vec3 at{p.position.x, 0, p.position.y};
      root.transform().SetPosition(at);
      root.transform().SetRotation(sky::Euler(0, p.yaw, 0));
      auto local = [&](Vec3 v) { return root.transform().TransformPoint(v); };
      auto turn = [&](GameObject& g) { g.transform().SetRotation(root.transform().rotation()); };
      if (p.kind == "tree") {
        Box("Trunk", &root, local({0, 1.2f, 0}), {0.5f, 2.4f, 0.5f}, Color::Hex(0x7A5230), game::Layers::Prop, true);
        Shape("Crown", &root, sky::PrimitiveType::Sphere, local({0, 3.4f, 0}), {3.2f, 2.8f, 3.2f},
              Color::Hex(0x3E9B4F));
        // The crown has no collider: an unseen ball in it keeps the orbit camera
        // from ending up inside or behind it, with the character hidden by
        // leaves. Movers pass through it (a trigger).
        auto& block = w.CreateObject("CameraBlock", &root);
        block.SetLayer(game::Layers::CameraBlock);
        block.transform().SetPosition(local({0, 3.4f, 0}));
        auto& ball = block.AddComponent<sky::SphereCollider>();
        ball.isTrigger = true;
        ball.radius = 1.25f;  // the dense middle: the camera may still look just under or past its rim
      } else if (p.kind == "bench") {
        turn(Box("Seat", &root, local({0, 0.5f, 0}), {2.6f, 0.16f, 0.8f}, Color::Hex(0xB5651D), game::Layers::Prop,
                 true));
        turn(Box("Back", &root, local({0, 0.85f, -0.36f}), {2.6f, 0.6f, 0.12f}, Color::Hex(0xB5651D),
                 game::Layers::Prop, false));
        turn(Box("LegL", &root, local({-1.1f, 0.21f, 0}), {0.14f, 0.42f, 0.7f}, Color::Hex(0x4A4F5A),
                 game::Layers::Prop, false));
        turn(Box("LegR", &root, local({1.1f, 0.21f, 0}), {0.14f, 0.42f, 0.7f}, Color::Hex(0x4A4F5A),
                 game::Layers::Prop, false));
      } else if (p.kind == "lamp") {
        Box("Pole", &root, local({0, 2.5f, 0}), {0.22f, 5, 0.22f}, Color::Hex(0x4A4F5A), game::Layers::Prop, true);
        Box("Light", &root, local({0, 5.1f, 0}), {0.7f, 0.3f, 0.7f}, Color::Hex(0xFFF2B3), game::Layers::Prop, false,
            sky::ShaderKind::Unlit);
      } else if (p.kind == "planter") {
        Box("Box", &root, local({0, 0.4f, 0}), {3, 0.8f, 3}, Color::Hex(0x9C8B7A), game::Layers::Ground, true);
        Shape("Bush", &root, sky::PrimitiveType::Sphere, local({0, 1.3f, 0}), {2.4f, 1.4f, 2.4f},
              Color::Hex(0x4FAE5B));
      }
    }
  }

  void Zones() {
    auto& zones = w.CreateObject("Zones");
    scene.zones = &zones;
    for (const ZoneDef& z : layout.zones) {
      auto& go = w.CreateObject(z.name, &zones);
      sky::Vec2 c = (z.min + z.max) * 0.5f, s = glm::abs(z.max - z.min);
      go.transform().SetPosition({c.x, 0, c.y});
      go.transform().SetLocalScale({s.x, 1, s.y});
    }
  }

  void Sun() {
    auto& sun = w.CreateObject("Sun");
    // From the south-east, high: the tall towers north, east and west of the plaza
    // throw their shadows away from it, and the character's shadow falls towards the camera.
    sun.transform().SetRotation(sky::Euler(55, -25, 0));
    sun.AddComponent<sky::Light>();
    scene.sun = &sun;
    auto sky = sky::Material::Create(sky::ShaderKind::Sky);
    sky->SetColor("_TopColor", Color::Hex(0x3D8FE0));
    sky->SetColor("_HorizonColor", Color::Hex(0xCDE8F7));
    sky->SetColor("_BottomColor", Color::Hex(0x9DBBD0));
    sky->SetFloat("_Exposure", 1.0f);
    sky::RenderSettings::skybox() = sky;
  }

  void PlayerAndRig() {
    auto& restore = w.CreateObject("RestorePoint");
    restore.transform().SetPosition(layout.restorePosition);
    scene.restorePoint = &restore;

    CharacterParts cp = BuildPlayerCharacter(w, layout.spawnPosition, layout.spawnYaw);
    scene.player = cp.root;
    scene.partsParent = cp.parts;
    scene.pets = cp.pets;
    scene.playerController = cp.root->GetComponent<PlayerController>();
    scene.playerController->groundMask = CityGroundMask();
    BuildContactShadow(w, *cp.root, CityGroundMask());
    auto* pr = cp.root->GetComponent<PlayerRestore>();
    pr->teleportPoint = &restore.transform();
    pr->minY = layout.minY;

    // The camera starts behind the character, where the orbit puts it.
    auto& camObj = w.CreateObject("Main Camera");
    camObj.SetTag("MainCamera");
    auto& cam = camObj.AddComponent<sky::Camera>();
    cam.fieldOfView = 60;
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 2000;
    cam.backgroundColor = Color::Hex(0x9FD3F5);
    auto& rig = camObj.AddComponent<CameraController>();
    rig.target = &cp.cameraTarget->transform();
    rig.obstacleLayers = CityCameraObstacles();
    rig.initialDistance = 8;
    rig.maxDistance = 20;
    rig.minDistance = 2;
    rig.climbView = true;  // on a façade the next balcony comes into view
    sky::Vec3 targetPos = layout.spawnPosition + Vec3(0, 1.7f, 0);
    camObj.transform().SetPosition(targetPos + CameraController::OrbitOffset(0, 20, rig.initialDistance));
    camObj.transform().SetRotation(sky::Euler(20, 0, 0));
    scene.cameraObject = &camObj;
    scene.camera = &rig;

    auto& camPos = w.CreateObject("CameraPosition", cp.root);
    camPos.transform().SetPosition(camObj.transform().position());

    auto& gmObj = w.CreateObject("GameManager");
    scene.gameManager = &gmObj.AddComponent<GameManager>();
    scene.gameManager->playerController = scene.playerController;
    // A new game starts with a full set of jumps on show (a save file overrides it).
    scene.gameManager->JumpsLeft = scene.gameManager->MaxJumpCount;

    PhoneControls pc = BuildPhoneControls(w);
    scene.controlsCanvas = pc.canvas;
    auto& inObj = w.CreateObject("PlayerInputManager");
    auto& in = inObj.AddComponent<PlayerInputManager>();
    in.leftJoystick = pc.joystick;
    in.jumpButton = pc.jumpButton;
    in.zoomSlider = pc.zoomSlider;
    in.touchField = pc.touchField;
    in.cameraPosition = &camPos.transform();
    scene.input = &in;
  }
};

}  // namespace

// A bench's seat is walkable: props count as ground (the camera looks past them).
sky::LayerMask CityGroundMask() { return sky::MaskOf(game::Layers::Ground) | sky::MaskOf(game::Layers::Prop); }
sky::LayerMask CityCameraObstacles() { return sky::MaskOf(game::Layers::Ground) | sky::MaskOf(game::Layers::Obstacle); }

CityScene BuildCity(sky::World& world, const CityLayout& layout) {
  Builder b{world, layout, {}, {}};
  b.Sun();
  b.Ground();
  b.Buildings();
  b.Props();
  b.Zones();
  b.PlayerAndRig();
  b.scene.plazaCenter = layout.plazaCenter;
  b.scene.plazaSize = layout.plazaSize;
  b.scene.spawnPosition = layout.spawnPosition;
  b.scene.spawnYaw = layout.spawnYaw;
  return b.scene;
}

CityScene BuildCity(sky::World& world, const CityLayout& layout, const std::vector<CityExtension>& extensions) {
  CityScene scene = BuildCity(world, layout);
  CityBuild build(world, scene, layout.sections);
  for (const CityExtension& e : extensions)
    if (e.build) e.build(build);
  for (const CityExtension& e : extensions)
    if (e.link) e.link(build);
  return scene;
}

std::string CityLayoutPath(const std::string& file) { return std::string(SKYHOP_ASSETS_DIR) + "/city/" + file; }

void RegisterCityScenes(sky::World& world, const CityOptions& options) {
  Layers::RegisterNames();
  auto& dump = sky::StateDump::Of(world);
  for (const CityExtension& e : options.extensions)
    if (e.dump) e.dump(dump);
  auto add = [&world, options](const std::string& sceneName, const std::string& path) {
    world.RegisterScene(sceneName, [options, path, sceneName](sky::World& w) {
      std::string error;
      auto layout = LoadCityLayout(path, &error);
      if (!layout) {
        sky::Log::Error("City: the layout could not be read (" + error + "); building an empty city.");
        layout = CityLayout{};
      }
      BuildCity(w, *layout, options.extensions);
    });
  };
  add("City", options.layoutPath.empty() ? CityLayoutPath("city.json") : options.layoutPath);
  add("TestCity", options.testLayoutPath.empty() ? CityLayoutPath("test_city.json") : options.testLayoutPath);
}

}  // namespace game
