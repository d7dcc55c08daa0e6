// The roof's win zone in the city of the tests: wins, teleport, the question
// and its answers, single-use zones, bots, and the buttons' listeners.
#include "engine/audio/audio.h"
#include "game/ads/cas_manager.h"
#include "game/ui/ui_manager.h"
#include "game/ads/platform/ad_network.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

// Arrive() only places the object in the zone. The win, the teleport and the question come with
// the next StepFrames(), so each arrival has to be followed by one.
class WinZone : public CityWorldTest {
 protected:
  void Arrive(sky::GameObject& who, WinController& z) { MoveTo(who, ZoneCentre(z)); }
  sky::Vec3 TeleportPoint() { return world().Find("WinTeleportPoint")->transform().position(); }
};

TEST_F(WinZone, EveryRoofHasAZoneWorthMoreTheHigherItIs) {
  auto zones = Zones();
  ASSERT_EQ(zones.size(), 2u);  // Tower01 (25) and Tower02 (40); the block is no skyscraper
  // The search promises no order by height, so the zones are sorted before the lower is expected
  // to be worth 1 and the higher 2.
  std::sort(zones.begin(), zones.end(), [](auto* a, auto* b) { return a->transform().position().y < b->transform().position().y; });
  EXPECT_EQ(zones[0]->winValue, 1);
  EXPECT_EQ(zones[1]->winValue, 2);
  EXPECT_EQ(zones[1]->winValueText->text(), "2");
  EXPECT_FALSE(OverlayAny()->activeSelf());
  EXPECT_FALSE(log().Contains("WinController: Не все ссылки"));
  EXPECT_FALSE(log().Contains("mainGameCanvas"));
}

TEST_F(WinZone, ArrivalAsksAndNoResetsTheHeight) {
  WinController& z = Lowest();
  gm().MaxJumpHeight = 1250;
  int wins = gm().Wins;
  // The answer buttons may carry other listeners, so the tests compare against the count from
  // before the arrival and not against zero.
  const std::size_t yesBefore = Answer("YesButton")->onClick.count(), noBefore = Answer("NoButton")->onClick.count();
  Arrive(*scene.player, z);
  StepFrames(1);
  EXPECT_EQ(gm().Wins, wins + z.winValue);
  // The win and the teleport happen in the same frame, so the question is put to a player who has
  // already left the roof.
  EXPECT_LT(glm::distance(scene.player->transform().position(), TeleportPoint()), 0.5f);
  EXPECT_TRUE(OverlayAny()->activeSelf());
  // Heights are kept in hundredths of a metre: 1250 reads as 12.5m.
  EXPECT_EQ(z.confirmationText->text(), "<color=#00FF00>12.5m");
  EXPECT_FLOAT_EQ(gm().MaxJumpHeight, 1250) << "untouched until the answer";
  EXPECT_FALSE(PlayerInputManager::Instance()->controlsEnabled);
  EXPECT_TRUE(z.adInProgress);
  EXPECT_EQ(world().FindObjectsOfType<BonusAnimationUI>().size(), 1u) << "the win animation";
  // Entering again while the question is open does nothing.
  Arrive(*scene.player, z);
  StepFrames(1);
  EXPECT_EQ(gm().Wins, wins + z.winValue);
  Answer("NoButton")->Click();
  StepFrames(1);
  // No resets the height to 100, which is one metre.
  EXPECT_FLOAT_EQ(gm().MaxJumpHeight, 100);
  EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
  EXPECT_FALSE(OverlayAny()->activeSelf());
  EXPECT_FALSE(z.adInProgress);
  EXPECT_EQ(Answer("YesButton")->onClick.count(), yesBefore) << "answers are attached only while the question is open";
  EXPECT_EQ(Answer("NoButton")->onClick.count(), noBefore);
  EXPECT_TRUE(log().Contains("WinController: Пользователь нажал No."));
}

