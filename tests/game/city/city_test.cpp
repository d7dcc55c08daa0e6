// The city layout format, the shipped city and the scene the builder makes.
#include <algorithm>
#include <set>

#include "game/city/city_scene.h"
#include "game/city/climb_curve.h"
#include "game/city/contact_shadow.h"
#include "game/core/character_animator.h"
#include "tests/support/game_test_context.h"
#include "game/core/game_layers.h"

namespace game {
namespace {

TEST(CityLayoutFormat, RejectsBrokenLayoutsWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"{", "parse"},
      {"[]", "JSON object"},
      {R"({"buildings":[{"position":[0,0]}]})", "name"},
      {R"({"buildings":[{"name":"A","position":[0,0],"height":-3}]})", "positive"},
      {R"({"buildings":[{"name":"A","position":[0]}]})", "[x, z]"},
      {R"({"buildings":[{"name":"A","position":[0,0],"ledgeEvery":0.5}]})", "ledgeEvery"},
      {R"({"buildings":[{"name":"A","position":[0,0],"ledgeFace":"up"}]})", "ledgeFace"},
      {R"({"spawn":{"position":"here"}})", "[x, y, z]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseCityLayout(c.text, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(LoadCityLayout(CityLayoutPath("no_such_city.json"), &error));
  EXPECT_NE(error.find("no_such_city.json"), std::string::npos);
}

// The towers are graded: each one's balconies lie further apart than the one
// before (a rise from the street, balcony to balcony, to the roof is never
// more than its spacing), only the first within the starting jumps (3 jumps of
// 10 units), and a balcony never sits straight above the one below.
TEST(ShippedCity, TowersAskForMoreJumpHeightOneAfterAnother) {
  std::string error;
  auto city = LoadCityLayout(CityLayoutPath("city.json"), &error);
  ASSERT_TRUE(city) << error;
  std::vector<TowerClimb> towers = TowerClimbsOf(*city);
  ASSERT_EQ(towers.size(), 12u);
  float lastGap = 0;
  for (const BuildingDef& b : city->buildings) {
    if (!b.skyscraper) continue;
    SCOPED_TRACE(b.name);
    sky::Vec2 last = b.position;
    float floor = 0;
    for (const LedgeDef& l : LedgesOf(b, city->plazaCenter)) {
      sky::Vec2 at{l.center.x, l.center.z};
      if (floor > 0) {
        EXPECT_GE(glm::length(at - last), std::min(l.size.x, l.size.z));
      }
      floor = l.center.y;
      last = at;
    }
  }
  for (std::size_t i = 0; i < towers.size(); ++i) {
    SCOPED_TRACE(towers[i].name);
    ASSERT_GE(towers[i].ledgeHeights.size(), 2u);
    EXPECT_GT(towers[i].MaxRise(), lastGap);
    EXPECT_LE(towers[i].rises.back(), 10.0f);  // the roof is a short last step
    if (i == 0) {
      EXPECT_LE(towers[i].MaxRise(), PlayerReach(10, 3));
    } else {
      EXPECT_GT(towers[i].rises.front(), PlayerReach(10, 3));
    }
    lastGap = towers[i].MaxRise();
  }
  // Every tower its own windows.
  std::set<std::uint32_t> glass;
  for (const BuildingDef& b : city->buildings)
    if (b.skyscraper) glass.insert(b.windowColor.PackedRGBA());
  EXPECT_EQ(glass.size(), towers.size());
  EXPECT_LE(towers.front().height, 25.0f);
  EXPECT_GE(towers.back().height, 400.0f);
}

// Each tower its own colours: the windows, the slab, and the trim under it and on the wall behind.
class CityBuilder : public sky::testing::GameTestContext {};

TEST_F(CityBuilder, TowersWearTheirOwnWindowsAndTrim) {
  auto& ctx = *this;
  auto layout = ParseCityLayout(R"({"buildings":[{"name":"T","position":[0,-30],"size":[16,16],"height":30,
      "ledgeEvery":10,"ledgeFace":"north","color":"#808080","ledgeColor":"#ffffff","trimColor":"#ff0000",
      "windowColor":"#204060","litWindowColor":"#ffd0a0"},
      {"name":"U","position":[40,-30],"size":[16,16],"height":30,"color":"#808080"}]})");
  ASSERT_TRUE(layout);
  BuildCity(ctx.world(), *layout);
  auto colour = [&](const char* path) {
    auto* go = ctx.world().Find(path);
    EXPECT_NE(go, nullptr) << path;
    auto* r = go ? go->GetComponent<sky::MeshRenderer>() : nullptr;
    return r ? r->sharedMaterial->GetColor("_Color") : sky::Color();
  };
  EXPECT_EQ(colour("T/Ledge01").PackedRGBA(), sky::Color::Hex(0xFFFFFF).PackedRGBA());
  EXPECT_EQ(colour("T/Rim01").PackedRGBA(), sky::Color::Hex(0xFF0000).PackedRGBA());
  EXPECT_EQ(colour("T/Band01").PackedRGBA(), sky::Color::Hex(0xFF0000).PackedRGBA());
  // The same wall colour with other windows is another material.
  auto* t = ctx.world().Find("T/Body")->GetComponent<sky::MeshRenderer>()->sharedMaterial.get();
  auto* u = ctx.world().Find("U/Body")->GetComponent<sky::MeshRenderer>()->sharedMaterial.get();
  EXPECT_EQ(t->GetColor("_WindowColor").PackedRGBA(), sky::Color::Hex(0x204060).PackedRGBA());
  EXPECT_EQ(t->GetColor("_LitWindowColor").PackedRGBA(), sky::Color::Hex(0xFFD0A0).PackedRGBA());
  EXPECT_NE(t, u);
  EXPECT_EQ(u->GetColor("_WindowColor").PackedRGBA(), BuildingDef{}.windowColor.PackedRGBA());
  // The band lies on the north wall (z = -22), just proud of it, above the slab.
  auto* band = ctx.world().Find("T/Band01");
  ASSERT_NE(band, nullptr);
  const sky::Vec3 p = band->transform().position(), s = band->transform().localScale();
  EXPECT_NEAR(p.z, -22 + s.z * 0.5f, 1e-3f);
  EXPECT_LT(s.z, 0.2f);
  EXPECT_GT(p.y, 10);
  EXPECT_EQ(band->GetComponent<sky::BoxCollider>(), nullptr);  // drawn only
}

