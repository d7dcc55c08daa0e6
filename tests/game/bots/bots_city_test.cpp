// Bots and boards in the city of the tests: the navigation mesh off the first
// frame, the first bot with it, the boards, and every tower's waypoints within
// a strong bot's reach of the one before.
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/ui/ui.h"
#include "game/bots/bot_spawn_manager.h"
#include "game/bots/bots_setup.h"
#include "game/bots/leaderboard.h"
#include "game/city/city_scene.h"
#include "game/city/climb_curve.h"
#include "game/core/core_setup.h"
#include "game/ui/hud_builder.h"
#include "game/ui/hud_button_bar.h"
#include "game/ui/player_ui_manager.h"
#include "game/world/climb_loop.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

class BotsCity : public BotsTest {
 protected:
  void SetUp() override { Load("TestCity"); }
  void Load(const std::string& sceneName) {
    CityOptions o;
    AddCore(o);
    AddHud(o);
    AddClimbLoop(o);
    AddBots(o);
    o.extensions.push_back({.name = "test", .link = [this](CityBuild& b) {
                              scene = b.scene;
                              bots = *b.Find<Bots>();
                              hud = *b.Find<Hud>();
                            }});
    RegisterCityScenes(world(), o);
    world().LoadScene(sceneName);
  }
  // The bot's jump height for a rise (the default: half the rise).
  using JumpHeightFor = float (*)(float rise);
  static float HalfTheRise(float rise) { return std::max(3.0f, rise * 0.5f); }
  void CheckWaypointsOf(const std::vector<std::string>& only, JumpHeightFor jumpHeight = HalfTheRise);
  std::vector<BotController*> Live() { return world().FindObjectsOfType<BotController>(); }
  CityScene scene;
  Bots bots;
  Hud hud;
};

TEST_F(BotsCity, TheMeshIsBuiltOffTheFirstFramesAndTheFirstBotComesWithIt) {
  ASSERT_TRUE(bots.spawner && bots.navMesh);
  EXPECT_TRUE(sky::NavMesh::building());
  StepFrames(1);
  EXPECT_FALSE(sky::NavMesh::available());  // the first frame did not wait for it
  EXPECT_TRUE(Live().empty());
  ASSERT_TRUE(StepUntil([] { return sky::NavMesh::available(); }, 120));
  EXPECT_NEAR(world().time().time, 1.0, 0.05);  // taken in at its set time
  EXPECT_GT(sky::NavMesh::polygonCount(), 0);
  StepFrames(1);
  ASSERT_EQ(Live().size(), 1u);
  BotController* bot = Live()[0];
  EXPECT_FALSE(bot->randomName.empty());
  EXPECT_TRUE(bot->gameObject().CompareTag("Bot"));
  // A bot standing on the plaza is on the mesh.
  sky::NavMeshHit hit;
  EXPECT_TRUE(sky::NavMesh::SamplePosition(bot->transform().position(), hit, 1));
}

TEST_F(BotsCity, FourBoardsRankThePlayerAmongTheBots) {
  ASSERT_EQ(bots.boards.size(), 4u);
  StepSeconds(3);
  const char* types[] = {"Wins", "Jumps", "Height", "Rebirth"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(types[i]);
    LeaderboardController* b = bots.boards[i];
    EXPECT_STREQ(LeaderboardTypeName(b->leaderboardType), types[i]);
    EXPECT_GE(b->refreshCount(), 1);
    EXPECT_EQ(b->rowPool.size(), 20u);
    bool player = false;
    for (auto& e : b->shown()) player = player || e.IsPlayer;
    EXPECT_TRUE(player);
    // Within the plaza, on the ground.
    sky::Vec3 p = b->transform().position();
    EXPECT_LE(std::fabs(p.x - scene.plazaCenter.x), scene.plazaSize.x / 2);
    EXPECT_LE(std::fabs(p.z - scene.plazaCenter.y), scene.plazaSize.y / 2);
  }
}

