// Jump bonuses (topped up only after a rebirth, only the player takes them)
// and the pickup visuals: the icon's flight, the bounce, the bob.
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

// Runs on a bare world, so each test builds its own planes, spawner and movers.
class JumpBonuses : public WorldTest {};

// Traces the spawner through its counts. Four bonuses placed by hand stay four for 5 s; the
// rebirth call adds the fifth at once, the sixth follows 0.1 s later, and four more fit easily
// into the next second. At ten isSpawning drops, so bonuses already in the world count towards the
// limit.
TEST_F(JumpBonuses, ToppedUpOnlyAfterARebirthOneEveryTenthOfASecond) {
  auto& g = Game();
  auto& plane = Plane("Plane", {0, 0, 0}, {40, 40});
  auto& tmpl = BonusTemplate<JumpBonusController>("JumpBonus");
  // They stand at x = -15, -12, -9 and -6 with z = 18; the first two are the ones the bot and the
  // player are sent to below.
  for (int i = 0; i < 4; ++i)
    world().Instantiate(tmpl, sky::Vec3(-15 + 3.0f * i, 1, 18), sky::QuatIdentity()).SetTag("JumpBonus");
  auto& s = world().CreateObject("JumpBonusSpawnManager").AddComponent<JumpBonusSpawnManager>();
  s.jumpBonusTemplate = &tmpl;
  s.spawnPlanes.emplace_back(&plane);
  EXPECT_EQ(JumpBonusSpawnManager::Instance(), &s);
  StepSeconds(5);
  EXPECT_EQ(Count("JumpBonus"), 4) << "a new game places nothing until the first rebirth";
  s.StartSpawnAfterRebirth();
  EXPECT_EQ(Count("JumpBonus"), 5);
  EXPECT_TRUE(s.isSpawning);
  StepSeconds(0.1);
  EXPECT_EQ(Count("JumpBonus"), 6);
  StepSeconds(1);
  EXPECT_EQ(Count("JumpBonus"), 10);
  EXPECT_FALSE(s.isSpawning);

  // The player takes one, a bot walks through another.
  auto& player = Mover("Player", {0, 0, -40});
  auto& bot = Mover("Bot", {5, 0, -40});
  bot.AddComponent<FakeBot>();
  StepFrames(1);
  // Read after a frame with both movers at z = -40, far from the bonuses, so the difference below
  // comes from the pickup alone.
  int jumps = g.MaxJumpCount;
  MoveTo(bot, sky::Vec3(-15, 1, 18));
  MoveTo(player, sky::Vec3(-12, 1, 18));
  StepFrames(1);
  EXPECT_EQ(g.MaxJumpCount, jumps + 1);
  EXPECT_EQ(g.JumpsLeft, jumps + 1);
  // Ten less the player's one. Had the bot's bonus gone too, this would be eight.
  EXPECT_EQ(Count("JumpBonus"), 9);
  // No pickup animation template was set. The jump is still granted and the gap is merely logged.
  EXPECT_TRUE(log().Contains("JumpBonusController: шаблон анимации подбора (bonusAnimationUITemplate) не назначен."));
}

// One placement and nine warnings make ten attempts, so a failed attempt uses up a turn. If
// failures were retried without limit, 2 s at one attempt per 0.1 s would log about twenty.
TEST_F(JumpBonuses, PlanesTooSmallWarnOncePerFailedPlacement) {
  auto& plane = Plane("Plane", {0, 0, 0}, {0.5f, 0.5f});
  auto& s = world().CreateObject("JumpBonusSpawnManager").AddComponent<JumpBonusSpawnManager>();
  s.jumpBonusTemplate = &BonusTemplate<JumpBonusController>("JumpBonus");
  s.spawnPlanes.emplace_back(&plane);
  StepFrames(1);
  s.StartSpawnAfterRebirth();
  StepSeconds(2);
  EXPECT_EQ(Count("JumpBonus"), 1);
  EXPECT_EQ(log().Count("JumpBonusSpawnManager: Не удалось найти подходящую позицию для спауна бонуса."), 9);
}