class TestCity : public sky::testing::GameTestContext {
 protected:
  void SetUp() override {
    RegisterCityScenes(world());
    ASSERT_TRUE(world().LoadScene("TestCity"));
    StepFrames(2);
  }
};

TEST_F(TestCity, SkyscrapersCarryWaypointsUpTheirLedges) {
  auto towers = world().FindGameObjectsWithTag("Skyscraper");
  ASSERT_EQ(towers.size(), 2u);
  for (auto* t : towers) {
    SCOPED_TRACE(t->name());
    std::vector<float> ys;
    for (sky::Transform* c : t->transform().children())
      if (c->gameObject().CompareTag("Waypoint")) ys.push_back(c->position().y);
    ASSERT_GE(ys.size(), 3u);
    EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()));
    EXPECT_EQ(t->FindChild("Body")->layer(), game::Layers::Obstacle);
    EXPECT_EQ(t->FindChild("Ledge01")->layer(), game::Layers::Ground);
    EXPECT_EQ(t->FindChild("Roof")->layer(), game::Layers::Ground);
  }
  // Bonus planes, grouped: the ground group and the ledges' planes.
  auto* ground = world().Find("BonusPlanes/Ground");
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->transform().childCount(), 2);
  auto* ledges = world().Find("BonusPlanes/Ledges");
  ASSERT_NE(ledges, nullptr);
  EXPECT_GE(ledges->transform().childCount(), 3);
  for (sky::Transform* p : ledges->transform().children()) {
    auto* c = p->gameObject().GetComponent<sky::BoxCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isTrigger);
  }
}

TEST_F(TestCity, TheCharacterIsWiredForOutfitsPetsAndTheCamera) {
  auto* player = world().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(PlayerController::Instance()->gameObject().name(), "Player");
  ASSERT_NE(player->FindChild("Pets"), nullptr);
  EXPECT_EQ(player->FindChild("Pets")->transform().childCount(), 0);
  auto* parts = player->FindChild("Characters/Parts");
  ASSERT_NE(parts, nullptr);
  std::set<std::string> categories;
  for (sky::Transform* c : parts->transform().children()) categories.insert(c->gameObject().name());
  for (const char* c : {"Top", "Bottom", "Shoes", "Head", "Face", "Eyewear", "Hair", "Bag", "Glove", "Headgear"})
    EXPECT_TRUE(categories.count(c)) << c;
  EXPECT_TRUE(player->FindChild("Characters/Parts/Top/Top01")->activeSelf());
  EXPECT_FALSE(player->FindChild("Characters/Parts/Top/Top02")->activeSelf());

  auto* rig = CameraController::Instance();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->target.get(), &player->FindChild("CameraTarget")->transform());
  EXPECT_NEAR(rig->target->position().y - player->transform().position().y, 1.7f, 0.01f);
  EXPECT_EQ(GameManager::Instance()->playerController.get(), PlayerController::Instance());
  EXPECT_NE(PlayerInputManager::Instance(), nullptr);
  EXPECT_EQ(player->GetComponent<PlayerRestore>()->minY, -50);
  EXPECT_EQ(player->GetComponent<PlayerRestore>()->teleportPoint->gameObject().name(), "RestorePoint");
  // The character stands on the plaza.
  StepSeconds(0.5);
  EXPECT_TRUE(PlayerController::Instance()->isGrounded);
  EXPECT_NEAR(player->transform().position().y, 0, 0.15f);
}

