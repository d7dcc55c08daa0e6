// Cameras, render settings and particle systems (no GL needed).
#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "tests/support/game_test_context.h"

namespace sky::testing {
namespace {

// Cameras are made in the fixture's world against a 1280 x 720 screen, which puts the middle of
// the view at (640, 360).
class CameraTest : public GameTestContext {
 protected:
  void SetUp() override { Screen::SetSize(1280, 720); }
  Camera& MakeCamera(const char* tag = "MainCamera") {
    GameObject& go = world().CreateObject("Cam");
    go.SetTag(tag);
    return go.AddComponent<Camera>();
  }
};

TEST_F(CameraTest, MainIsTheFirstActiveEnabledTaggedCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& other = MakeCamera("Untagged");
  Camera& first = MakeCamera();
  Camera& second = MakeCamera();
  (void)other;
  EXPECT_EQ(Camera::main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  first.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &first);
}

TEST_F(CameraTest, WorldToScreenPointPerspectiveAndOrthographic) {
  Camera& cam = MakeCamera();
  cam.transform().SetPosition({0, 0, -10});
  Vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 640, 1e-2f);
  EXPECT_NEAR(centre.y, 360, 1e-2f);
  // The z of a screen point is the depth along the view in world units: from -10 to 0 is 10.
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  Vec3 right = cam.WorldToScreenPoint({1, 1, 0});
  EXPECT_GT(right.x, 640) << "+X is right";
  EXPECT_GT(right.y, 360) << "+Y is up, origin bottom left";
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -20}).z, 0) << "behind the camera";
  // The top edge of the view at distance 10 with a 60° field of view.
  Vec3 top = cam.WorldToScreenPoint({0, 10 * std::tan(30 * kDeg2Rad), 0});
  // Half of 60° at distance 10 reaches 10 * tan(30°), about 5.77 up, which is where the
  // 720-pixel-high view ends.
  EXPECT_NEAR(top.y, 720, 0.5f);
  // Back and forth through the screen.
  Vec3 world = cam.ScreenToWorldPoint({900, 200, 10});
  // ScreenToWorldPoint takes the depth in z, so 10 picks the one point on the pixel's ray that has
  // to map back to (900, 200).
  Vec3 again = cam.WorldToScreenPoint(world);
  EXPECT_NEAR(again.x, 900, 0.05f);
  EXPECT_NEAR(again.y, 200, 0.05f);

  cam.orthographic = true;
  cam.orthographicSize = 5;
  Vec3 o = cam.WorldToScreenPoint({0, 5, 30});
  EXPECT_NEAR(o.y, 720, 1e-2f) << "orthographic size is half the view height";
  EXPECT_NEAR(o.z, 40, 1e-4f);

  cam.targetTexture = RenderTexture::Create(256, 128);
  EXPECT_EQ(cam.pixelWidth(), 256);
  // The target texture's size replaces the screen's, so the middle moves from x = 640 to 256 / 2 =
  // 128.
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 0, 0}).x, 128, 1e-2f);
}

TEST_F(CameraTest, SkyboxBelongsToEachWorld) {
  auto& sky = RenderSettings::skybox();
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->kind(), ShaderKind::Sky);
  auto mine = Material::Create(ShaderKind::Sky);
  mine->SetFloat("_Exposure", 1.7f);
  RenderSettings::skybox() = mine;
  EXPECT_EQ(RenderSettings::skybox()->GetFloat("_Exposure"), 1.7f);
  RenderSettings::environment().fog = false;
  world().RegisterScene("Next", [](World&) {});
  world().LoadScene("Next");
  EXPECT_NE(RenderSettings::skybox(), mine) << "a scene load starts from the default sky";
  EXPECT_TRUE(RenderSettings::environment().fog);
  // The scene load dropped the material, so it is put back to test the world reset by itself.
  RenderSettings::skybox() = mine;
  ResetWorld();
  EXPECT_NE(RenderSettings::skybox(), mine) << "a new world starts with its own sky";
}

class ParticleTest : public GameTestContext {
 protected:
  // Fields are set before the object goes live, as a scene would.
  ParticleSystem& Make(bool playOnAwake = true, float rate = 0) {
    GameObject& go = world().CreateObject("Fx");
    go.SetActive(false);
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.playOnAwake = playOnAwake;
    ps.rateOverTime = rate;
    go.SetActive(true);
    return ps;
  }
};