class Visuals : public WorldTest {
 protected:
  sky::GameObject& Canvas() {
    auto& c = world().CreateObject("GameCanvas");
    c.SetTag("GameCanvas");
    c.AddComponent<sky::RectTransform>().Stretch();
    c.AddComponent<sky::Canvas>();
    return c;
  }
  // The target lies straight up, so anchoredPosition.y alone tells how far the flight has come:
  // 200 is half of it.
  BonusAnimationUI& IconTemplate() {
    auto& t = world().CreateTemplate("Icon");
    t.AddComponent<sky::RectTransform>();
    t.AddComponent<sky::Image>();
    auto& a = t.AddComponent<BonusAnimationUI>();
    a.targetPosition = {0, 400};
    return a;
  }
};

TEST_F(Visuals, FlightEaseByAccelerationFactor) {
  struct Case {
    float factor;
    sky::Ease ease;
  };
  // Values sit on both sides of the limits 0.3, 0.6 and 0.9, and a limit belongs to the steeper
  // ease: 0.29 is still linear, 0.3 is already in-quad. Factors above 1 stay in-expo.
  const Case cases[] = {{0.0f, sky::Ease::Linear},  {0.29f, sky::Ease::Linear}, {0.3f, sky::Ease::InQuad},
                        {0.59f, sky::Ease::InQuad}, {0.6f, sky::Ease::InCubic}, {0.89f, sky::Ease::InCubic},
                        {0.9f, sky::Ease::InExpo},  {2.0f, sky::Ease::InExpo}};
  for (const Case& c : cases) EXPECT_EQ(BonusAnimationUI::GetEaseBasedOnAcceleration(c.factor), c.ease) << c.factor;

  // Half-way through the flight: linear is half-way there, in-quad a quarter.
  auto& canvas = Canvas();
  auto& tmpl = IconTemplate();
  for (auto [factor, share] : {std::pair{0.29f, 0.5f}, std::pair{0.3f, 0.25f}}) {
    // Set on the template before instantiating, so the new icon starts with this factor.
    tmpl.accelerationFactor = factor;
    auto& icon = world().Instantiate(tmpl, &canvas);
    EXPECT_FALSE(icon.gameObject().activeSelf()) << "hidden until played";
    icon.PlayAnimation();
    // The flight lasts 2 s. After 1 s linear stands at 400 x 0.5 = 200 and in-quad at 400 x 0.5² =
    // 100.
    StepSeconds(1);
    EXPECT_NEAR(icon.rectPlacement->anchoredPosition.y, 400 * share, 4) << factor;
  }
}

// The second icon starts six frames, or 0.1 s, after the first, and the checks fall between their
// two ends. The first is checked at 0.5 s and 2.3 s of its life, then at 2.85 s it is gone while
// the second, at 2.75 s, still lives; 0.2 s later that one has ended too.
TEST_F(Visuals, TwoIconsFlyAndEachEndsItselfAfterTwoPointEightSeconds) {
  auto& canvas = Canvas();
  auto& tmpl = IconTemplate();
  tmpl.pulseColor = {1.0f, 0.92f, 0.016f, 1};
  // A Ref turns false once its object is destroyed, which is how the test sees an icon end itself.
  sky::Ref<BonusAnimationUI> a = &world().Instantiate(tmpl, &canvas);
  a->PlayAnimation();
  StepFrames(6);
  sky::Ref<BonusAnimationUI> b = &world().Instantiate(tmpl, &canvas);
  b->PlayAnimation();
  StepSeconds(0.4);
  // The colour pulse reaches (1, 1, 0.216) at its half-period.
  EXPECT_NEAR(a->image->color.b, 0.216f, 0.03f);
  StepSeconds(1.8);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(a->transform().localScale().x, 1.5f, 0.05f) << "swollen, fading";
  StepSeconds(0.55);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  StepSeconds(0.2);
  EXPECT_FALSE(b);
}

// Hiding the canvas stops the flight from reaching its normal end, so the icon has to be removed
// at that moment or it would stay on the canvas when the panel closes.
TEST_F(Visuals, AnIconWhoseCanvasIsHiddenMidFlightIsDestroyed) {
  auto& canvas = Canvas();
  sky::Ref<BonusAnimationUI> icon = &world().Instantiate(IconTemplate(), &canvas);
  icon->PlayAnimation();
  StepSeconds(1);
  canvas.SetActive(false);  // the settings panel opened
  StepFrames(1);
  EXPECT_FALSE(icon);
  canvas.SetActive(true);
  // Longer than a whole 2.8 s animation, so a leftover icon would have had time to show. The
  // search includes inactive objects but does not count the template.
  StepSeconds(3);
  EXPECT_TRUE(world().FindObjectsOfType<BonusAnimationUI>(true).empty());
}

