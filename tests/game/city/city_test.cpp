// The city layout format, the shipped city and the scene the builder makes.
#include <algorithm>
#include <set>

#include "game/city/city_scene.h"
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

// Every climb, from the street to the roof, is a chain of rises that one
// airborne run with the starting jumps (3 jumps of 10 units) can bridge.
TEST(ShippedCity, SkyscrapersAreClimbableWithTheStartingJumps) {
  std::string error;
  auto city = LoadCityLayout(CityLayoutPath("city.json"), &error);
  ASSERT_TRUE(city) << error;
  std::vector<float> heights;
  for (const BuildingDef& b : city->buildings) {
    if (!b.skyscraper) continue;
    SCOPED_TRACE(b.name);
    heights.push_back(b.height);
    float floor = 0;
    sky::Vec2 last = b.position;
    for (const LedgeDef& l : LedgesOf(b, city->plazaCenter)) {
      EXPECT_LE(l.center.y - floor, 15.0f);
      EXPECT_GT(l.center.y, floor);
      // The next balcony never sits straight above the last one.
      sky::Vec2 at{l.center.x, l.center.z};
      if (floor > 0) EXPECT_GE(glm::length(at - last), std::min(l.size.x, l.size.z));
      floor = l.center.y;
      last = at;
    }
    EXPECT_LE(b.height + 0.3f - floor, 15.0f);
  }
  ASSERT_GE(heights.size(), 12u);
  EXPECT_LE(*std::min_element(heights.begin(), heights.end()), 25.0f);
  EXPECT_GE(*std::max_element(heights.begin(), heights.end()), 400.0f);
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
}

INSTANTIATE_TEST_SUITE_P(Cities, Climb, ::testing::Values("TestCity", "City"));

}  // namespace
}  // namespace game
