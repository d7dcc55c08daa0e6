// Orbit camera and the input manager's settings.
#include "tests/game/core/core_fixture.h"
#include "game/core/game_layers.h"

namespace game::testing {
namespace {

// Each test gets a fresh stage with two frames already run, so it starts from a camera that
// follows its target at the default distance of 5.
class CameraRig : public sky::testing::GameTestContext {
 protected:
  void SetUp() override {
    s = BuildStage(world());
    StepFrames(2);
  }
  Stage s;
};

TEST_F(CameraRig, ZoomAndPitchAreClampedAndTheDistanceEasesIn) {
  CameraController& c = *s.camera;
  EXPECT_FLOAT_EQ(c.currentDistance, 5);
  c.SetZoom(100);
  // SetZoom adds to the wanted distance and clamps the sum to 1..15: 5 + 100 ends at 15, and 15 -
  // 100 further down ends at 1.
  EXPECT_FLOAT_EQ(c.desiredDistance, 15);
  StepFrames(1);
  // Each frame closes a share of 10 * kStep of the remaining gap. The gap here is 15 - 5 = 10;
  // with a step of 1/60 s the first frame reaches about 6.67.
  float expected = 5 + 10 * (10 * kStep);
  EXPECT_NEAR(c.currentDistance, expected, 1e-3);
  StepSeconds(2);
  EXPECT_NEAR(c.currentDistance, 15, 0.01);
  c.SetZoom(-100);
  EXPECT_FLOAT_EQ(c.desiredDistance, 1);

  c.SetRotation(0, 95);
  // Pitch is limited to 80 either way and set at once, without easing; yaw is taken as given.
  EXPECT_FLOAT_EQ(c.currentPitch, 80);
  c.SetRotation(30, -95);
  EXPECT_FLOAT_EQ(c.currentPitch, -80);
  EXPECT_FLOAT_EQ(c.currentYaw, 30);
}

TEST_F(CameraRig, InitialOffsetIsNotClampedUntilTheNextZoom) {
  CameraController& c = *s.camera;
  auto& ref = world().CreateObject("CameraPosition");
  sky::Vec3 target = c.target->position();
  // sqrt(12² + 16²) = 20, beyond the zoom limit of 15. The height over the distance gives a pitch
  // of atan(12 / 16), about 36.87 degrees, and a point straight along +z is yaw 0.
  ref.transform().SetPosition(target + sky::Vec3(0, 12, 16));  // 20 away
  c.SetInitialOffset(ref.transform());
  EXPECT_NEAR(c.currentDistance, 20, 1e-4);
  EXPECT_NEAR(c.currentYaw, 0, 1e-4);
  EXPECT_NEAR(c.currentPitch, 36.8699f, 1e-3);
  // Frames alone must not pull the distance back into the range.
  StepFrames(10);
  EXPECT_NEAR(c.currentDistance, 20, 1e-4);
  // A zoom of zero moves nothing by itself but still runs the clamp, which takes 20 down to 15.
  c.SetZoom(0);
  EXPECT_FLOAT_EQ(c.desiredDistance, 15);
}

TEST_F(CameraRig, AWallPullsTheCameraInFrontOfIt) {
  // Camera sits on the +z side at yaw 0; a wall 3 units behind the target.
  auto& wall = world().CreateObject("Wall");
  wall.SetLayer(game::Layers::Obstacle);
  sky::Vec3 target = s.camera->target->position();
  // The wall is 1 thick, so a centre at 3.5 puts its near face at 3.
  wall.transform().SetPosition(target + sky::Vec3(0, 0, 3.5f));
  wall.AddComponent<sky::BoxCollider>().size = {20, 20, 1};
  s.camera->SetRotation(0, 0);
  StepSeconds(1);
  sky::Vec3 cam = s.camera->transform().position();
  // The camera stops half a unit short of the face, at 2.5. Pitch is 0, so its height stays that
  // of the target.
  EXPECT_NEAR(cam.z, target.z + 3 - 0.5f, 0.02f);
  EXPECT_NEAR(cam.y, target.y, 1e-3);
}

TEST_F(CameraRig, AnEdgeJustBesideTheLineToTheCameraStillPullsItIn) {
  // A thin post 4 units behind the target, 0.15 to the side of the camera's
  // line: the line misses it, the lens would not.
  struct Case {
    float side;  // from the camera's line to the post's near face
    bool pulled;
  };
  const Case cases[] = {{0.15f, true}, {1.0f, false}};
  s.camera->SetRotation(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    const sky::Vec3 target = s.camera->target->position();
    auto& post = world().CreateObject("Post");
    post.SetLayer(game::Layers::Obstacle);
    // The post is 0.2 wide: adding half of that to the side puts its near face exactly c.side from
    // the line. In depth it reaches from 3.9 to 4.1.
    post.transform().SetPosition(target + sky::Vec3(c.side + 0.1f, 0, 4));
    post.AddComponent<sky::BoxCollider>().size = {0.2f, 6, 0.2f};
    StepSeconds(1);
    const float z = s.camera->transform().position().z - target.z;
    if (c.pulled) {
      // Being pulled in must not mean ending up inside the head.
      EXPECT_GT(z, 0.5f);
      EXPECT_LT(z, 3.9f) << "short of the post";
    } else {
      // One unit to the side is clear of the lens, so the full default distance of 5 remains.
      EXPECT_NEAR(z, 5, 0.02f);
    }
    // Each case needs its own post: the first one left standing would pull the camera in during
    // the second.
    world().Destroy(&post);
  }
}

TEST_F(CameraRig, AWallRightBehindTheHeadKeepsTheCameraOnItsSideAndHidesTheCharacter) {
  // A renderer on a child of the player, which the camera must find below the character's root and
  // switch off and on again.
  auto& body = world().CreateObject("Body", s.playerObject);
  auto& bodyRenderer = body.AddComponent<sky::MeshRenderer>();
  bodyRenderer.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Box);
  auto& off = world().CreateObject("Unworn", s.playerObject).AddComponent<sky::MeshRenderer>();
  off.SetEnabled(false);  // switched off by someone else: stays off
  struct Case {
    float wallGap;  // from the target to the wall's face, along the camera's way
    bool hidden;
  };
  // With the wall 0.3 or 0.8 behind the target there is too little room to show the character, so
  // it is hidden; at 3 there is enough.
  const Case cases[] = {{0.3f, true}, {0.8f, true}, {3.0f, false}};
  s.camera->SetRotation(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wallGap);
    auto& wall = world().CreateObject("Wall");
    wall.SetLayer(game::Layers::Obstacle);
    // Taken before the steps, because the wall is placed from it. The character may move
    // afterwards, so the checks below use this value for the wall and the current target position
    // for the camera's side.
    const sky::Vec3 target = s.camera->target->position();
    wall.transform().SetPosition(target + sky::Vec3(0, 0, c.wallGap + 0.5f));
    wall.AddComponent<sky::BoxCollider>().size = {20, 20, 1};
    StepSeconds(1);
    const sky::Vec3 cam = s.camera->transform().position();
    // The character may have been pushed back off the wall meanwhile.
    EXPECT_GT(cam.z, s.camera->target->position().z) << "the camera stays on its side of the character";
    EXPECT_LT(cam.z, target.z + c.wallGap) << "and in front of the wall";
    EXPECT_EQ(s.camera->characterHidden(), c.hidden);
    EXPECT_EQ(bodyRenderer.enabled(), !c.hidden);
    // Hiding and showing may touch just the renderers the camera itself switched off. Turning
    // every renderer back on would make this one appear.
    EXPECT_FALSE(off.enabled());
    world().Destroy(&wall);
    // Time for the camera to move out again before the next case starts.
    StepSeconds(1);
    EXPECT_FALSE(s.camera->characterHidden()) << "back in view once the wall is gone";
    EXPECT_TRUE(bodyRenderer.enabled());
    EXPECT_FALSE(off.enabled());
  }
}

