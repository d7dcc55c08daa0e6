// The pets' stands as the orbit camera meets them.
#include "engine/physics/physics.h"
#include "game/core/game_layers.h"
#include "game/pets/pet_stands.h"
#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

class PetStands : public sky::testing::GameTestContext {};

TEST_F(PetStands, AboveTheCounterTheAwningPostsAndSignStopTheOrbitCamera) {
  // A stand at the origin facing +z; its zone lies in front of it.
  BuildEggStand(world(), "EggShop5", {{0, 0, 0}, 0}, 5, sky::Color::Hex(0x4CD964));
  StepFrames(1);
  struct Case {
    const char* what;
    float y;
    bool stops;
  };
  const Case cases[] = {{"the awning", 2.75f, true}, {"the sign", 3.9f, true}, {"the posts", 1.9f, true},
                        {"the counter (its own collider)", 0.5f, false}, {"well above the sign", 5.5f, false}};
  const sky::LayerMask camera = sky::MaskOf(Layers::CameraBlock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sky::RaycastHit hit;
    const bool stopped =
        sky::Physics::Raycast({0, c.y, 6}, {0, 0, -1}, hit, 12, camera, sky::QueryTriggers::Collide);
    EXPECT_EQ(stopped, c.stops);
    if (stopped) {
      EXPECT_NEAR(hit.point.z, 1.0f, 0.05f) << "the block's front face";
    }
  }
}

}  // namespace
}  // namespace game::testing
