// The phone's on-screen controls on real phone screens: the stick and the
// jump button stay apart with a clear gap, on screen, whichever way the phone
// is held, and the jump fires on the press.
#include "engine/ui/ui.h"
#include "game/city/controls.h"
#include "tests/game/core/core_fixture.h"

namespace game::testing {
namespace {

class PhoneControlsTest : public sky::testing::GameTestContext {
 protected:
  void TearDown() override { sky::Input::SetIsPhone(false); }
  sky::UiSystem& ui() { return sky::UiSystem::Of(world()); }
  sky::Rect RectOf(sky::Component& c) { return c.GetComponent<sky::RectTransform>()->ScreenRect(); }
};

TEST_F(PhoneControlsTest, StickAndJumpButtonKeepAClearGapOnEveryScreen) {
  struct Case {
    const char* name;
    int w, h;
  };
  const Case cases[] = {{"portrait 720x1280", 720, 1280},      {"portrait 16:9", 1080, 1920},
                        {"portrait 19.5:9", 1080, 2340},       {"landscape 16:9", 1920, 1080},
                        {"landscape 19.5:9", 2340, 1080},      {"landscape 1280x720", 1280, 720}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    ui().SetScreenSize(c.w, c.h);
    PhoneControls pc = BuildPhoneControls(world());
    StepFrames(1);
    const sky::Rect stick = RectOf(*pc.joystick), jump = RectOf(*pc.jumpButton), zoom = RectOf(*pc.zoomSlider);
    const float shorter = static_cast<float>(std::min(c.w, c.h));
    // A thumb's width apart at least: a drag on the stick never lands on the button.
    EXPECT_GT(jump.x - stick.xMax(), 0.15f * shorter);
    for (const sky::Rect& r : {stick, jump, zoom}) {
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.xMax(), c.w);
      EXPECT_LE(r.yMax(), c.h);
    }
    EXPECT_GT(zoom.y, jump.yMax()) << "the zoom slider sits above the button, apart from it";
    // The same size on the shorter side: a thumb reaches the same distance.
    EXPECT_NEAR(stick.width / shorter, 320.0f / 1080.0f, 1e-3f);
  }
}

TEST_F(PhoneControlsTest, TheJumpFiresOnThePressNotTheRelease) {
  sky::Input::SetIsPhone(true);
  ui().SetScreenSize(720, 1280);
  Stage s = BuildStage(world());
  PhoneControls pc = BuildPhoneControls(world());
  auto& go = world().CreateObject("PlayerInputManager");
  go.SetActive(false);
  auto& in = go.AddComponent<PlayerInputManager>();
  in.jumpButton = pc.jumpButton;
  in.leftJoystick = pc.joystick;
  in.touchField = pc.touchField;
  go.SetActive(true);
  StepFrames(10);
  ASSERT_EQ(s.player->jumpCount, 0);
  const sky::Vec2 centre = RectOf(*pc.jumpButton).center();
  ui().PointerDown(0, centre);
  EXPECT_EQ(s.player->jumpCount, 1) << "on the press, in the same frame";
  StepFrames(5);
  ui().PointerUp(0, centre);
  StepFrames(1);
  EXPECT_EQ(s.player->jumpCount, 1) << "the release adds nothing";
}

}  // namespace
}  // namespace game::testing