TEST_F(CameraRig, HeightFollowsAtOnceWhileHorizontalMotionTrails) {
  s.camera->SetRotation(0, 20);
  StepSeconds(1);
  // A jump of 4 sideways and 30 up in one frame, large enough to tell the two ways of following
  // apart.
  s.playerObject->transform().SetPosition({4, 30, 0});
  StepFrames(1);
  sky::Vec3 cam = s.camera->transform().position();
  // The place the camera would have if it did not trail: target plus current orbit offset. After
  // one frame the height matches, while x is still more than a unit off.
  sky::Vec3 wanted = s.camera->target->position() + s.camera->offset;
  EXPECT_NEAR(cam.y, wanted.y, 1e-3);
  EXPECT_GT(std::fabs(cam.x - wanted.x), 1.0f);
  StepSeconds(1);
  // Just x is compared now. The wanted point was taken a second ago, and the character, with
  // nothing under it at height 30, need not have kept its height.
  EXPECT_NEAR(s.camera->transform().position().x, wanted.x, 0.01f);
}

// Looking at a façade, high above the street, the climb view eases the camera
// below the character to look up the wall; on the street, away from walls or
// looking away from one the orbit is the plain one; the player's own look wins
// over it until the hold is over.
TEST_F(CameraRig, OnAFacadeTheClimbViewLooksUpTheWallUntilThePlayerLooks) {
  CameraController& c = *s.camera;
  // Moves the character with its mover switched off, so the position comes from this write and not
  // from a move of the mover.
  auto teleport = [&](sky::Vec3 at) {
    auto* mover = s.player->GetComponent<sky::CharacterController>();
    mover->SetEnabled(false);
    s.playerObject->transform().SetPosition(at);
    mover->SetEnabled(true);
  };
  c.climbView = true;
  c.SetRotation(0, 20);
  struct Case {
    const char* where;
    float height;  // of the feet
    float wallZ;   // a façade's near face this far along z from the character (0: none)
    bool climbs;
  };
  // The camera sits on the +z side, looking towards -z.
  const Case cases[] = {{"on a balcony", 30, -4, true},
                        {"on a roof away from walls", 30, 0, false},
                        {"on the street by a wall", 0, -4, false},
                        {"on a balcony, looking away from the wall", 30, 3, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    auto& stand = world().CreateObject("Stand");
    stand.SetLayer(game::Layers::Ground);
    // The slab is 1 thick, so a centre half a unit lower puts its top at the feet. At height 0
    // that is level with the stage's own ground.
    stand.transform().SetPosition({0, k.height - 0.5f, 0});
    stand.AddComponent<sky::BoxCollider>().size = {4, 1, 4};
    sky::GameObject* wall = nullptr;
    if (k.wallZ != 0) {
      wall = &world().CreateObject("Facade");
      wall->SetLayer(game::Layers::Obstacle);
      // The centre is moved half the wall's thickness away from the character, so the near face
      // lies at wallZ: -4 gives a centre at -4.5, and 3 gives 3.5.
      wall->transform().SetPosition({0, k.height, k.wallZ + (k.wallZ < 0 ? -0.5f : 0.5f)});
      wall->AddComponent<sky::BoxCollider>().size = {40, 80, 1};
    }
    teleport({0, k.height, 0});
    // The SetRotation above counts as a look by the player, so its hold has to run out before the
    // climb view may take over; 3 s more let it ease in.
    StepSeconds(3 + c.lookHoldSeconds);
    const sky::Vec3 target = c.target->position(), cam = c.transform().position();
    if (k.climbs) {
      EXPECT_GT(c.climbWeight(), 0.95f);
      EXPECT_LT(cam.y, target.y) << "below the character";
      EXPECT_GT(c.transform().forward().y, 0.1f) << "looking up the wall";
      // The climb view also moves back: past the orbit distance by more than half of
      // climbPullBack.
      EXPECT_GT(glm::length(cam - target), c.currentDistance + 0.5f * c.climbPullBack);
      EXPECT_FLOAT_EQ(c.currentPitch, 20) << "the player's own pitch is kept";
      // The player looks: the plain orbit at the player's pitch, until the hold is over.
      c.SetRotation(0, 20);
      StepSeconds(0.5f * c.lookHoldSeconds);
      // A second look half way through the hold. By the check below 1.4 holds have passed since
      // the first look but 0.9 since this one, so the plain orbit remains just because each look
      // restarts the hold.
      c.SetRotation(0, 20);
      StepSeconds(0.9f * c.lookHoldSeconds);
      EXPECT_LT(c.climbWeight(), 0.05f);
      EXPECT_NEAR(c.transform().position().y, c.target->position().y + c.offset.y, 0.3f);
      StepSeconds(c.lookHoldSeconds + 2);
      EXPECT_GT(c.climbWeight(), 0.9f) << "back once the player leaves the view alone";
    } else {
      // Exactly zero, not merely small: where the view does not apply it must not tilt the orbit
      // at all.
      EXPECT_EQ(c.climbWeight(), 0);
      EXPECT_GT(cam.y, target.y) << "the plain orbit, above the character";
      EXPECT_LT(c.transform().forward().y, 0) << "looking down at it";
    }
    world().Destroy(&stand);
    // The stand and wall of one case would change what the camera meets in the next, so both go,
    // with a frame in between.
    if (wall) world().Destroy(wall);
    StepFrames(1);
  }
}

TEST_F(CameraRig, MissingTargetSwitchesTheCameraOff) {
  // The stage's rig is removed first and a frame is run, so that the new camera can become the
  // instance.
  world().Destroy(&s.camera->gameObject());
  StepFrames(1);
  auto& other = world().CreateObject("Cam2").AddComponent<CameraController>();
  StepFrames(1);
  EXPECT_EQ(CameraController::Instance(), &other);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "CameraController: Target is not assigned."));
  // Without a target the component logs the error and switches itself off within a frame, yet it
  // stays the registered instance.
  EXPECT_FALSE(other.enabled());
}

