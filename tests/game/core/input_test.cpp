// The two control schemes, read through the engine's input system.
#include "engine/input/input_system.h"
#include "tests/game/core/core_fixture.h"

namespace game::testing {
namespace {

// Injected input takes effect through stepped frames: a test injects first, then steps, then reads
// the manager or the camera.
class Controls : public sky::testing::GameTestContext {
 protected:
  sky::InputSystem& input() { return world().System<sky::InputSystem>(); }
  // The phone flag outlives the world, so it is put back for the tests that expect desktop
  // controls.
  void TearDown() override { sky::Input::SetIsPhone(false); }
  // A manager whose fields are set before it wakes, as a scene would set them.
  PlayerInputManager& MakeInput(const std::function<void(PlayerInputManager&)>& setup = {}) {
    auto& go = world().CreateObject("PlayerInputManager");
    // While the object is inactive the new component does not wake. Setup can thus fill in the
    // slider or touch field that the manager reads on waking, which happens at SetActive(true)
    // below.
    go.SetActive(false);
    auto& in = go.AddComponent<PlayerInputManager>();
    if (setup) setup(in);
    go.SetActive(true);
    return in;
  }
  sky::Slider& MakeSlider() { return world().CreateObject("ZoomSlider").AddComponent<sky::Slider>(); }
};

TEST_F(Controls, TheLookFollowsItsOwnFingerWhenAnotherLifts) {
  auto& field = world().CreateObject("TouchField").AddComponent<TouchField>();
  input().InjectTouch(0, sky::TouchPhase::Began, {200, 200});  // thumb on the joystick
  input().InjectTouch(1, sky::TouchPhase::Began, {1200, 500});  // thumb on the look area
  sky::PointerEventData down;
  down.pointerId = 1;
  down.position = {1200, 500};
  // Tells the field that finger 1 is its own; finger 0 never reaches it through this call.
  field.OnPointerDown(down);
  StepFrames(1);
  EXPECT_EQ(field.TouchDist, sky::Vec2(0));
  // One touch is left now. Taking the first touch for its own would make the field jump by the
  // 1000 pixels between the two fingers, so the distance has to stay zero.
  input().InjectTouch(0, sky::TouchPhase::Ended, {200, 200});
  StepFrames(2);
  EXPECT_EQ(field.TouchDist, sky::Vec2(0));
  input().InjectTouch(1, sky::TouchPhase::Moved, {1210, 500});
  StepFrames(1);
  // Just the 10 pixels that finger 1 really moved.
  EXPECT_EQ(field.TouchDist, sky::Vec2(10, 0));
}

TEST_F(Controls, PhoneSliderNeedsTheCameraRigAndOtherwiseIsSkipped) {
  // No stage is built, so there is no camera for the slider to control. The manager logs that and
  // carries on.
  sky::Input::SetIsPhone(true);
  auto& slider = MakeSlider();
  auto& in = MakeInput([&](PlayerInputManager& m) { m.zoomSlider = &slider; });
  EXPECT_TRUE(in.isMobilePlatform);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "PlayerInputManager: CameraController.Instance не найден"));
  slider.SetValue(0.7f);  // no handler attached, nothing to crash
  StepFrames(2);
}

TEST_F(Controls, PhoneSliderRangeNeutralValueAndZoomSteps) {
  sky::Input::SetIsPhone(true);
  Stage s = BuildStage(world());
  auto& slider = MakeSlider();
  auto& in = MakeInput([&](PlayerInputManager& m) {
    m.zoomSlider = &slider;
    m.invertZoom = true;
  });
  EXPECT_FLOAT_EQ(slider.minValue, 1);
  EXPECT_FLOAT_EQ(slider.maxValue, 15);
  // Range and value are set by the time the manager has woken, before any frame: 1 + 15 - 5 = 11
  // for the camera's distance of 5 on an inverted slider.
  EXPECT_FLOAT_EQ(slider.value(), 11);
  EXPECT_FLOAT_EQ(in.lastSliderValue, 11);
  StepFrames(1);
  float before = s.camera->desiredDistance;
  slider.SetValue(13);  // inverted: moving up brings the camera closer
  // Two slider units above neutral take two off the wanted distance: 5 becomes 3. The reset then
  // returns the slider to 11 and the distance to 5.
  EXPECT_FLOAT_EQ(s.camera->desiredDistance, before - 2);
  in.ResetJoystickAndCamera();
  EXPECT_FLOAT_EQ(slider.value(), 11);
  EXPECT_FLOAT_EQ(s.camera->desiredDistance, before);
}

TEST_F(Controls, TenPixelsOfTouchDragTurnTheCameraOnePointSixDegrees) {
  sky::Input::SetIsPhone(true);
  Stage s = BuildStage(world());
  auto& field = world().CreateObject("TouchField").AddComponent<TouchField>();
  auto& in = MakeInput([&](PlayerInputManager& m) { m.touchField = &field; });
  StepFrames(1);
  input().InjectTouch(0, sky::TouchPhase::Began, {600, 400});
  // The touch gets a frame of its own before the drag, so the 10 pixels below are the whole
  // movement the field sees.
  StepFrames(1);
  sky::PointerEventData down;
  down.pointerId = 0;
  down.position = {600, 400};
  field.OnPointerDown(down);
  input().InjectTouch(0, sky::TouchPhase::Moved, {610, 400});
  StepFrames(1);
  // 10 pixels at the default phone sensitivity of 0.16 make 1.6 degrees, in the manager's angle
  // and in the camera's alike.
  EXPECT_NEAR(in.cameraYaw, 1.6f, 1e-4);
  EXPECT_NEAR(s.camera->currentYaw, 1.6f, 1e-4);
}

