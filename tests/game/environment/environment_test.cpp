// The sky by zone and height, the backdrop, labels that face the camera, the
// three-line label, the version label and the creative-mode keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/version.h"
#include "engine/input/input_system.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/ui.h"
#include "game/core/game_manager.h"
#include "game/core/links.h"
#include "game/core/player_controller.h"
#include "game/environment/creative_mode.h"
#include "game/environment/sky_zones.h"
#include "game/environment/world_labels.h"
#include "tests/support/game_test_context.h"

namespace game::testing {
namespace {

TEST(HeightFactorTest, ClampsAndStepsWhereTheHeightsMeet) {
  struct Case {
    float y, start, end, t;
  };
  // Below the start gives 0 and above the end gives 1, with a straight line between: 500 in
  // 0..1000 is 0.5. When start and end are both 100 there is no range to divide by, so the result
  // jumps from 0 at 99 to 1 at 100. A NaN height counts as 0 and does not spread into colours or
  // exposures.
  const Case cases[] = {{-5, 0, 1000, 0},   {0, 0, 1000, 0},  {500, 0, 1000, 0.5f}, {1000, 0, 1000, 1},
                        {2000, 0, 1000, 1}, {99, 100, 100, 0}, {100, 100, 100, 1},  {101, 100, 100, 1},
                        {std::numeric_limits<float>::quiet_NaN(), 0, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + " in " + std::to_string(c.start) + ".." + std::to_string(c.end));
    const float t = HeightFactor(c.y, c.start, c.end);
    EXPECT_FALSE(std::isnan(t));
    EXPECT_FLOAT_EQ(t, c.t);
  }
}

// Gives each test a world with a main camera. The tests add the component they check, move the
// camera and let a frame pass before they look at the result. The creative-mode tests further down
// use the same fixture.
class SkyTest : public sky::testing::GameTestContext {
 protected:
  void SetUp() override {
    auto& camObj = world().CreateObject("Main Camera");
    // The controllers under test are not handed this camera, so they have to find it themselves;
    // the tag marks it as the main one.
    camObj.SetTag("MainCamera");
    cam = &camObj.AddComponent<sky::Camera>();
  }
  // A zone whose footprint is a renderer's bounds of `size` at (x, z).
  SkyboxZone Zone(const char* name, float x, float z, float size) {
    auto& g = world().CreateObject(name);
    g.transform().SetPosition({x, 0, z});
    g.transform().SetLocalScale({size, 1, size});
    auto& r = g.AddComponent<sky::MeshRenderer>();
    r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Box);
    SkyboxZone zone;
    zone.zoneName = name;
    zone.ground = &g;
    zone.skyboxMaterial = sky::Material::Create(sky::ShaderKind::Sky);
    // Exposure runs from 1 to 2 over heights 0 to 100, so the expected value is 1 + height / 100,
    // held at 2 above that.
    zone.minExposure = 1;
    zone.maxExposure = 2;
    zone.startHeight = 0;
    zone.endHeight = 100;
    return zone;
  }
  // The frame after the move lets the controllers see the new position; without it a test would
  // read the result for the old one.
  void CameraAt(sky::Vec3 p) {
    cam->transform().SetPosition(p);
    StepFrames(1);
  }
  sky::Camera* cam = nullptr;
};

TEST_F(SkyTest, TheFirstZoneThatHoldsTheCameraGivesTheSkyAndItsExposureFollowsTheHeight) {
  auto& c = world().CreateObject("Sky").AddComponent<SkyboxController>();
  // With no margin around the zones their edges lie exactly at the footprints: A covers x from -10
  // to 10, B from -5 to 15 and C from 90 to 110.
  c.zoneBuffer = 0;
  c.skyboxZones = {Zone("A", 0, 0, 20), Zone("B", 5, 0, 20), Zone("C", 100, 0, 20)};
  auto a = c.skyboxZones[0].skyboxMaterial, cc = c.skyboxZones[2].skyboxMaterial;
  CameraAt({6, 0, 0});  // in A and B: A comes first
  EXPECT_EQ(c.currentZoneIndex, 0);
  EXPECT_EQ(sky::RenderSettings::skybox(), a);
  EXPECT_FLOAT_EQ(a->GetFloat("_Exposure"), 1);
  CameraAt({6, 50, 0});
  // Halfway up the range: 1 + 50 / 100.
  EXPECT_FLOAT_EQ(a->GetFloat("_Exposure"), 1.5f);
  CameraAt({100, 500, 0});  // any height: the ground plane decides the zone
  EXPECT_EQ(c.currentZoneIndex, 2);
  EXPECT_EQ(sky::RenderSettings::skybox(), cc);
  // Height 500 is far beyond the zone's end of 100, so the exposure stays at its maximum of 2.
  EXPECT_FLOAT_EQ(cc->GetFloat("_Exposure"), 2);
  CameraAt({300, 20, 0});  // outside every zone: the last sky stays and follows the height
  EXPECT_EQ(c.currentZoneIndex, 2);
  EXPECT_FLOAT_EQ(cc->GetFloat("_Exposure"), 1.2f);
}

TEST_F(SkyTest, AZoneWithMissingReferencesSwitchesTheControllerOff) {
  auto& c = world().CreateObject("Sky").AddComponent<SkyboxController>();
  SkyboxZone broken = Zone("Broken", 0, 0, 10);
  // The rest of the zone is complete, so the missing material alone must be enough to raise the
  // error and switch the controller off.
  broken.skyboxMaterial.reset();
  c.skyboxZones = {broken};
  StepFrames(2);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "SkyboxController: Missing references in zone Broken"));
  EXPECT_FALSE(c.enabled());
}