TEST_F(WinZone, YesWithoutTheServiceResetsWithAReadyAdvertisementKeeps) {
  struct Case {
    bool service;
    float after;
    const char* line;
  };
  // Without the service Yes cannot be honoured and ends like No, at 100. The case with the service
  // comes second because both share one world and the manager stays once created.
  const Case cases[] = {{false, 100, "WinController: CASManager не найден!"},
                        {true, 1250, "WinController: Сохраняем текущую высоту прыжка."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    if (c.service) {
      AdNetwork::Of(world()).SetMode(AdNetworkMode::Instant);
      world().CreateObject("CASManager").AddComponent<CASManager>();
      StepSeconds(1);
    }
    // Clears what earlier steps logged, so the line looked for below can only come from this
    // case's answer.
    log().Clear();
    WinController& z = Lowest();
    gm().MaxJumpHeight = 1250;
    Arrive(*scene.player, z);
    StepFrames(1);
    ASSERT_TRUE(OverlayAny()->activeSelf());
    Answer("YesButton")->Click();
    StepFrames(2);
    EXPECT_FLOAT_EQ(gm().MaxJumpHeight, c.after);
    EXPECT_TRUE(log().Contains(c.line));
    EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
    EXPECT_FALSE(OverlayAny()->activeSelf());
    MoveTo(*scene.player, TeleportPoint() + sky::Vec3(3, 1, 0));
    StepFrames(2);
  }
}

TEST_F(WinZone, SingleUseZoneGoesAfterTheAnswerEvenWhenABotCameMeanwhile) {
  WinController& z = Lowest();
  z.oneTimeWin = true;
  // The reference turns false once the zone is destroyed, while z itself must not be touched after
  // that.
  sky::Ref<WinController> zone = &z;
  auto& bot = Mover("Bot", {40, 0, 40});
  auto& fake = bot.AddComponent<FakeBot>();
  StepFrames(1);
  const std::size_t noBefore = Answer("NoButton")->onClick.count();
  Arrive(*scene.player, z);
  StepFrames(1);
  ASSERT_TRUE(z.adInProgress);
  // The bot's win uses the zone up, but removing it now would take the player's open question
  // along. The removal therefore waits for the answer.
  Arrive(bot, z);
  StepFrames(2);
  EXPECT_EQ(fake.wins, 1) << "the bot's win counts";
  EXPECT_TRUE(zone) << "still there: its question is open";
  EXPECT_TRUE(OverlayAny()->activeSelf());
  int wins = fake.wins;
  // Places the bot well outside, so that the next arrival is a fresh entry into the spent zone.
  MoveTo(bot, {40, 1, 40});
  StepFrames(1);
  log().Clear();
  Arrive(bot, z);
  StepFrames(1);
  EXPECT_EQ(fake.wins, wins) << "spent: later arrivals find nothing";
  EXPECT_TRUE(log().Contains("WinController: В триггер вошёл коллайдер с тегом Bot")) << "every collider is logged";
  // The line with the tag is written before the zone decides what to do, so it appears even when
  // spent. The missing bot line shows that the handling stopped there.
  EXPECT_FALSE(log().Contains("WinController: Обнаружен бот."));
  Answer("NoButton")->Click();
  StepFrames(2);
  EXPECT_FALSE(zone);
  EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
  EXPECT_EQ(Answer("NoButton")->onClick.count(), noBefore);
}

TEST_F(WinZone, BotsWinTooAndASingleUseZoneGoesAtOnce) {
  WinController& z = Lowest();
  z.oneTimeWin = true;
  // Copied now because the zone is already destroyed when the bot's wins are compared.
  const int value = z.winValue;
  sky::Ref<WinController> zone = &z;
  auto& bot = Mover("Bot", {40, 0, 40});
  auto& fake = bot.AddComponent<FakeBot>();
  // Both values differ from the 1 and 2 expected after the win, so the reset can be seen.
  fake.maxJumpCount = 5;
  fake.maxJumpHeight = 9;
  auto& bare = Mover("Bot", {45, 0, 40});
  StepFrames(1);
  // A tagged bot without the component gets no win and must not use the zone up: the second bot
  // still wins in it.
  Arrive(bare, z);
  StepFrames(1);
  EXPECT_TRUE(log().Contains("WinController: Объект с тегом 'Bot' не содержит компонента BotController."));
  Arrive(bot, z);
  StepFrames(1);
  EXPECT_EQ(fake.maxJumpCount, 1);
  EXPECT_FLOAT_EQ(fake.maxJumpHeight, 2);
  EXPECT_EQ(fake.wins, value);
  EXPECT_LT(glm::distance(bot.transform().position(), TeleportPoint()), 0.5f);
  EXPECT_FALSE(zone);
  EXPECT_FALSE(OverlayAny()->activeSelf()) << "bots are never asked";
}

TEST_F(WinZone, AZoneDestroyedWithItsQuestionOpenLeavesNoHandlerAndGivesControlsBack) {
  WinController& z = Lowest();
  const std::size_t yesBefore = Answer("YesButton")->onClick.count(), noBefore = Answer("NoButton")->onClick.count();
  Arrive(*scene.player, z);
  StepFrames(1);
  // Makes sure the open question really attached a handler, otherwise the counts after the
  // destruction would prove nothing.
  ASSERT_EQ(Answer("YesButton")->onClick.count(), yesBefore + 1);
  // No answer is ever given here, so the dying zone itself has to detach its handlers, hide the
  // panel and give the controls back.
  world().Destroy(&z.gameObject());
  StepFrames(1);
  EXPECT_EQ(Answer("YesButton")->onClick.count(), yesBefore);
  EXPECT_EQ(Answer("NoButton")->onClick.count(), noBefore);
  EXPECT_FALSE(OverlayAny()->activeSelf());
  EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled);
}

TEST_F(WinZone, AnUntaggedColliderIsOnlyLogged) {
  WinController& z = Lowest();
  auto& thing = Mover("Crate", {40, 0, 40});
  StepFrames(1);
  int wins = gm().Wins;
  // The crate is neither player nor bot. It passes through the logging and then ends without a win
  // or a question.
  Arrive(thing, z);
  StepFrames(1);
  EXPECT_TRUE(log().Contains("WinController: В триггер вошёл коллайдер с тегом Crate"));
  EXPECT_EQ(gm().Wins, wins);
  EXPECT_FALSE(OverlayAny()->activeSelf());
}

