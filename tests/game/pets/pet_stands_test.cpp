// The pets' stands as the orbit camera meets them.
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/core/game_layers.h"
#include "game/pets/pet_lists.h"
#include "game/pets/pet_spawn_shop.h"
#include "game/pets/pet_stands.h"
#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

// Checks the stands with rays and with shop flags. The first test casts rays on the camera's
// blocking layer at several heights to find which parts of an egg stand stop it. The second links
// the shops and signs to one StandSigns component, flips a shop's isShopActive and steps a frame
// to see the signs hide or return.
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
  // Each ray runs along x = 0 from z = 6 to z = -6, so only the height decides what it meets. The
  // counter has a collider, but not one this mask finds.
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

TEST_F(PetStands, TheSignsGiveWayWhileAShopScreenIsOpen) {
  // Three egg stands in a row and the pet shop; each stand's shop on its zone.
  std::vector<PetSpawnShop*> eggs;
  auto& signs = world().CreateObject("StandSigns").AddComponent<StandSigns>();
  for (int i = 0; i < 3; ++i) {
    sky::GameObject& zone = BuildEggStand(world(), "EggShop" + std::to_string(i), {{0, 0, 6.0f * static_cast<float>(i)}, 90},
                                          5, sky::Color::Hex(0x4CD964));
    eggs.push_back(&zone.AddComponent<PetSpawnShop>());
    signs.eggShops.emplace_back(eggs.back());
    // Stops the test on a missing sign, since shown() dereferences each entry.
    ASSERT_NE(StandSign(zone), nullptr);
    signs.signs.emplace_back(StandSign(zone));
  }
  sky::GameObject& shopZone = BuildPetShopStand(world(), {{20, 0, 0}, -90});
  auto& petShop = shopZone.AddComponent<PetShopManager>();
  signs.petShop = &petShop;
  signs.signs.emplace_back(StandSign(shopZone));
  auto shown = [&] {
    int n = 0;
    for (const auto& sign : signs.signs) n += sign->activeInHierarchy() ? 1 : 0;
    return n;
  };
  StepFrames(1);
  EXPECT_EQ(shown(), 4);
  struct Case {
    const char* what;
    bool* open;
  };
  // One open shop must hide all four signs, its neighbours' included, whichever list position or
  // kind of shop it is.
  const Case cases[] = {{"the first egg shop", &eggs[0]->isShopActive},
                        {"the last egg shop", &eggs[2]->isShopActive},
                        {"the pet shop", &petShop.isShopActive}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *c.open = true;
    // The flag is set directly, so the signs need a frame to react to it.
    StepFrames(1);
    EXPECT_EQ(shown(), 0);
    *c.open = false;
    StepFrames(1);
    EXPECT_EQ(shown(), 4);
  }
}

}  // namespace
}  // namespace game::testing