TEST_F(Controls, DesktopWithControlsOffWalksAtSingleSpeedAndIgnoresLookZoomJump) {
  Stage s = BuildStage(world());
  auto& in = MakeInput();
  StepFrames(10);
  // Distance on the ground between start and end, leaving height out.
  auto walked = [&](float seconds) {
    sky::Vec3 a = s.playerObject->transform().position();
    StepSeconds(seconds);
    sky::Vec3 d = s.playerObject->transform().position() - a;
    return std::sqrt(d.x * d.x + d.z * d.z);
  };
  input().SetAxisOverride("Vertical", 1);
  // The turn would otherwise cost part of the first measured second.
  StepFrames(30);  // turn round first
  float both = walked(1);
  // The override of the forward axis stays on, so walking continues at half the distance per
  // second: 5 instead of 10.
  in.DisablePlayerControls();
  float single = walked(1);
  EXPECT_NEAR(both, 10, 0.5f);
  EXPECT_NEAR(single, 5, 0.3f);

  // Taken before the look, wheel and jump input, each of which must now leave its value unchanged.
  float yaw = s.camera->currentYaw, dist = s.camera->desiredDistance;
  input().InjectMouseButton(1, true);
  input().InjectMouseMotion({50, 20});
  input().InjectWheel(3);
  input().PressButton("Jump");
  StepFrames(2);
  EXPECT_FLOAT_EQ(s.camera->currentYaw, yaw);
  EXPECT_FLOAT_EQ(s.camera->desiredDistance, dist);
  EXPECT_EQ(s.player->jumpCount, 0);
}

TEST_F(Controls, DesktopLookAndWheelWithTheSmallestNotchIgnored) {
  Stage s = BuildStage(world());
  auto& in = MakeInput();
  StepFrames(2);
  float dist = s.camera->desiredDistance;
  // A wheel step of 1 reads as 0.1 on the axis, so 0.09 reads as 0.009, just under the threshold.
  input().InjectWheel(0.09f);  // axis below 0.01: ignored
  StepFrames(1);
  EXPECT_FLOAT_EQ(s.camera->desiredDistance, dist);
  input().InjectWheel(1);  // axis 0.1: one unit of zoom at zoomSpeed 10
  StepFrames(1);
  EXPECT_FLOAT_EQ(s.camera->desiredDistance, dist + 1);

  input().InjectMouseButton(1, true);
  input().InjectMouseMotion({10, 0});  // "Mouse X" 1
  StepFrames(1);
  // A "Mouse X" of 1 times the default sensitivity of 20.
  EXPECT_FLOAT_EQ(in.cameraYaw, 20);
  EXPECT_FLOAT_EQ(s.camera->currentYaw, 20);
  input().InjectMouseMotion({0, 1000});  // far up: pitch clamps
  StepFrames(1);
  // Moving the mouse up lowers the pitch, and the manager's own angle is clamped as well as the
  // camera's. Otherwise the player would first have to undo the surplus before the view moved
  // again.
  EXPECT_FLOAT_EQ(in.cameraPitch, -80);
}

// Hours of turning one way: the stored angle stays wrapped and a small mouse
// move still turns the camera.
TEST_F(Controls, TheLookAngleStaysWrappedWhileTurningOneWay) {
  Stage s = BuildStage(world());
  auto& in = MakeInput();
  StepFrames(2);
  // Around this size neighbouring floats are 0.25 apart, so a turn of a tenth of a degree would be
  // lost in the sum.
  in.cameraYaw = 3.3e6f;  // where an unwrapped angle got to after a long run
  input().InjectMouseButton(1, true);
  input().InjectMouseMotion({10, 0});  // "Mouse X" 1: 20 degrees
  StepFrames(1);
  EXPECT_GT(in.cameraYaw, -180.0f);
  EXPECT_LE(in.cameraYaw, 180.0f);
  float before = in.cameraYaw;
  // 50 turns of 20 degrees make 1000, nearly three full turns, so the angle passes the seam at 180
  // more than once.
  for (int i = 0; i < 50; ++i) {
    input().InjectMouseMotion({10, 0});
    StepFrames(1);
    ASSERT_GT(in.cameraYaw, -180.0f);
    ASSERT_LE(in.cameraYaw, 180.0f);
    ASSERT_FLOAT_EQ(s.camera->currentYaw, in.cameraYaw);
  }
  EXPECT_NEAR(CameraController::WrapYaw(before + 50 * 20), in.cameraYaw, 1e-2);
  // 0.05 pixels read as 0.005 on the axis; times 20 that is 0.1 degrees.
  input().InjectMouseMotion({0.05f, 0});  // a tenth of a degree
  StepFrames(1);
  EXPECT_NEAR(in.cameraYaw, CameraController::WrapYaw(before + 50 * 20 + 0.1f), 1e-2);
}

TEST(CameraYaw, WrapsIntoOneTurnAroundZero) {
  struct Case {
    float yaw, wrapped;
  };
  // The range excludes -180 and includes 180, so -180 becomes 180. Others lose whole turns: 190 -
  // 360 = -170 and -725 + 720 = -5. For 3.3e6, 9166 turns leave 240, and one more turn gives -120.
  const Case cases[] = {{0, 0}, {30, 30}, {180, 180}, {-180, 180}, {190, -170}, {-725, -5}, {720, 0}, {3.3e6f, -120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    EXPECT_NEAR(CameraController::WrapYaw(c.yaw), c.wrapped, 1e-3);
  }
}

}  // namespace
}  // namespace game::testing
