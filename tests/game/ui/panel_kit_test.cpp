// Cards laid out for a landscape screen keep inside a phone held upright.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/ui/panel_kit.h"
#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

class CardFit : public sky::testing::GameTestContext {};

TEST_F(CardFit, ACardShrinksToLeaveItsMarginsOnANarrowScreenAndKeepsItsSizeWhereItFits) {
  struct Case {
    int width, height;
    float scale;  // the card's expected scale
  };
  // 1120 units wide with 40 free on each side: a 720×1280 screen is 1080
  // units wide, so the card takes 1000 of them; a 1280×720 one has room.
  const Case cases[] = {{1280, 720, 1}, {1920, 1080, 1}, {720, 1280, 1000.0f / 1120}, {1080, 1920, 1000.0f / 1120}};
  kit::ModalCard m = kit::BuildModalCard(world(), "TestCanvas", "MY PETS", {1120, 860}, ui_layers::kShop);
  kit::FitCardToCanvas(m, {40, 40});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    sky::UiSystem::Of(world()).SetScreenSize(c.width, c.height);
    StepFrames(1);
    EXPECT_NEAR(m.card->transform().localScale().x, c.scale, 1e-4f);
    EXPECT_NEAR(m.root->FindChild("CardShadow")->transform().localScale().x, c.scale, 1e-4f);
    const sky::Rect r = m.card->GetComponent<sky::RectTransform>()->ScreenRect();
    const float margin = 40 * m.root->GetComponent<sky::Canvas>()->ScaleFactorFor(
                                  {static_cast<float>(c.width), static_cast<float>(c.height)});
    EXPECT_GE(r.x, margin - 0.5f);
    EXPECT_LE(r.xMax(), c.width - margin + 0.5f);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.yMax(), c.height);
    const sky::Rect close = m.closeButton->GetComponent<sky::RectTransform>()->ScreenRect();
    EXPECT_LE(close.xMax(), r.xMax() + 0.5f);  // the close button stays on the card, off the edge
  }
}

}  // namespace
}  // namespace game::testing