TEST_F(Visuals, BouncesOfFallingHeightThenARestAndASnapBackWhenDisabled) {
  auto& go = world().CreateObject("Bouncer");
  go.transform().SetPosition({0, 5, 0});
  auto& j = go.AddComponent<BonusJumping>();
  std::vector<float> peaks;
  float prev = 5, prevDelta = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    StepFrames(1);
    float y = go.transform().position().y;
    // A peak is the frame where the height stops rising: the previous sample was the top, and 5 is
    // the resting height. prevDelta starts at 0, so the first frame cannot be taken for one.
    if (prevDelta > 0 && y - prev <= 0) peaks.push_back(prev - 5);
    prevDelta = y - prev;
    prev = y;
  }
  // An assertion, because the lines below index three peaks.
  ASSERT_GE(peaks.size(), 3u);
  EXPECT_NEAR(peaks[0], 1.5f, 0.05f);
  EXPECT_NEAR(peaks[1], 1.1667f, 0.05f);
  EXPECT_NEAR(peaks[2], 0.8333f, 0.05f);
  // Three bounces take 2 x (1.5 + 1.1667 + 0.8333) / 2 = 3.5 s, then 1 s at rest.
  EXPECT_EQ(go.transform().position(), sky::Vec3(0, 5, 0));
  // The loop ended at 4 s, inside the rest that runs from 3.5 to 4.5 s. This reaches 4.75 s, a
  // quarter second into the next first bounce, which rises for 0.75 s.
  StepSeconds(0.75);
  EXPECT_GT(go.transform().position().y, 5.1f) << "the next cycle is under way";
  j.SetEnabled(false);
  // No frame is stepped in between: disabling itself puts the object back.
  EXPECT_EQ(go.transform().position(), sky::Vec3(0, 5, 0));
  j.SetEnabled(true);
  StepSeconds(1);
  EXPECT_EQ(go.transform().position(), sky::Vec3(0, 5, 0)) << "not restarted";
}

TEST_F(Visuals, BobbingWaitsForItsDelayThenGoesUp) {
  auto& go = world().CreateObject("Bob");
  go.transform().SetLocalPosition({1, 2, 3});
  auto& m = go.AddComponent<BonusVerticalMover>();
  m.startDelay = 2;
  // Just short of the 2 s delay. The next step ends at 2.4 s, 0.4 s into the rise.
  StepSeconds(1.9);
  EXPECT_EQ(go.transform().localPosition(), sky::Vec3(1, 2, 3));
  StepSeconds(0.5);
  EXPECT_GT(go.transform().localPosition().y, 2.2f);
  EXPECT_LT(go.transform().localPosition().y, 3.0f);
  EXPECT_EQ(go.transform().localPosition().x, 1);
}

TEST_F(Visuals, SparkleSwitchesOnceAndNamesAMissingEffect) {
  auto& go = world().CreateObject("Portal");
  auto& fx = go.AddComponent<sky::ParticleSystem>();
  auto& s = go.AddComponent<BonusSparkle>();
  s.sparkleEffect = &fx;
  StepFrames(1);
  EXPECT_FALSE(fx.isEmitting());
  // Called twice to show that a repeated activation leaves the effect running.
  s.ActivateSparkle();
  s.ActivateSparkle();
  EXPECT_TRUE(s.isActivated && fx.isEmitting());
  s.DeactivateSparkle();
  EXPECT_FALSE(s.isActivated || fx.isEmitting());
  // Has no effect assigned; the warning carries the object's name so it can be found in the scene.
  world().CreateObject("Bare").AddComponent<BonusSparkle>();
  StepFrames(1);
  EXPECT_TRUE(log().Contains("BonusSparkle: ParticleSystem не назначен на объекте Bare."));
}

}  // namespace
}  // namespace game::testing