TEST_F(SkyTest, TheBackdropBlendsFromGroundToSpaceColour) {
  auto& b = world().CreateObject("Backdrop").AddComponent<BackgroundColorChanger>();
  CameraAt({0, 500, 0});
  // Height 500 is the middle of the default range, so each channel is the average of the two
  // colours. For red that is half of 0.53 and 0, the two ends that the checks below pin down.
  EXPECT_NEAR(cam->backgroundColor.r, 0.265f, 1e-5);
  EXPECT_NEAR(cam->backgroundColor.g, 0.405f, 1e-5);
  EXPECT_NEAR(cam->backgroundColor.b, 0.46f, 1e-5);
  EXPECT_NEAR(cam->backgroundColor.a, 1, 1e-5);
  b.startHeight = b.endHeight = 200;  // a step, never a division by zero
  CameraAt({0, 199, 0});
  EXPECT_NEAR(cam->backgroundColor.r, 0.53f, 1e-5);
  CameraAt({0, 200, 0});
  EXPECT_NEAR(cam->backgroundColor.r, 0, 1e-5);
}

TEST_F(SkyTest, ABillboardShowsTheCameraTheSameFaceFromEverySide) {
  auto& sign = world().CreateObject("Sign");
  sign.transform().SetPosition({0, 10, 0});
  sign.AddComponent<HighlightTextBillboard>();
  // The four places lie on different sides and at different heights, so the sign has to follow the
  // camera's tilt as well as its turn.
  for (sky::Vec3 from : {sky::Vec3(0, 12, -20), sky::Vec3(20, 8, 0), sky::Vec3(0, 10, 20), sky::Vec3(-20, 15, 0)}) {
    SCOPED_TRACE(std::to_string(from.x) + "," + std::to_string(from.z));
    cam->transform().SetPosition(from);
    cam->transform().LookAt(sky::Vec3(0, 10, 0));
    StepFrames(1);
    // The sign faces the same way as the camera and not back towards it. Comparing the up
    // directions too rules out a sign that is rolled about the line of sight.
    EXPECT_NEAR(glm::dot(sign.transform().forward(), cam->transform().forward()), 1, 1e-4);
    EXPECT_NEAR(glm::dot(sign.transform().up(), cam->transform().up()), 1, 1e-4);
  }
}

TEST_F(SkyTest, TheThreeLineLabelAndTheVersionLabel) {
  auto& go = world().CreateObject("Label");
  auto& name = world().CreateObject("Name", &go).AddComponent<sky::Label>();
  auto& rate = world().CreateObject("Rate", &go).AddComponent<sky::Label>();
  auto& price = world().CreateObject("Price", &go).AddComponent<sky::Label>();
  auto& h = go.AddComponent<HighlightTextController>();
  h.staminaTextDisplay = &name;
  h.staminaEarningTextDisplay = &rate;
  h.priceTextDisplay = &price;
  h.SetText("Gym", 12.6f, 1500);
  EXPECT_EQ(name.text(), "<size=0.25>Gym</size>");
  // The rate is rounded to a whole number, so 12.6 is shown as 13.
  EXPECT_EQ(rate.text(), "<size=0.1>(+13 в сек)</size>");
  EXPECT_EQ(price.text(), "<size=0.2>$1500</size>");
  h.priceTextDisplay = nullptr;
  h.SetText("Pool", 1, 2);  // an absent label is skipped
  EXPECT_EQ(name.text(), "<size=0.25>Pool</size>");

  auto& v = world().CreateObject("Version");
  auto& vl = v.AddComponent<sky::Label>();
  v.AddComponent<BundleVersionDisplay>().versionText = &vl;
  StepFrames(1);
  EXPECT_EQ(vl.text(), "v." + std::string(sky::VersionText()));
}