class InputSettings : public sky::testing::GameTestContext {};

TEST_F(InputSettings, ZeroSensitivitiesGetTheirDefaultsOthersStay) {
  // No field is set here, so all four values read below are the defaults, in place as soon as the
  // component is added.
  auto& a = world().CreateObject("Input").AddComponent<PlayerInputManager>();
  EXPECT_FLOAT_EQ(a.pcSensitivityX, 20);
  EXPECT_FLOAT_EQ(a.pcSensitivityY, 10);
  EXPECT_FLOAT_EQ(a.mobileSensitivityX, 0.16f);
  EXPECT_FLOAT_EQ(a.mobileSensitivityY, 0.5f);

  world().Destroy(&a.gameObject());
  StepFrames(1);
  // A template can be filled in before its copy wakes, so the two values set here are already
  // there when the defaults are applied. They must survive, while the other two get 10 and 0.16.
  auto& tmpl = world().CreateTemplate("InputTemplate");
  auto& t = tmpl.AddComponent<PlayerInputManager>();
  t.pcSensitivityX = 7;
  t.mobileSensitivityY = 0.9f;
  auto& b = world().Instantiate(t);
  EXPECT_FLOAT_EQ(b.pcSensitivityX, 7);
  EXPECT_FLOAT_EQ(b.pcSensitivityY, 10);
  EXPECT_FLOAT_EQ(b.mobileSensitivityX, 0.16f);
  EXPECT_FLOAT_EQ(b.mobileSensitivityY, 0.9f);
}