TEST_F(ParticleTest, BurstLivesItsLifetimeThenTheSystemStops) {
  GameObject& go = world().CreateObject("Fx");
  go.SetActive(false);
  auto& ps = go.AddComponent<ParticleSystem>();
  ps.duration = 0.5f;
  ps.startLifetime = 1.0f;
  ps.rateOverTime = 0;
  ps.bursts = {{0, 12}, {0.25f, 5}};
  go.SetActive(true);  // plays on creation
  EXPECT_TRUE(ps.isPlaying());
  StepFrames(1);
  EXPECT_EQ(ps.particleCount(), 12);
  // This passes the burst at 0.25, giving 12 + 5 = 17. The next 0.3 passes the duration of 0.5 and
  // ends emission, while lifetimes of 1.0 keep the later particles alive until about 1.25.
  StepSeconds(0.3);
  EXPECT_EQ(ps.particleCount(), 17);
  StepSeconds(0.3);
  EXPECT_FALSE(ps.isEmitting()) << "one cycle, no loop";
  EXPECT_TRUE(ps.isPlaying()) << "particles still alive";
  StepSeconds(1.0);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, LoopsRateCapAndPlayOnAwakeOff) {
  auto& idle = Make(false, 50);
  StepFrames(30);
  EXPECT_FALSE(idle.isPlaying());
  EXPECT_EQ(idle.particleCount(), 0);

  auto& ps = Make(false);
  ps.loop = true;
  ps.duration = 0.2f;
  ps.startLifetime = 10;
  ps.bursts = {{0, 3}};
  ps.Play();
  // Cycles start at 0, 0.2, 0.4, 0.6 and 0.8, so 5 bursts of 3 have fired. Stopping at 0.9,
  // mid-cycle, keeps the count clear of frame rounding, and with a lifetime of 10 none has died.
  StepSeconds(0.9);
  EXPECT_EQ(ps.particleCount(), 15) << "a burst every cycle";
  ps.maxParticles = 20;
  ps.rateOverTime = 600;
  StepSeconds(0.5);
  // The rate alone asks for 600 * 0.5 = 300 more, so the cap of 20 is what holds the count.
  EXPECT_EQ(ps.particleCount(), 20);
  ps.Stop(true);
  EXPECT_FALSE(ps.isPlaying());

  // A single long step still fires every burst of the cycle once.
  auto& slow = Make(false);
  slow.duration = 1;
  slow.bursts = {{0.1f, 2}, {0.9f, 4}};
  slow.Play();
  // One step of 5 s jumps past the whole 1 s cycle; both bursts, 2 + 4, must still count, and once
  // only.
  slow.Simulate(5.0f);
  EXPECT_EQ(slow.particleCount(), 6);
}

TEST_F(ParticleTest, InstantiatedCopyOfALiveSystemPlaysAfresh) {
  auto& ps = Make(true);
  // Make has already started the system, but the list still takes effect because the burst at time
  // 0 is handled in the first step.
  ps.bursts = {{0, 4}};
  StepFrames(2);
  ASSERT_EQ(ps.particleCount(), 4);
  auto& copy = world().Instantiate(ps);
  EXPECT_EQ(copy.particleCount(), 0) << "particles are not copied";
  StepFrames(1);
  EXPECT_EQ(copy.particleCount(), 4) << "the copy plays on creation";
}

TEST_F(ParticleTest, ColourAndSizeOverLife) {
  auto& ps = Make(false);
  ps.startColor = Color(1, 0.5f, 0, 1);
  ps.startSize = 2;
  ps.startSizeRandom = 0;
  ps.colorOverLifetime = true;
  ps.colorStart = Color::White();
  ps.colorEnd = Color(1, 1, 1, 0);
  ps.sizeOverLifetime = true;
  ps.sizeStart = 1;
  ps.sizeEnd = 0.5f;
  ps.startLifetime = 2;
  ps.Emit(1);
  ps.Simulate(1.0f);
  // At 1.0 of a 2.0 lifetime the mix is halfway: alpha is 1 * 0.5, green stays 0.5 * 1, and size
  // is 2 * 0.75 = 1.5. startSizeRandom = 0 makes the size exact.
  ASSERT_EQ(ps.particleCount(), 1);
  const auto& p = ps.particles()[0];
  EXPECT_NEAR(ps.ParticleColor(p).a, 0.5f, 1e-4f);
  EXPECT_NEAR(ps.ParticleColor(p).g, 0.5f, 1e-4f);
  EXPECT_NEAR(ps.ParticleSize(p), 1.5f, 1e-4f);
}

}  // namespace
}  // namespace sky::testing