TEST_F(TestCity, ABrokenLayoutFileStillGivesAPlayableScene) {
  ResetWorld();
  CityOptions o;
  o.testLayoutPath = CityLayoutPath("no_such_city.json");
  RegisterCityScenes(world(), o);
  ASSERT_TRUE(world().LoadScene("TestCity"));
  StepFrames(2);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "City: the layout could not be read"));
  EXPECT_NE(PlayerController::Instance(), nullptr);
  EXPECT_NE(world().Find("Ground"), nullptr);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// A player who climbs Tower01 the way a person would: walk out in front of
// the next balcony, jump up to three times until above it, then step onto it.
class Climb : public sky::testing::GameTestContext, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    RegisterCityScenes(world());
    ASSERT_TRUE(world().LoadScene(GetParam()));
    StepFrames(5);
    player = PlayerController::Instance();
    ASSERT_NE(player, nullptr);
  }
  // Input for walking along `dir` (world, horizontal) relative to the camera.
  sky::Vec2 InputToward(sky::Vec3 dir) {
    sky::Transform& cam = sky::Camera::main()->transform();
    sky::Vec3 f = cam.forward(), r = cam.right();
    f.y = r.y = dir.y = 0;
    if (glm::length(dir) < 1e-4f) return sky::Vec2(0);
    dir = glm::normalize(dir);
    return {glm::dot(dir, glm::normalize(r)), glm::dot(dir, glm::normalize(f))};
  }
  // Steps one frame, moving the character a second time as the input manager does.
  void Frame(sky::Vec2 input) {
    StepFrames(1);
    player->Move(input);
  }
  bool ClimbTo(sky::Vec3 top, sky::Vec3 outward) {
    sky::Vec3 approach = top + outward * 3.0f;
    for (int i = 0; i < 60 * 20; ++i) {
      sky::Vec3 p = player->transform().position();
      bool above = p.y > top.y + 0.3f;
      sky::Vec3 goal = above ? top : approach;
      sky::Vec3 d = goal - p;
      d.y = 0;
      float dist = glm::length(d);
      if (player->isGrounded && std::fabs(p.y - top.y) < 0.3f && glm::length(sky::Vec2(p.x - top.x, p.z - top.z)) < 2.5f)
        return true;
      if (!above && (dist < 1.5f || player->jumpCount > 0) && player->velocity.y <= 0.5f) player->Jump();
      Frame(dist > 0.3f ? InputToward(d) : sky::Vec2(0));
    }
    return false;
  }
  PlayerController* player = nullptr;
};

TEST_P(Climb, ThreeJumpRunsReachTheBalconiesAndTheRoofOfTheFirstTower) {
  auto* tower = world().Find("Tower01");
  ASSERT_NE(tower, nullptr);
  sky::Vec3 centre = tower->transform().position();
  int ledges = 0;
  for (sky::Transform* c : tower->transform().children()) {
    if (c->gameObject().name().rfind("Ledge", 0) != 0) continue;
    sky::Bounds b;
    ASSERT_TRUE(sky::Physics::GetColliderBounds(c->gameObject(), b));
    sky::Vec3 top = b.center + sky::Vec3(0, b.extents.y, 0);
    sky::Vec3 out = top - centre;
    out.y = 0;
    out = std::fabs(out.x) > std::fabs(out.z) ? sky::Vec3(out.x > 0 ? 1 : -1, 0, 0) : sky::Vec3(0, 0, out.z > 0 ? 1 : -1);
    SCOPED_TRACE(c->gameObject().name());
    ASSERT_TRUE(ClimbTo(top, out));
    ++ledges;
  }
  EXPECT_EQ(ledges, 2);
  sky::Bounds roof;
  ASSERT_TRUE(sky::Physics::GetColliderBounds(*tower->FindChild("Roof"), roof));
  sky::Vec3 roofTop = roof.center + sky::Vec3(0, roof.extents.y, 0);
  // From the top balcony: up and over the parapet onto the roof.
  sky::Vec3 p = player->transform().position();
  sky::Vec3 toRoof = roofTop - p;
  toRoof.y = 0;
  bool onRoof = false;
  for (int i = 0; i < 60 * 10 && !onRoof; ++i) {
    sky::Vec3 q = player->transform().position();
    if (player->velocity.y <= 0.5f && q.y < roofTop.y + 0.5f) player->Jump();
    Frame(q.y > roofTop.y + 0.3f ? InputToward(toRoof) : sky::Vec2(0));
    onRoof = player->isGrounded && std::fabs(player->transform().position().y - roofTop.y) < 0.3f;
  }
  EXPECT_TRUE(onRoof);
  EXPECT_GT(GameManager::Instance()->CurrentHeight(), 2500);
  // A new player's first roof within a minute of the start.
  EXPECT_LT(world().time().time, 60.0);
}

