// The instruction panel as the game builds it: the game's own instructions
// stay inside it while they pulse, and it keeps clear of the HUD on every
// screen shape.
#include <fstream>
#include <sstream>

#include "engine/core/json.h"
#include "engine/ui/ui_system.h"
#include "game/city/city_scene.h"
#include "game/core/player_animator.h"
#include "game/core/player_audio.h"
#include "game/core/player_controller.h"
#include "game/tutorial/tutorial_text_pulse.h"
#include "game/tutorial/tutorial_visuals.h"
#include "game/ui/hud_builder.h"
#include "game/ui/hud_button_bar.h"
#include "game/ui/panel_kit.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace game::testing {
namespace {

using sky::Rect;
using sky::Vec2;

// Every instruction text of the game's city, desktop and phone.
std::vector<std::string> CityInstructions() {
  // Reads the shipped layout rather than the tests' city, so a new or longer instruction is
  // measured without any change here.
  std::ifstream in(CityLayoutPath("city.json"));
  std::stringstream text;
  text << in.rdbuf();
  sky::Result<sky::Json> parsed = sky::ParseJson(text.str());
  std::vector<std::string> out;
  // A file that can't be parsed gives an empty list. The caller turns that into a failure by
  // asking for at least four texts.
  if (!parsed) return out;
  for (const sky::Json& p : parsed.value["sections"]["tutorial"]["points"])
    for (const char* key : {"text", "phoneText"})
      if (p.contains(key)) out.push_back(p[key].get<std::string>());
  return out;
}

// The comparisons are strict, so rectangles that only share an edge don't overlap: spans 0 to 10
// and 10 to 20 fail on 10 < 10.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class InstructionPanelTest : public TutorialTest {
 protected:
  // Uses EXPECT because a gtest ASSERT can only stand in a function returning void; the path in
  // the message tells which child was missing.
  sky::RectTransform& RectOf(sky::GameObject& root, const char* path) {
    sky::GameObject* go = root.FindChild(path);
    EXPECT_NE(go, nullptr) << path;
    return *go->GetComponent<sky::RectTransform>();
  }
};

TEST_F(InstructionPanelTest, EveryInstructionPulsedToItsLargestStaysInsideThePanelAndClearOfTheBadge) {
  sky::UiSystem::Of(world()).SetScreenSize(1920, 1080);
  TutorialPanel p = BuildInstructionPanel(world());
  p.panel->SetActive(true);
  auto& face = RectOf(*p.panel, "Face");
  auto& badge = RectOf(*p.panel, "Face/Badge");
  auto& box = RectOf(*p.panel, "Face/Text");
  // In the face's frame, origin at its centre.
  const float faceRight = face.sizeDelta.x / 2, faceTop = face.sizeDelta.y / 2;
  // The badge's position counts from the left edge of the face, so -faceRight moves it into the
  // centred frame. With a face 1000 wide and a badge 80 wide at 60, its right edge is at -500 + 60
  // + 40 = -400.
  const float badgeRight = -faceRight + badge.anchoredPosition.x + badge.sizeDelta.x / 2;
  const float cornerInset = 24;  // the rounded border (radius 40) at the height of a text line
  // Taken from a default TextPulse, so the limits below follow if the default pulse grows.
  const float largest = TextPulse{}.scaleMultiplier;
  const std::vector<std::string> texts = CityInstructions();
  ASSERT_GE(texts.size(), 4u);
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    p.text->SetText(t);
    const sky::TextLayout& lay = p.text->LayoutFor(box.sizeDelta.x, box.sizeDelta.y);
    ASSERT_FALSE(lay.lines.empty());
    // Text that fits only below the smallest allowed font size counts as a failure, even if its
    // lines stay inside.
    EXPECT_GE(p.text->shownFontSize(), p.text->fontSizeMin);
    const float cx = box.anchoredPosition.x, half = box.sizeDelta.x / 2;
    for (const sky::TextLine& line : lay.lines) {
      // The pulse scales the text about the centre of its box, while line.x counts from the box's
      // left edge. So the offset from the centre is scaled first and the box position added
      // afterwards. With half = 300, line.x = 20 and a scale of 1.1, the line starts at 1.1 * (20
      // - 300) = -308 from the box centre, not at -280.
      const float left = cx + largest * (line.x - half);
      const float right = cx + largest * (line.x + line.width - half);
      EXPECT_GE(left, badgeRight + 6) << "runs over the badge";
      EXPECT_LE(right, faceRight - cornerInset) << "runs past the right border";
    }
    // Half the scaled height is compared with half the face, which takes the text as vertically
    // centred on the face.
    EXPECT_LE(largest * lay.height / 2, faceTop - 4) << "runs past the top and bottom borders";
  }
}