// Every waypoint can be reached from the one before by a bot whose jump height
// is half the rise (3 jumps: 1.5 times the rise; in the shipped city the one its
// climb curve gives): it gets there over the
// balcony, not under it; and the last one leads onto the roof and its win.
void BotsCity::CheckWaypointsOf(const std::vector<std::string>& only, JumpHeightFor jumpHeight) {
  StepFrames(1);
  bots.spawner->maxBots = 0;
  for (sky::GameObject* tower : scene.skyscrapers) {
    if (!only.empty() && std::find(only.begin(), only.end(), tower->name()) == only.end()) continue;
    std::vector<sky::Ref<sky::GameObject>> wps;
    {
      auto& tmp = world().CreateObject("Probe");
      auto& b = tmp.AddComponent<BotBehavior>();
      wps = b.GetSortedWaypoints(*tower);
      world().Destroy(&tmp);
    }
    ASSERT_GE(wps.size(), 2u) << tower->name();
    for (std::size_t i = 0; i < wps.size(); ++i) {
      SCOPED_TRACE(tower->name() + " to " + wps[i]->name());
      // The start: the waypoint before (its balcony), or the street in front of the first.
      sky::Vec3 from;
      if (i == 0) {
        sky::Vec3 out = wps[0]->transform().position() - tower->transform().position();
        out.y = 0;
        from = wps[0]->transform().position() + glm::normalize(out) * 8.0f;
        from.y = 0.1f;
      } else {
        from = wps[i - 1]->transform().position();
      }
      const float rise = wps[i]->transform().position().y - from.y;
      auto& bot = world().Instantiate(*bots.spawner->Template(), from, sky::QuatIdentity());
      auto* body = bot.GetComponent<BotController>();
      auto* brain = bot.GetComponent<BotBehavior>();
      brain->initialBonusMin = brain->initialBonusMax = 0;
      brain->randomStopIntervalMin = brain->randomStopIntervalMax = 1e6f;
      body->maxJumpCount = 3;
      body->maxJumpHeight = jumpHeight(rise);
      StepFrames(1);
      brain->targetSkyscraper = tower;
      brain->waypoints = wps;
      brain->currentWaypointIndex = static_cast<int>(i);
      brain->currentState = BotState::Climbing;
      const bool roof = i + 1 == wps.size();
      const int winsBefore = body->botWins;
      // Reached: the bot is put on the waypoint's x and z; it must be there at
      // the balcony's height or above (over it, not under it).
      float arrivedAt = -1e9f;
      const bool made = StepUntil(
          [&] {
            const sky::Vec3 p = bot.transform().position(), w = wps[i]->transform().position();
            if (arrivedAt < -1e8f && std::fabs(p.x - w.x) < 1e-3f && std::fabs(p.z - w.z) < 1e-3f) arrivedAt = p.y;
            if (roof) return body->botWins > winsBefore;
            return brain->currentWaypointIndex > static_cast<int>(i);
          },
          60 * 12);
      EXPECT_TRUE(made) << "bot at " << bot.transform().position().x << ", " << bot.transform().position().y << ", "
                        << bot.transform().position().z << " state " << BotStateName(brain->currentState);
      if (made && !roof) {
        EXPECT_GE(arrivedAt, wps[i]->transform().position().y - 0.6f);
      }
      world().Destroy(&bot);
      StepFrames(1);
    }
  }
}

TEST_F(BotsCity, EachWaypointIsWithinReachOfTheOneBefore) { CheckWaypointsOf({}); }

// The shipped city, every tower: a bot with three jumps and the jump height
// the climb curve gives for each rise at the bots' rhythm (a jump a second),
// with a little to spare for the walk over the balcony's edge.
class ShippedCity : public BotsCity {
 protected:
  void SetUp() override { Load("City"); }
  static float CurveJumpHeight(float rise) { return std::max(3.0f, BotJumpHeightToClear(rise, 3) * 1.15f); }
};

// The boards seen from the spawn's camera, on a desktop window and on a phone
// held upright: the ones in view are whole, apart, clear of the HUD's button
// column down the right edge and of the player's own labels; the rest are
// wholly out of view (never cut at an edge).
class ShippedCityScreens : public ShippedCity {
 protected:
  void SetUp() override {}
  void TearDown() override { sky::Input::SetIsPhone(false); }
};