TEST_F(InputSettings, InvertedZoomSliderNeutralValue) {
  [[maybe_unused]] Stage s = BuildStage(world());
  auto& in = world().CreateObject("Input").AddComponent<PlayerInputManager>();
  EXPECT_FLOAT_EQ(in.NeutralSliderValue(), 5);
  in.invertZoom = true;
  // The slider is mirrored within the zoom range of 1 to 15: the default distance of 5 becomes 1 +
  // 15 - 5 = 11.
  EXPECT_FLOAT_EQ(in.NeutralSliderValue(), 11);
}

TEST_F(InputSettings, ResetMovesTheCameraButKeepsTheLookAngles) {
  Stage s = BuildStage(world());
  auto& in = world().CreateObject("Input").AddComponent<PlayerInputManager>();
  auto& ref = world().CreateObject("CameraPosition");
  // Six units along +x at the target's own height, which makes yaw 90 and distance 6.
  ref.transform().SetPosition(s.camera->target->position() + sky::Vec3(6, 0, 0));
  in.cameraPosition = &ref.transform();
  in.cameraYaw = 42;
  in.ResetJoystickAndCamera();
  EXPECT_NEAR(s.camera->currentYaw, 90, 1e-3);
  EXPECT_NEAR(s.camera->currentDistance, 6, 1e-4);
  // The manager keeps its own look angle beside the camera's. The reset writes the camera's yaw
  // but leaves this one at 42.
  EXPECT_FLOAT_EQ(in.cameraYaw, 42);
}

}  // namespace
}  // namespace game::testing
