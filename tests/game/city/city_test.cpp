// The city layout format, the shipped city and the scene the builder makes.
#include <algorithm>
#include <set>

#include "game/city/city_scene.h"
#include "game/core/character_animator.h"
#include "tests/support/game_test_context.h"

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
  for (const BuildingSpec& b : city->buildings) {
    if (!b.skyscraper) continue;
    SCOPED_TRACE(b.name);
    heights.push_back(b.height);
    float floor = 0;
    sky::Vec2 last = b.position;
    for (const LedgeSpec& l : LedgesOf(b, city->plazaCenter)) {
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
    EXPECT_EQ(t->FindChild("Body")->layer(), sky::Layers::Obstacle);
    EXPECT_EQ(t->FindChild("Ledge01")->layer(), sky::Layers::Ground);
    EXPECT_EQ(t->FindChild("Roof")->layer(), sky::Layers::Ground);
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