TEST_F(SkyTest, CreativeKeysActOnlyWhileTheModeIsOn) {
  auto& gm = world().CreateObject("GameManager").AddComponent<GameManager>();
  // The manager gets its first frame before the starting values are read, so anything it sets up
  // then is not taken for the effect of a key.
  StepFrames(1);
  auto& tool = world().CreateObject("CreativeMode").AddComponent<CreativeModeTool>();
  auto& input = world().System<sky::InputSystem>();
  const int jumps = gm.MaxJumpCount, wins = gm.Wins;
  const float height = gm.MaxJumpHeight;
  // Holds the key for one frame and releases it for another, so that the next press of the same
  // key counts as a new one.
  auto press = [&](sky::Key k) {
    input.InjectKey(k, true);
    StepFrames(1);
    input.InjectKey(k, false);
    StepFrames(1);
  };
  // With the mode off the same three keys must change nothing. This also shows that the gains
  // below come from the mode and not from some other reader of the keys.
  for (sky::Key k : {sky::Key::E, sky::Key::T, sky::Key::Q}) press(k);
  EXPECT_EQ(gm.MaxJumpCount, jumps);
  EXPECT_EQ(gm.Wins, wins);
  tool.isCreativeModeEnabled = true;
  for (sky::Key k : {sky::Key::E, sky::Key::T, sky::Key::Q}) press(k);
  EXPECT_EQ(gm.MaxJumpCount, jumps + 1);
  // The bonus logged as 10 m is 1000 in MaxJumpHeight, the same hundred to one that the jump
  // itself uses.
  EXPECT_FLOAT_EQ(gm.MaxJumpHeight, height + 1000);
  EXPECT_EQ(gm.Wins, wins + 1);
  EXPECT_TRUE(log().Contains("CreativeMode: Добавлен 1 Jump Bonus"));
  EXPECT_TRUE(log().Contains("CreativeMode: Добавлено 10м Height Bonus"));
  EXPECT_TRUE(log().Contains("CreativeMode: Добавлен 1 Win"));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// A fake outfit shop that keeps its state in a flag. OpenShop does not call OnShopOpen, so the
// count in prepared shows whether the creative tool makes that call itself.
struct ShopScreen : sky::Component, IOutfitShopScreen {
  bool open = false;
  int prepared = 0;
  bool IsShopOpen() const override { return open; }
  void OnShopOpen() override { ++prepared; }
  void OpenShop() override { open = true; }
  void CloseShop() override { open = false; }
};

TEST_F(SkyTest, TheShopKeyPressedTwiceOpensThenClosesTheOutfitShop) {
  auto& shop = world().CreateObject("Shop").AddComponent<ShopScreen>();
  // This fake does not bind itself, so the test does it; the tool finds the shop through the link.
  Link<IOutfitShopScreen>::Bind(&shop, shop);
  auto& tool = world().CreateObject("CreativeMode").AddComponent<CreativeModeTool>();
  tool.isCreativeModeEnabled = true;
  auto& input = world().System<sky::InputSystem>();
  // The release is a frame of its own. Without it the second call would look like a key still
  // held, and the shop would not close.
  auto press = [&] {
    input.InjectKey(sky::Key::F, true);
    StepFrames(1);
    input.InjectKey(sky::Key::F, false);
    StepFrames(1);
  };
  press();
  EXPECT_TRUE(shop.open);
  EXPECT_EQ(shop.prepared, 1);
  EXPECT_TRUE(log().Contains("CreativeMode: Магазин открыт"));
  press();
  EXPECT_FALSE(shop.open);
  EXPECT_TRUE(log().Contains("CreativeMode: Магазин закрыт"));
}

TEST_F(SkyTest, CreativeKeysGiveWayToATextFieldBeingEdited) {
  auto& gm = world().CreateObject("GameManager").AddComponent<GameManager>();
  auto& shop = world().CreateObject("Shop").AddComponent<ShopScreen>();
  shop.open = true;  // the outfit shop, its name field being edited
  Link<IOutfitShopScreen>::Bind(&shop, shop);
  // The field is placed under a canvas, with rect transforms on both, as a text field on a real
  // screen would be.
  auto& canvas = world().CreateObject("Canvas");
  canvas.AddComponent<sky::RectTransform>();
  canvas.AddComponent<sky::Canvas>();
  auto& fieldObject = world().CreateObject("NameInput", &canvas);
  fieldObject.AddComponent<sky::RectTransform>();
  auto& field = fieldObject.AddComponent<sky::InputField>();
  auto& tool = world().CreateObject("CreativeMode").AddComponent<CreativeModeTool>();
  tool.isCreativeModeEnabled = true;
  StepFrames(1);
  field.ActivateInputField();
  // Focus is the condition under test, so there is no point in going on without it.
  ASSERT_TRUE(field.isFocused());
  const int jumps = gm.MaxJumpCount, wins = gm.Wins;
  auto& input = world().System<sky::InputSystem>();
  // With the mode on, each of these keys would act if the field were not being edited: F would
  // close the shop, and E and Q would raise the numbers compared below.
  for (sky::Key k : {sky::Key::F, sky::Key::E, sky::Key::Q}) {
    input.InjectKey(k, true);
    StepFrames(1);
    input.InjectKey(k, false);
    StepFrames(1);
  }
  EXPECT_TRUE(shop.open) << "typing an F does not close the shop";
  EXPECT_EQ(gm.MaxJumpCount, jumps);
  EXPECT_EQ(gm.Wins, wins);
  // Only the focus changes here; the mode, the shop and the link stay as they were. The closing
  // shop therefore shows that the field was what held the key back.
  field.DeactivateInputField();
  input.InjectKey(sky::Key::F, true);
  StepFrames(1);
  EXPECT_FALSE(shop.open) << "the edit over, the key works again";
}

}  // namespace
}  // namespace game::testing
