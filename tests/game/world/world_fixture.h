#pragma once
// Small worlds for the climb loop's tests: a plane with a spawner, a player
// mover, a bot, and the city of the tests with the climb loop built into it.
#include <algorithm>
#include <string>

#include "engine/core/random.h"
#include "engine/core/state_dump.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/render/components.h"
#include "engine/render/mesh.h"
#include "engine/ui/components.h"
#include "game/city/city_scene.h"
#include "game/ui/hud_builder.h"
#include "game/core/game_manager.h"
#include "game/core/player_input_manager.h"
#include "game/world/bonus_visuals.h"
#include "game/world/climb_loop.h"
#include "game/world/height_bonus.h"
#include "game/world/jump_bonus.h"
#include "game/world/win_controller.h"
#include "game/world/world_links.h"
#include "tests/support/game_test_context.h"

namespace game::testing {

// A bot's body as the roof and the bonuses see it.
class FakeBot : public BotControllerBase {
 public:
  float maxJumpHeight = 1;
  int maxJumpCount = 1, wins = 0;
  void IncreaseMaxJumpHeight(float a) override { maxJumpHeight += a; }
  void SetMaxJumpCount(int c) override { maxJumpCount = c; }
  void SetMaxJumpHeight(float h) override { maxJumpHeight = h; }
  void IncreaseWins(int w) override { wins += w; }
};

class WorldTest : public sky::testing::GameTestContext {
 protected:
  sky::GameObject& Plane(const std::string& name, sky::Vec3 at, sky::Vec2 size) {
    auto& p = world().CreateObject(name);
    p.transform().SetPosition(at);
    auto& c = p.AddComponent<sky::BoxCollider>();
    c.isTrigger = true;
    c.size = {size.x, 0.1f, size.y};
    return p;
  }
  // A bonus template like the city's: trigger, controller, a renderer below.
  template <class Controller>
  sky::GameObject& BonusTemplate(const std::string& name) {
    auto& t = world().CreateTemplate(name);
    t.AddComponent<sky::SphereCollider>().isTrigger = true;
    t.AddComponent<Controller>();
    auto& gem = world().CreateObject("Gem", &t);
    auto& r = gem.AddComponent<sky::MeshRenderer>();
    r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Box);
    r.sharedMaterial = sky::Material::Create();
    return t;
  }
  HeightBonusSpawnManager& HeightSpawner(sky::GameObject& tmpl, std::vector<sky::GameObject*> planes) {
    auto& s = world().CreateObject("HeightBonusSpawnManager").AddComponent<HeightBonusSpawnManager>();
    s.heightBonusTemplate = &tmpl;
    for (auto* p : planes) s.spawnPlanes.emplace_back(p);
    return s;
  }
  GameManager& Game() {
    auto& g = world().CreateObject("GameManager").AddComponent<GameManager>();
    return g;
  }
  sky::GameObject& Mover(const std::string& tag, sky::Vec3 at) {
    auto& m = world().CreateObject(tag);
    m.SetTag(tag);
    m.transform().SetPosition(at);
    m.AddComponent<sky::CharacterController>();
    return m;
  }
  // Puts a mover at `p` and moves it a hair, so the triggers there see it.
  void MoveTo(sky::GameObject& mover, sky::Vec3 p) {
    auto* cc = mover.GetComponent<sky::CharacterController>();
    cc->SetEnabled(false);
    mover.transform().SetPosition(p - sky::Vec3(0, 1, 0));
    cc->SetEnabled(true);
    cc->Move({0, 0.001f, 0});
  }
  int Count(const char* tag) {
    int n = 0;
    for (auto* go : world().FindGameObjectsWithTag(tag))
      if (!go->destroyRequested()) ++n;
    return n;
  }
};

// The city of the tests with the climb loop in it, after its first frame.
class CityWorldTest : public WorldTest {
 protected:
  ClimbLoop loop;
  CityScene scene;
  void SetUp() override {
    CityOptions o;
    AddHud(o);
    AddClimbLoop(o);
    o.extensions.push_back({.name = "test", .build = [this](CityBuild& b) { scene = b.scene; }});
    RegisterCityScenes(world(), o);
    world().LoadScene("TestCity");
    StepFrames(1);
  }
  std::vector<WinController*> Zones() { return world().FindObjectsOfType<WinController>(); }
  // The zone worth the fewest wins (the lowest roof's).
  WinController& Lowest() {
    WinController* best = nullptr;
    for (auto* z : Zones())
      if (!best || z->winValue < best->winValue) best = z;
    return *best;
  }
  sky::GameObject* Overlay() { return world().Find("ClimbCanvas/ConfirmationOverlay"); }
  sky::GameObject* OverlayAny() {
    for (auto& o : world().objects())
      if (o->name() == "ConfirmationOverlay") return o.get();
    return nullptr;
  }
  sky::Button* Answer(const char* name) {
    for (auto* b : world().FindObjectsOfType<sky::Button>(true))
      if (b->gameObject().name() == name) return b;
    return nullptr;
  }
  GameManager& gm() { return *GameManager::Instance(); }
  sky::Vec3 ZoneCentre(WinController& z) { return z.transform().position() + sky::Vec3(0, 1.5f, 0); }
};

}  // namespace game::testing