// Puts the character at `at` the way a teleport does.
void Teleport(PlayerController& player, sky::Vec3 at) {
  auto* mover = player.GetComponent<sky::CharacterController>();
  mover->SetEnabled(false);
  player.transform().SetPosition(at);
  mover->SetEnabled(true);
}

class ShippedClimb : public Climb {};

// The third tower's first balcony is beyond the starting jump (10 m, three
// jumps) and within reach of the jump height its curve gives.
TEST_P(ShippedClimb, TheThirdTowerWaitsForTheJumpHeightOfItsCurve) {
  std::string error;
  auto layout = LoadCityLayout(CityLayoutPath("city.json"), &error);
  ASSERT_TRUE(layout) << error;
  const TowerClimb third = TowerClimbsOf(*layout)[2];
  auto* tower = world().Find(third.name);
  ASSERT_NE(tower, nullptr);
  sky::Bounds b;
  ASSERT_TRUE(sky::Physics::GetColliderBounds(*tower->FindChild("Ledge01"), b));
  const sky::Vec3 top = b.center + sky::Vec3(0, b.extents.y, 0), centre = tower->transform().position();
  sky::Vec3 out = top - centre;
  out.y = 0;
  out = std::fabs(out.x) > std::fabs(out.z) ? sky::Vec3(out.x > 0 ? 1 : -1, 0, 0) : sky::Vec3(0, 0, out.z > 0 ? 1 : -1);
  const sky::Vec3 start = sky::Vec3(top.x, 0.1f, top.z) + out * 8.0f;
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_FLOAT_EQ(gm->MaxJumpHeight, 1000);
  ASSERT_EQ(gm->MaxJumpCount, 3);
  Teleport(*player, start);
  StepFrames(2);
  EXPECT_FALSE(ClimbTo(top, out));
  EXPECT_LT(player->transform().position().y, top.y - 0.5f);

  gm->MaxJumpHeight = JumpHeightToClear(third.rises.front(), 3) * 100;
  Teleport(*player, start);
  StepSeconds(1);
  EXPECT_TRUE(ClimbTo(top, out));
}

INSTANTIATE_TEST_SUITE_P(Cities, ShippedClimb, ::testing::Values("City"));

// While airborne a round shadow lies on the ground straight under the character.
TEST_P(Climb, AContactShadowFollowsTheJumpOnTheGroundBelow) {
  auto* go = world().Find("PlayerContactShadow");
  ASSERT_NE(go, nullptr);
  auto* shadow = go->GetComponent<ContactShadow>();
  auto* disc = go->GetComponent<sky::MeshRenderer>();
  ASSERT_TRUE(shadow && disc);
  StepSeconds(0.5);
  EXPECT_FALSE(shadow->shown());
  EXPECT_FALSE(disc->enabled());
  player->Jump();
  StepSeconds(0.4);
  ASSERT_FALSE(player->isGrounded);
  EXPECT_TRUE(shadow->shown());
  EXPECT_TRUE(disc->enabled());
  const sky::Vec3 p = player->transform().position(), s = go->transform().position();
  EXPECT_NEAR(s.x, p.x, 1e-3f);
  EXPECT_NEAR(s.z, p.z, 1e-3f);
  EXPECT_NEAR(s.y, 0.04f, 0.06f);
  EXPECT_GT(shadow->heightAbove(), 1.0f);
  EXPECT_LT(go->transform().localScale().x, shadow->size);  // smaller the higher the jump
  ASSERT_TRUE(StepUntil([&] { return player->isGrounded; }, 600));
  StepFrames(2);
  EXPECT_FALSE(shadow->shown());
  EXPECT_FALSE(disc->enabled());
}

INSTANTIATE_TEST_SUITE_P(Cities, Climb, ::testing::Values("TestCity", "City"));

}  // namespace
}  // namespace game
