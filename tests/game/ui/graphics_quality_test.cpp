// The graphics quality row of the settings panel and its preference.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/files.h"
#include "engine/core/prefs.h"
#include "engine/render/components.h"
#include "game/ui/graphics_quality.h"
#include "game/ui/panel_kit.h"
#include "tests/game/ui/hud_fixture.h"
#include "tests/support/scratch_folder.h"

namespace game::testing {
namespace {

// Points the preferences at a scratch folder for the length of a test, so a choice made here never
// lands in the real preferences. The path is static state, so TearDown() has to put it back, and
// does so before the members, and with them the folder, are destroyed.
class GraphicsQualityTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    sky::Prefs::SetPath(sky::Files::Combine(dir_, "prefs.json"));
  }
  void TearDown() override {
    sky::Prefs::SetPath("");
    HudTest::TearDown();
  }
  GraphicsQualityRow* Row() { return world().FindObjectOfType<GraphicsQualityRow>(true); }
  // Must be declared before dir_, which is initialised from it: members are initialised in
  // declaration order.
  const sky::testing::ScratchFolder scratch_{"quality"};
  const std::string dir_ = scratch_.path().string();
};

TEST_F(GraphicsQualityTest, AChoiceAppliesAtOnceAndSurvivesARelaunch) {
  Build();
  hud.ui->ToggleSettingsMenu();
  StepFrames(1);
  GraphicsQualityRow* row = Row();
  ASSERT_TRUE(row);
  ASSERT_TRUE(row->buttons[0]);
  row->buttons[0]->Click();  // "Low"
  EXPECT_EQ(sky::RenderSettings::environment(world()).quality, sky::RenderQuality::Low);
  EXPECT_EQ(row->buttons[0]->gameObject().GetComponent<sky::Image>()->color, kit::kSky) << "the chosen one is marked";
  EXPECT_EQ(row->buttons[2]->gameObject().GetComponent<sky::Image>()->color, kit::kTrack);

  sky::Prefs::SetPath(sky::Files::Combine(dir_, "prefs.json"));  // a relaunch reads the file again
  EXPECT_EQ(sky::Prefs::GetString(kGraphicsQualityPref), "low");
  EXPECT_EQ(LoadGraphicsQuality(), sky::RenderQuality::Low);
  EXPECT_FALSE(sky::Files::Exists(sky::Files::Combine(dir_, "save.json"))) << "not in the save file";
}

TEST_F(GraphicsQualityTest, AMissingOrUnknownPreferenceReadsAsMedium) {
  // "HIGH" is a known level in the wrong case, so it shows that names are matched exactly.
  for (const char* stored : {"", "ultra", "HIGH"}) {
    SCOPED_TRACE(stored);
    // The empty entry stands for the missing preference: the key is deleted instead of being
    // stored with no text.
    if (*stored)
      sky::Prefs::SetString(kGraphicsQualityPref, stored);
    else
      sky::Prefs::DeleteKey(kGraphicsQualityPref);
    EXPECT_EQ(LoadGraphicsQuality(), sky::RenderQuality::Medium);
  }
}

TEST_F(GraphicsQualityTest, TheRowShowsTheLevelInUseNotTheStoredOne) {
  // Stored and running levels are made to differ, low against high, so the marked button tells
  // which of the two the row reads. buttons[0] is low and buttons[2] is high.
  SaveGraphicsQuality(sky::RenderQuality::Low);
  ApplyGraphicsQuality(world(), sky::RenderQuality::High);  // as `--quality high` does
  Build();
  hud.ui->ToggleSettingsMenu();
  StepFrames(1);
  GraphicsQualityRow* row = Row();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->buttons[2]->gameObject().GetComponent<sky::Image>()->color, kit::kSky);
  EXPECT_EQ(row->buttons[0]->gameObject().GetComponent<sky::Image>()->color, kit::kTrack);
  EXPECT_EQ(LoadGraphicsQuality(), sky::RenderQuality::Low) << "opening the panel stores nothing";
}

}  // namespace
}  // namespace game::testing
