// The phone's on-screen controls on real phone screens: the stick and the
// jump button stay apart with a clear gap, on screen, whichever way the phone
// is held, and the jump fires on the press.
#include "engine/input/input_system.h"
#include "engine/ui/ui.h"
#include "game/city/controls.h"
#include "game/ui/hud_button_bar.h"
#include "game/ui/panel_kit.h"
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

TEST_F(PhoneControlsTest, TheJumpButtonAndZoomSliderKeepClearOfTheHudButtonColumnEitherWayUp) {
  struct Case {
    const char* name;
    int w, h;
  };
  const Case cases[] = {{"portrait 720x1280", 720, 1280},   {"portrait 19.5:9", 1080, 2340},
                        {"landscape 1280x720", 1280, 720}, {"landscape 16:9", 1920, 1080},
                        {"landscape 19.5:9", 2340, 1080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    ui().SetScreenSize(c.w, c.h);
    PhoneControls pc = BuildPhoneControls(world());
    // The HUD's column as the game fills it: five buttons down the right edge.
    auto& hud = world().CreateObject("GameCanvas");
    kit::ScreenCanvas(hud, 0);
    auto& barObj = world().CreateObject("HudButtons", &hud);
    barObj.AddComponent<sky::RectTransform>().Stretch();
    auto& bar = barObj.AddComponent<kit::HudButtonBar>();
    std::vector<kit::HudButton> column;
    for (const char* name : {"Spin", "Pets", "Rebirth", "Guide", "Outfit"})
      column.push_back(bar.AddButton(name, sky::Shape::Circle, name, sky::Color::White()));
    StepFrames(1);
    const sky::Rect jump = RectOf(*pc.jumpButton), zoom = RectOf(*pc.zoomSlider);
    for (const kit::HudButton& b : column) {
      SCOPED_TRACE(b.root->name());
      const sky::Rect r = RectOf(*b.button);
      EXPECT_FALSE(jump.Overlaps(r));
      EXPECT_FALSE(zoom.Overlaps(r));
    }
  }
}

// A phone stage: the character, the camera rig, the controls and the input
// manager wired to them, on a portrait screen.
class PhoneStage : public PhoneControlsTest {
 protected:
  Stage s;
  PhoneControls pc;
  PlayerInputManager* in = nullptr;
  void SetUp() override {
    sky::Input::SetIsPhone(true);
    ui().SetScreenSize(720, 1280);
    s = BuildStage(world());
    pc = BuildPhoneControls(world());
    auto& go = world().CreateObject("PlayerInputManager");
    go.SetActive(false);
    in = &go.AddComponent<PlayerInputManager>();
    in->jumpButton = pc.jumpButton;
    in->leftJoystick = pc.joystick;
    in->touchField = pc.touchField;
    in->zoomSlider = pc.zoomSlider;
    go.SetActive(true);
    StepFrames(10);
  }
  float Walked(float seconds) {
    sky::Vec3 a = s.playerObject->transform().position();
    StepSeconds(seconds);
    sky::Vec3 d = s.playerObject->transform().position() - a;
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
};

TEST_F(PhoneStage, AStickHeldWhileAnOverlayOpensKeepsItsValueUntilTheReset) {
  const sky::Rect stick = RectOf(*pc.joystick);
  ui().PointerDown(0, stick.center() + sky::Vec2(0, stick.height * 0.45f));
  EXPECT_GT(pc.joystick->Vertical(), 0.8f);
  StepSeconds(1);
  in->DisablePlayerControls();  // an overlay opens: the stick is hidden under the finger
  EXPECT_GT(pc.joystick->Vertical(), 0.8f);
  EXPECT_GT(Walked(1), 3.5f) << "the character's own step walks on at single speed";
  in->ResetJoystickAndCamera();
  EXPECT_EQ(pc.joystick->Direction(), sky::Vec2(0));
  StepSeconds(0.5);
  EXPECT_LT(Walked(1), 0.05f);
  ui().PointerUp(0, stick.center());
}

TEST_F(PhoneStage, ALookFingerLiftedUnderAnOverlayLetsGoOfTheLook) {
  const sky::Vec2 middle{360, 900};
  ui().PointerDown(1, middle);
  ASSERT_TRUE(pc.touchField->Pressed);
  in->DisablePlayerControls();
  ui().PointerUp(1, middle);  // lifted while the look area is hidden
  in->EnablePlayerControls();
  in->ResetJoystickAndCamera();
  StepFrames(1);
  EXPECT_FALSE(pc.touchField->Pressed);
  const float yaw = s.camera->currentYaw;
  world().System<sky::InputSystem>().InjectMouseMotion({120, 0});
  StepFrames(2);
  EXPECT_FLOAT_EQ(s.camera->currentYaw, yaw) << "no finger down: the camera stays";
}

TEST_F(PhoneStage, TakingTheControlsHidesTheFourPhoneControlsAndTheFirstGiveBackShowsThem) {
  const sky::Component* controls[] = {pc.joystick, pc.jumpButton, pc.touchField, pc.zoomSlider};
  auto shown = [&] {
    int n = 0;
    for (const sky::Component* c : controls) n += c->gameObject().activeInHierarchy() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shown(), 4);
  in->DisablePlayerControls();
  EXPECT_EQ(shown(), 0) << "none is left on screen looking live";
  in->DisablePlayerControls();  // a second overlay on top
  in->EnablePlayerControls();
  EXPECT_EQ(shown(), 4) << "no nesting count";
}

TEST_F(PhoneStage, TheJumpFiresOnThePressNotTheRelease) {
  auto* player = s.player;
  auto* jumpButton = pc.jumpButton;
  ASSERT_EQ(player->jumpCount, 0);
  const sky::Vec2 centre = RectOf(*jumpButton).center();
  ui().PointerDown(0, centre);
  EXPECT_EQ(player->jumpCount, 1) << "on the press, in the same frame";
  StepFrames(5);
  ui().PointerUp(0, centre);
  StepFrames(1);
  EXPECT_EQ(player->jumpCount, 1) << "the release adds nothing";
}

}  // namespace
}  // namespace game::testing
