/*
 * Checks that layer names and numbers map to each other both ways, and that a mask made from names
 * equals one made from the constants.
 */
#include <gtest/gtest.h>

#include "engine/physics/layers.h"
#include "game/core/game_layers.h"

namespace game {
namespace {

TEST(GameLayers, TheGameNamesItsLayersWithTheNumbersItAlwaysUsed) {
  Layers::RegisterNames();
  Layers::RegisterNames();  // again: harmless
  struct Case {
    const char* name;
    int layer;
  };
  // Written as plain numbers and not as the constants, so renumbering a layer fails here.
  const Case cases[] = {{"Ground", 8}, {"Player", 9}, {"Bot", 10}, {"Obstacle", 11}, {"Trigger", 12}, {"Prop", 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sky::Layers::NameToLayer(c.name), c.layer);
    EXPECT_EQ(sky::Layers::LayerToName(c.layer), c.name);
  }
  EXPECT_EQ(sky::GetMask({"Ground", "Obstacle"}), sky::MaskOf(Layers::Ground) | sky::MaskOf(Layers::Obstacle));
}

}  // namespace
}  // namespace game