TEST_F(ShippedCityScreens, TheBoardsInViewAtTheSpawnAreWholeAndClearOfTheHud) {
  struct Case {
    const char* name;
    int w, h;
    bool phone;
    std::vector<LeaderboardType> inView;
  };
  const Case cases[] = {
      {"desktop 1280x720", 1280, 720, false,
       {LeaderboardType::Wins, LeaderboardType::Jumps, LeaderboardType::Height, LeaderboardType::Rebirth}},
      {"phone 720x1280", 720, 1280, true, {LeaderboardType::Jumps, LeaderboardType::Height}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    sky::Input::SetIsPhone(c.phone);
    sky::Screen::Of(world()).Set(c.w, c.h);
    auto& ui = sky::UiSystem::Of(world());
    ui.SetScreenSize(c.w, c.h);
    Load("City");
    StepFrames(2);
    ASSERT_NE(sky::Camera::main(), nullptr);
    ui.SetWorldCamera(sky::Camera::main()->viewProjectionMatrix());
    ui.UpdateLayout();

    // The button column: its captions reach about 85 units left of the buttons'
    // centres, on a HUD scaled by the shorter side of a 1920 x 1080 reference.
    const float columnLeft = c.w - (kit::HudButtonBar{}.right + 85) * std::min(c.w, c.h) / 1080.0f;
    // The player's name as drawn (its box is wider than the text).
    sky::Label& nick = *hud.playerUi->PlayerNickName;
    const sky::Rect box = nick.GetComponent<sky::RectTransform>()->ScreenRect();
    const float textWidth = nick.preferredWidth() * box.width / nick.GetComponent<sky::RectTransform>()->rect().width;
    const sky::Rect name = sky::Rect::MinMax({box.center().x - textWidth / 2, box.y},
                                             {box.center().x + textWidth / 2, box.yMax()});
    ASSERT_GT(name.width, 20);

    std::vector<sky::Rect> shown;
    for (LeaderboardController* board : bots.boards) {
      SCOPED_TRACE(LeaderboardTypeName(board->leaderboardType));
      sky::GameObject* face = board->transform().Find("Board") ? &board->transform().Find("Board")->gameObject() : nullptr;
      ASSERT_NE(face, nullptr);
      const sky::Rect r = face->GetComponent<sky::RectTransform>()->ScreenRect();
      const bool inView = std::find(c.inView.begin(), c.inView.end(), board->leaderboardType) != c.inView.end();
      if (!inView) {
        EXPECT_TRUE(r.xMax() <= 0 || r.x >= c.w) << "cut at the edge of the view";
        continue;
      }
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.xMax(), columnLeft);
      EXPECT_LE(r.yMax(), c.h);
      EXPECT_FALSE(r.Overlaps(name)) << "the player's name over the board";
      for (const sky::Rect& other : shown) EXPECT_FALSE(r.Overlaps(other));
      // Big enough to read: a row of text at least 14 pixels high.
      EXPECT_GE(r.height * 42 / kBoardFaceHeight, 14.0f);
      shown.push_back(r);
    }
  }
}

TEST_F(ShippedCity, EachWaypointOfTheLowTowersIsWithinReachOfTheOneBefore) {
  CheckWaypointsOf({"Tower01", "Tower02", "Tower03", "Tower04"}, CurveJumpHeight);
}
TEST_F(ShippedCity, EachWaypointOfTheMiddleTowersIsWithinReachOfTheOneBefore) {
  CheckWaypointsOf({"Tower05", "Tower06", "Tower07", "Tower08"}, CurveJumpHeight);
}
TEST_F(ShippedCity, EachWaypointOfTheTallTowersIsWithinReachOfTheOneBefore) {
  CheckWaypointsOf({"Tower09", "Tower10", "Tower11", "Tower12"}, CurveJumpHeight);
}

}  // namespace
}  // namespace game::testing