TEST_F(WinZone, AZoneBuiltWithoutItsPanelLogsAndStillGivesTheWin) {
  // A zone of its own on the plaza with only a teleport point: no question
  // panel, no canvas, no label, no animation.
  auto& point = world().CreateObject("BarePoint");
  // The teleport point is well away from the zone, so the distance check below passes only if the
  // player was really moved.
  point.transform().SetPosition({-20, 0.5f, -20});
  auto& zoneObj = world().CreateObject("BareZone");
  zoneObj.transform().SetPosition({-30, 1, -30});
  zoneObj.AddComponent<sky::BoxCollider>().isTrigger = true;
  auto& z = zoneObj.AddComponent<WinController>();
  // The one reference this zone has. The missing ones are reported at the first frame and again on
  // arrival, which is why the log is cleared in between.
  z.teleportLocation = &point;
  StepFrames(1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "WinController: Не все ссылки установлены в инспекторе."));
  log().Clear();
  const int wins = gm().Wins;
  MoveTo(*scene.player, {-30, 1, -30});
  StepFrames(2);
  // The zone's value was not set here, so its default of one win is what counts.
  EXPECT_EQ(gm().Wins, wins + 1);
  EXPECT_LT(glm::distance(scene.player->transform().position(), point.transform().position()), 0.5f);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "WinController: Не все ссылки установлены в инспекторе."));
  EXPECT_TRUE(PlayerInputManager::Instance()->controlsEnabled) << "no question: the controls stay";
  EXPECT_FALSE(z.adInProgress);
  // With no panel to answer, a pending flag would never be cleared, so the zone must not raise it.
  EXPECT_FALSE(gm().keepHeightAnswerPending);
}

TEST_F(WinZone, TheDumpShowsBonusesZonesAndTheQuestion) {
  // Gives the spawners time to place their bonuses before they are counted.
  StepSeconds(6);
  sky::StateDump::Json d = sky::StateDump::Collect(world())["world"];
  // The small planes of the test city hold fewer than the target at 2 units apart.
  EXPECT_GT(d["heightBonusCount"].get<int>(), 20);
  EXPECT_LE(d["heightBonusCount"].get<int>(), 50);
  EXPECT_EQ(d["heightBonuses"].size(), d["heightBonusCount"].get<std::size_t>());
  EXPECT_EQ(d["winZones"].size(), 2u);
  EXPECT_GE(d["jumpBonusCount"].get<int>(), 1);
  EXPECT_FALSE(d["question"]["active"].get<bool>());
  Arrive(*scene.player, Lowest());
  StepFrames(1);
  // A dump is a snapshot, so it has to be collected again to show the question opened since.
  d = sky::StateDump::Collect(world())["world"];
  EXPECT_TRUE(d["question"]["active"].get<bool>());
  EXPECT_EQ(d["collected"]["roofWinsByPlayer"], 1);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

class CityPickups : public CityWorldTest {};

TEST_F(CityPickups, IconsFlyToTheirHudCountersWithTheirSounds) {
  sky::GameObject* hud = world().FindWithTag("GameCanvas");
  ASSERT_TRUE(hud);
  for (auto* z : Zones()) EXPECT_EQ(z->mainGameCanvas.get(), hud);
  StepSeconds(1);
  // Earlier sounds are dropped so that the one found below belongs to this pickup.
  sky::AudioLog::Clear();
  // A height bonus where the player stands.
  auto* spawner = world().FindObjectOfType<HeightBonusSpawnManager>();
  auto& b = world().Instantiate(*spawner->heightBonusTemplate, sky::Vec3(30, 20, 30), sky::QuatIdentity());
  // The copy is made by hand and not by the spawner, so the test gives it the tag and the amount
  // itself.
  b.SetTag("HeightBonus");
  b.GetComponent<HeightBonusController>()->heightIncreaseM = 2;
  StepFrames(1);
  float before = gm().MaxJumpHeight;
  MoveTo(*scene.player, {30, 20, 30});
  StepFrames(1);
  // The bonus is given in metres and the height is kept in hundredths: 2 adds 200.
  EXPECT_FLOAT_EQ(gm().MaxJumpHeight, before + 200);
  auto icons = world().FindObjectsOfType<BonusAnimationUI>();
  // The size is asserted first because the checks below read the first icon.
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0]->transform().parent(), &hud->transform());
  EXPECT_EQ(icons[0]->pulseColor.g, 0.92f) << "the bonus's yellow";
  const auto& played = sky::AudioLog::Played();
  EXPECT_NE(std::find(played.begin(), played.end(), "HeightBonus"), played.end());
  // It lands on the height counter.
  sky::Vec2 target = UIManager::Instance()->HeightText->GetComponent<sky::RectTransform>()->ScreenRect().center();
  // The wait is chosen so that the icon has reached the counter but still exists. Its life is
  // checked before its rectangle is read.
  StepSeconds(2.05);
  ASSERT_TRUE(icons[0]->alive());
  EXPECT_LT(glm::distance(icons[0]->rectPlacement->ScreenRect().center(), target), 3.0f);
}

}  // namespace
}  // namespace game::testing
