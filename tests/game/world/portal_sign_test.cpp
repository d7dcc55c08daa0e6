// The portal (opens at the wins threshold, teleports only with a destination)
// and the summit sign (conquered once the roof's trophy is gone).
#include "engine/render/components.h"
#include "game/world/portal_controller.h"
#include "game/world/summit_sign.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

// These are compared with the label texts and log lines the controllers produce, so rewording one
// there means changing it here.
constexpr const char* kComingSoon = "NEW LOCATION\nCOMING SOON!!!";
constexpr const char* kAlreadyOpen = "GameManager: PortalController не назначен или портал уже открыт.";
constexpr const char* kConquered = "The skyscraper has been conquered";
constexpr const char* kAwaits = "1 win awaits you on top of the skyscraper";
constexpr const char* kDecorationGone = "SignController: Анимированный объект удалён со сцены.";

// The pointers refer to objects of the current world. After ResetWorld they are stale until Make
// fills them again.
class Portal : public WorldTest {
 protected:
  PortalController* portal = nullptr;
  BonusSparkle* sparkle = nullptr;
  sky::GameObject* point = nullptr;

  PortalController& Make(bool destination) {
    auto& go = world().CreateObject("Portal");
    go.transform().SetPosition({0, 0, 0});
    auto& box = go.AddComponent<sky::BoxCollider>();
    // The 3 x 4 x 1 box around the origin is what a mover placed at (0, 1, 0) touches.
    box.isTrigger = true;
    box.size = {3, 4, 1};
    auto& p = go.AddComponent<PortalController>();
    auto& fx = world().CreateObject("Sparkle", &go);
    sparkle = &fx.AddComponent<BonusSparkle>();
    sparkle->sparkleEffect = &fx.AddComponent<sky::ParticleSystem>();
    p.sparkleScript = sparkle;
    p.portalStatusText = &world().CreateObject("Status", &go).AddComponent<sky::Label>();
    point = &world().CreateObject("Destination");
    // About 70 units from the portal, so a teleport cannot be mistaken for ordinary movement.
    point->transform().SetPosition({50, 2, 50});
    p.teleportLocation = point;
    p.isDestinationAvailable = destination;
    portal = &p;
    return p;
  }
};

// The portal has two ways to open: the game manager opens it during the win that reaches the
// threshold, or the portal notices the count on its own update. Both must end in the same state,
// sparkle and text included.
TEST_F(Portal, OpensAtTheThresholdByTheWinOrByItselfAfterALoad) {
  struct Case {
    const char* how;
    bool throughWin;
  };
  const Case cases[] = {{"the third win", true}, {"a load restoring three wins", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ResetWorld();
    auto& g = Game();
    g.WinsToOpenPortal = 3;
    // This link is what lets a win open the portal directly, without waiting for a frame.
    g.portalController = &Make(false);
    StepFrames(2);
    // One short of the threshold of three, so the portal must still be closed.
    g.ApplyWinBonus(2);
    StepFrames(1);
    EXPECT_FALSE(portal->isOpen);
    EXPECT_FALSE(sparkle->isActivated);
    if (c.throughWin) {
      g.ApplyWinBonus(1);
      EXPECT_TRUE(portal->isOpen) << "in the same frame";
    } else {
      // Written directly, as a load would, so ApplyWinBonus never gets to open the portal.
      g.Wins = 3;
      StepFrames(1);
      EXPECT_TRUE(portal->isOpen) << "by its own check the next frame";
    }
    EXPECT_TRUE(sparkle->isActivated);
    EXPECT_EQ(portal->portalStatusText->text(), kComingSoon);
    // A further win on an open portal leaves it open and logs a warning.
    g.ApplyWinBonus(1);
    EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, kAlreadyOpen));
    EXPECT_TRUE(portal->isOpen);
  }
}

