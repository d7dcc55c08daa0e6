// The height the HUD shows for the character standing on the city's surfaces,
// with the real mover resting on them.
#include "game/core/game_layers.h"
#include "game/ui/player_ui_manager.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

class HeightDisplay : public CityWorldTest {};

TEST_F(HeightDisplay, StandingOnThePlazaAndOnABalconyShowsTheirHeight) {
  struct Case {
    const char* where;
    sky::Vec3 at;  // dropped a little above the surface
    const char* label;
  };
  // A balcony slab whose top is at 3 world units, on the open ground.
  auto& balcony = world().CreateObject("Balcony");
  balcony.SetLayer(game::Layers::Ground);
  balcony.transform().SetPosition({-30, 2.9f, -30});
  balcony.AddComponent<sky::BoxCollider>().size = {4, 0.2f, 4};
  const Case cases[] = {{"plaza", {3, 0.5f, 3}, "Height 0 m"}, {"balcony at 3", {-30, 3.5f, -30}, "Height 3 m"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    MoveTo(*scene.player, c.at + sky::Vec3(0, 1, 0));
    StepSeconds(1.5);
    ASSERT_TRUE(scene.player->GetComponent<PlayerController>()->isGrounded);
    EXPECT_EQ(PlayerUIManager::Instance()->CurrentHeightText->text(), c.label) << scene.player->transform().position().y;
  }
}

}  // namespace
}  // namespace game::testing
