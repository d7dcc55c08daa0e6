// The roof's keep-height question answered "yes" on the real win zone of the
// city: the advertisement decides, the controls come back on every way out, a
// single-use zone goes, and a save taken before the answer is known records
// the height a "no" leaves.
#include "engine/input/input_system.h"
#include "game/ads/cas_manager.h"
#include "game/ads/platform/ad_network.h"
#include "game/core/player_controller.h"
#include "game/save/core_save_bindings.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

constexpr const char* kHeightKept = "WinController: Сохраняем текущую высоту прыжка.";
constexpr const char* kAdFailed = "WinController: Ошибка показа рекламы";

class KeepHeight : public CityWorldTest {
 protected:
  // What the save's game-state record would hold now.
  float SavedHeight() { return CoreGameState{}.GetGameState().MaxJumpHeight; }
  void StartService(AdNetworkMode mode) {
    AdNetwork::Of(world()).SetMode(mode);
    world().CreateObject("CASManager").AddComponent<CASManager>();
    StepSeconds(1);  // the first loads finish
  }
};

// A key held on the way up is let go when the question opens (as a phone's
// stick is), so the character waits on the plaza instead of walking on behind
// the question; pressed again, it walks at single speed as with any overlay.
TEST_F(KeepHeight, AKeyHeldOnTheWayUpIsLetGoWhileTheQuestionIsOpen) {
  auto& input = world().System<sky::InputSystem>();
  sky::GameObject& player = *scene.player;
  auto level = [&] {
    sky::Vec3 p = player.transform().position();
    return sky::Vec2(p.x, p.z);
  };
  StepSeconds(0.5f);
  input.InjectKey(sky::Key::W, true);
  sky::Vec2 before = level();
  StepSeconds(0.3f);
  ASSERT_GT(glm::distance(level(), before), 1.0f) << "W walks";
  MoveTo(player, ZoneCentre(Lowest()));
  StepFrames(1);
  ASSERT_TRUE(OverlayAny()->activeSelf());
  StepFrames(1);
  before = level();
  StepSeconds(1);
  EXPECT_LT(glm::distance(level(), before), 0.05f) << "standing still behind the question";
  input.InjectKey(sky::Key::W, true);
  before = level();
  StepSeconds(0.4f);
  EXPECT_NEAR(glm::distance(level(), before), 0.4f * PlayerController::Instance()->moveSpeed, 0.5f)
      << "a new press walks at single speed";
  EXPECT_TRUE(OverlayAny()->activeSelf());
}

TEST_F(KeepHeight, YesLetsTheAdvertisementDecideAndControlsComeBackEveryWay) {
  struct Case {
    AdNetworkMode mode;
    float heightAfter;
    const char* line;
  };
  const Case cases[] = {{AdNetworkMode::Instant, 1250, kHeightKept}, {AdNetworkMode::Fill, 1250, kHeightKept},
                        {AdNetworkMode::Skip, 100, kAdFailed},  {AdNetworkMode::NoFill, 100, kAdFailed},
                        {AdNetworkMode::Fail, 100, kAdFailed},  {AdNetworkMode::Throw, 100, kAdFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AdNetworkModeName(c.mode));
    ResetWorld();
    AdNetwork::Of(world()).SetMode(c.mode);
    SetUp();
    StartService(c.mode);
    log().Clear();
    WinController& z = Lowest();
    z.oneTimeWin = true;
    sky::Ref<WinController> zone = &z;
    gm().MaxJumpHeight = 1250;
    MoveTo(*scene.player, ZoneCentre(z));
    StepFrames(1);
    ASSERT_TRUE(OverlayAny()->activeSelf());
    Answer("YesButton")->Click();
    EXPECT_TRUE(StepUntil([&] { return log().Contains(c.line); }, 60 * 40)) << "the advertisement answered";
    StepFrames(2);
    EXPECT_FLOAT_EQ(gm().MaxJumpHeight, c.heightAfter);
    EXPECT_FLOAT_EQ(SavedHeight(), c.heightAfter);
    EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
    EXPECT_FALSE(OverlayAny()->activeSelf());
    EXPECT_FALSE(zone) << "a single-use zone goes once answered";
  }
}

TEST_F(KeepHeight, ASaveWhileTheAnswerIsUnknownRecordsTheHeightANoLeaves) {
  StartService(AdNetworkMode::Fill);
  WinController& z = Lowest();
  gm().MaxJumpHeight = 1250;
  EXPECT_FLOAT_EQ(SavedHeight(), 1250);
  MoveTo(*scene.player, ZoneCentre(z));
  StepFrames(1);
  ASSERT_TRUE(OverlayAny()->activeSelf());
  EXPECT_FLOAT_EQ(gm().MaxJumpHeight, 1250) << "the game still shows the height";
  EXPECT_FLOAT_EQ(SavedHeight(), 100) << "quitting now keeps nothing for free";
  Answer("YesButton")->Click();
  EXPECT_TRUE(StepUntil([&] { return log().Contains(kHeightKept); }, 60 * 40));
  EXPECT_FLOAT_EQ(SavedHeight(), 1250) << "watched: the height is the player's";
}

TEST_F(KeepHeight, AZoneGoneWithItsQuestionOpenLetsSavesRecordTheRealHeightAgain) {
  WinController& z = Lowest();
  gm().MaxJumpHeight = 1250;
  MoveTo(*scene.player, ZoneCentre(z));
  StepFrames(1);
  ASSERT_FLOAT_EQ(SavedHeight(), 100);
  world().Destroy(&z.gameObject());
  StepFrames(1);
  EXPECT_FLOAT_EQ(SavedHeight(), 1250);
}

}  // namespace
}  // namespace game::testing