TEST_F(Portal, AnOpenPortalTeleportsThePlayerOnlyWithADestination) {
  struct Case {
    bool destination;
    bool playerMoved;
  };
  const Case cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    ResetWorld();
    auto& g = Game();
    // Set before the portal exists, and the manager is not linked to it, so it opens by its own
    // check.
    g.Wins = 5;
    Make(c.destination);
    auto& player = Mover("Player", {-20, 0, 0});
    auto& bot = Mover("Bot", {20, 0, 0});
    StepFrames(2);
    // Without this the case with no destination would pass on a closed portal as well.
    ASSERT_TRUE(portal->isOpen);
    MoveTo(bot, {0, 1, 0});
    StepFrames(1);
    // A teleported bot would be right at the point; one that walks through stays near the origin.
    EXPECT_GT(glm::distance(bot.transform().position(), point->transform().position()), 10.0f) << "bots walk through";
    MoveTo(player, {0, 1, 0});
    StepFrames(1);
    // Compares two booleans: arrival within half a unit has to match the case, so staying put is
    // checked as strictly as moving.
    EXPECT_EQ(glm::distance(player.transform().position(), point->transform().position()) < 0.5f, c.playerMoved);
  }
}

// Game() is not called, so there is no manager instance to read wins from; the portal reports it
// and stays closed.
TEST_F(Portal, WithoutAGameManagerTheStatusIsUnavailable) {
  Make(false);
  StepFrames(1);
  EXPECT_EQ(portal->portalStatusText->text(), "The portal status is unavailable.");
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "PortalController: GameManager.Instance is null."));
  EXPECT_FALSE(portal->isOpen);
}

TEST_F(Portal, ADestinationWithoutAPointAndATeleportWithoutAMoverAreLogged) {
  Game();
  // Cleared before the first frame, so the portal never sees a valid point when it checks its
  // setup.
  Make(true).teleportLocation = nullptr;
  StepFrames(1);
  EXPECT_TRUE(log().Contains("PortalController: Включена телепортация, но teleportLocation не назначен в Inspector."));
  // Put back so that the missing mover is what stops the teleport, not the missing point.
  portal->teleportLocation = point;
  auto& statue = world().CreateObject("Statue");
  portal->TeleportPlayer(statue);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "PortalController: у игрока нет CharacterController."));
  EXPECT_EQ(statue.transform().position(), sky::Vec3(0));
}

class Sign : public WorldTest {
 protected:
  // Either argument may be null, which leaves that reference unassigned.
  SignController& Make(sky::GameObject* trophy, sky::GameObject* decoration) {
    auto& go = world().CreateObject("SummitSign");
    auto& s = go.AddComponent<SignController>();
    s.signText = &world().CreateObject("Text", &go).AddComponent<sky::Label>();
    s.winCupIcon = trophy;
    s.animatedObject = decoration;
    return s;
  }
};

TEST_F(Sign, TurnsConqueredTheFrameAfterTheTrophyGoesAndDropsItsDecorationOnce) {
  auto& zone = world().CreateObject("Tower_WinZone");
  // A child of the zone, so destroying the zone takes the trophy with it.
  auto& trophy = world().CreateObject("Trophy", &zone);
  auto& decoration = world().CreateObject("Spinner");
  SignController& s = Make(&trophy, &decoration);
  sky::Ref<sky::GameObject> deco = &decoration;
  StepFrames(2);
  EXPECT_EQ(s.signText->text(), kAwaits);
  EXPECT_FALSE(s.conquered());
  world().Destroy(&zone);  // the single-use zone removing itself after its win
  // One frame for the destruction to take effect and one for the sign to notice it.
  StepFrames(1);
  StepFrames(1);
  EXPECT_EQ(s.signText->text(), kConquered);
  EXPECT_FALSE(deco);
  EXPECT_TRUE(s.isAnimatedObjectDeleted);
  // The trophy stays missing in these frames, yet the removal must not be logged again.
  StepFrames(5);
  EXPECT_EQ(log().Count(kDecorationGone), 1);
}

// A trophy never assigned looks the same to the sign as one already taken, so it reads conquered
// and adds an error. With no decoration there is no removal to log.
TEST_F(Sign, ASignWithoutItsTrophyLogsItAndReadsConquered) {
  SignController& s = Make(nullptr, nullptr);
  StepFrames(2);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "SignController: winCupIcon не назначен в инспекторе."));
  EXPECT_EQ(s.signText->text(), kConquered);
  EXPECT_EQ(log().Count(kDecorationGone), 0);
}

}  // namespace
}  // namespace game::testing