TEST_F(InstructionPanelTest, ThePanelKeepsClearOfTheHudCountersAndButtonsOnEveryScreen) {
  struct Case {
    int width, height;
    bool topRow;  // beside the counters, not below them
  };
  const Case cases[] = {
      {1280, 720, true},   // desktop 16:9
      {1920, 1080, true},  // desktop at the reference size
      {2340, 1080, true},  // a phone held sideways, 19.5:9
      {1280, 800, false},  // 16:10: too narrow beside the counters
      {720, 1280, false},  // a phone held upright
      {1080, 2340, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // The HUD and panel are built anew for each screen. The size is set after the reset because it
    // belongs to the UiSystem of the current world.
    ResetWorld();
    sky::UiSystem::Of(world()).SetScreenSize(c.width, c.height);
    auto& player = world().CreateObject("Player");
    // The HUD needs a player to refer to, but the disabled controller keeps it from moving during
    // the frames below.
    player.AddComponent<PlayerController>().SetEnabled(false);
    Hud hud = BuildHud(world(), HudRefs{&player});
    std::vector<kit::HudButton> column;
    for (const char* caption : {"SPIN", "PETS", "REBIRTH", "GUIDE", "OUTFIT"})
      column.push_back(hud.buttonBar->AddButton(caption, sky::Shape::Star, caption, kit::kGold));
    TutorialPanel p = BuildInstructionPanel(world());
    p.panel->SetActive(true);
    // The rectangles are read only after these frames, when the new panel and buttons have been
    // laid out.
    StepFrames(2);
    const Rect panel = p.panel->GetComponent<sky::RectTransform>()->ScreenRect();
    EXPECT_GE(panel.x, 0);
    EXPECT_LE(panel.x + panel.width, static_cast<float>(c.width));
    for (const kit::HudButton& b : column) {
      SCOPED_TRACE(b.root->name());
      EXPECT_FALSE(Overlap(panel, b.root->GetComponent<sky::RectTransform>()->ScreenRect()));
      EXPECT_FALSE(Overlap(panel, b.caption->gameObject().GetComponent<sky::RectTransform>()->ScreenRect()));
    }
    for (const char* name :
         {"WinsTextPanel", "JumpsTextPanel", "HeightTextPanel", "HeightIncrementText", "SettingsButton"}) {
      SCOPED_TRACE(name);
      sky::GameObject* go = hud.gameCanvas->FindChild(name);
      ASSERT_NE(go, nullptr);
      EXPECT_FALSE(Overlap(panel, go->GetComponent<sky::RectTransform>()->ScreenRect()));
    }
    const Rect counter = hud.gameCanvas->FindChild("HeightTextPanel")->GetComponent<sky::RectTransform>()->ScreenRect();
    // Screen y grows upwards, so this asks whether the panel's top reaches above the counter's
    // lower edge. With that edge at 600, a panel from 610 to 700 is beside the counters, and one
    // from 450 to 590 is wholly below them.
    EXPECT_EQ(panel.y + panel.height > counter.y, c.topRow) << "top row or below the counters";
  }
}

}  // namespace
}  // namespace game::testing
