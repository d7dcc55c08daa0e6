// The city's thin props (trees, benches, lamp posts): solid to the character,
// walkable on top, and looked past by the orbit camera.
#include "game/city/city_scene.h"
#include "game/core/camera_controller.h"
#include "game/core/game_layers.h"
#include "game/core/player_controller.h"
#include "engine/physics/colliders.h"
#include "tests/support/game_test_context.h"

namespace game {
namespace {

class CityProps : public sky::testing::GameTestContext {
 protected:
  void SetUp() override {
    RegisterCityScenes(world());
    ASSERT_TRUE(world().LoadScene("TestCity"));
    StepFrames(2);
    player = PlayerController::Instance();
    ASSERT_TRUE(player);
  }
  void Teleport(sky::Vec3 p) {
    auto* cc = player->GetComponent<sky::CharacterController>();
    cc->SetEnabled(false);
    player->transform().SetPosition(p);
    cc->SetEnabled(true);
  }
  PlayerController* player = nullptr;
};

TEST_F(CityProps, ThinPropsAreOnThePropLayerWhichTheCameraLooksPast) {
  sky::GameObject* props = world().Find("Props");
  ASSERT_TRUE(props);
  int solid = 0;
  for (auto* c : props->GetComponentsInChildren<sky::BoxCollider>()) {
    SCOPED_TRACE(c->gameObject().name());
    EXPECT_EQ(c->gameObject().layer(), game::Layers::Prop);
    ++solid;
  }
  EXPECT_EQ(solid, 2) << "the tree's trunk and the bench's seat";
  EXPECT_EQ(CityCameraObstacles() & sky::MaskOf(game::Layers::Prop), 0u);
  EXPECT_NE(CityGroundMask() & sky::MaskOf(game::Layers::Prop), 0u);
}

TEST_F(CityProps, ATreeBetweenTheCharacterAndTheCameraDoesNotPullItIn) {
  // The test city's tree stands at (-6, 6); the character two units before it,
  // the camera straight behind on the tree's side.
  Teleport({-6, 0.05f, 4});
  CameraController& cam = *CameraController::Instance();
  cam.SetRotation(0, 0);
  StepSeconds(1.5);
  const sky::Vec3 target = cam.target->position();
  const float seen = glm::distance(cam.transform().position(), target);
  EXPECT_NEAR(seen, cam.currentDistance, 0.05f) << "the trunk is in the way but does not count";
  EXPECT_GT(seen, 3.0f);
  EXPECT_FALSE(cam.characterHidden());
}

TEST_F(CityProps, TheCharacterStandsOnABenchAndBumpsIntoATrunk) {
  Teleport({6, 1.2f, 6});  // above the bench's seat
  StepSeconds(1);
  EXPECT_TRUE(player->isGrounded);
  EXPECT_NEAR(player->transform().position().y, 0.58f, 0.05f) << "on the seat";
  Teleport({-6, 0.05f, 3});
  player->GetComponent<sky::CharacterController>()->Move({0, 0, 5});  // walks into the trunk
  EXPECT_LT(player->transform().position().z, 6 - 0.25f - 0.45f);
}

}  // namespace
}  // namespace game
