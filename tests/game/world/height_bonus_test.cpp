// Height bonuses: the worth draw, colours, the spawner's fill, spacing,
// refill timing and the pickup for the player and for a bot.
#include <map>

#include "game/city/city_layout.h"
#include "game/city/city_scene.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

// Exercises the life of a height bonus: HeightBonusSpawnManager draws a worth by weight, places
// the bonus on a plane and tops up the stock, and HeightBonusController gives the worth to whoever
// enters. A collected bonus goes back to its spawner inactive and is placed again later, so tests
// hold a Ref across the pickup to tell a reused object from a destroyed one. The tests that fill
// planes call Game first, then build the plane, template and spawner, and step time at 60 frames a
// second. Pauses are random, so timing is checked against bounds. The closing tests feed city JSON
// to the climb loop and the spawner's settings.
class HeightBonuses : public WorldTest {};

TEST_F(HeightBonuses, WorthDrawFollowsTheWeightsOverASeededRun) {
  sky::Random::Seed(1234);
  auto& s = world().CreateObject("S").AddComponent<HeightBonusSpawnManager>();
  std::map<float, int> seen;
  const int n = 40000;
  for (int i = 0; i < n; ++i) seen[s.GetWeightedRandomHeightIncrease()]++;
  // Asserted before the loop below, whose seen[worth] would quietly add an entry for a worth that
  // was never drawn.
  ASSERT_EQ(seen.size(), 4u);
  // The weights add up to 155 and not 100, so the shares are 70/155 = 0.452, 0.323, 0.161 and
  // 0.065. Over 40000 draws the spread of the largest is about 0.0025, well inside the 0.01
  // allowed.
  const std::pair<float, float> expected[] = {{1, 70}, {2, 50}, {3, 25}, {5, 10}};
  for (auto [worth, weight] : expected) {
    SCOPED_TRACE(worth);
    EXPECT_NEAR(seen[worth] / static_cast<double>(n), weight / 155.0, 0.01);
  }
}

TEST_F(HeightBonuses, ColourByWorthAndItsPulse) {
  struct Case {
    float worth;
    sky::Color c;
  };
  // 10 has a colour although the weighted draw never gives it; such a bonus is placed by hand. 4
  // stands for a worth with no colour of its own, which falls back to white.
  const Case cases[] = {{1, {0.3f, 0.7f, 1.0f}}, {2, {1.0f, 0.92f, 0.016f}}, {3, {0.8f, 0.27f, 0.9f}},
                        {5, {1.0f, 0.5f, 0.0f}}, {10, {1, 0, 0}},             {4, {1, 1, 1}}};
  for (const Case& c : cases) {
    sky::Color got = HeightBonusController::ColorForWorth(c.worth);
    EXPECT_EQ(got.r, c.c.r) << c.worth;
    EXPECT_EQ(got.g, c.c.g) << c.worth;
    EXPECT_EQ(got.b, c.c.b) << c.worth;
    EXPECT_EQ(got.a, 1) << c.worth;
  }
  // The expected values are each channel plus 0.2, capped at 1, with alpha left alone: 0.016
  // becomes 0.216, and 0.92 would be 1.12 and stops at 1.
  sky::Color pulse = BonusAnimationUI::GetPulseTargetColor({1.0f, 0.92f, 0.016f, 0.5f});
  EXPECT_FLOAT_EQ(pulse.r, 1.0f);
  EXPECT_FLOAT_EQ(pulse.g, 1.0f);
  EXPECT_FLOAT_EQ(pulse.b, 0.216f);
  EXPECT_FLOAT_EQ(pulse.a, 0.5f);
}

TEST_F(HeightBonuses, FillsTheWorldInAboutFiveSecondsWithSpacingRespected) {
  Game();
  auto& plane = Plane("Plane", {0, 0, 0}, {60, 60});
  auto& s = HeightSpawner(BonusTemplate<HeightBonusController>("Bonus"), {&plane});
  StepFrames(1);
  EXPECT_TRUE(log().Contains(
      "HeightBonusSpawnManager: Сумма вероятностей спауна равна 155%. Она должна быть 100%. Корректируем значения."));
  EXPECT_TRUE(s.isSpawning) << "the monitor's first look starts a run beside the fill";
  StepSeconds(4.5);
  // The fill places about ten a second, so 50 are not there yet after 4.5 seconds but are by 5.2.
  EXPECT_LT(s.GetCurrentBonusCount(), 50);
  StepSeconds(0.7);
  EXPECT_EQ(s.GetCurrentBonusCount(), 50);
  auto bonuses = world().FindGameObjectsWithTag("HeightBonus");
  for (std::size_t i = 0; i < bonuses.size(); ++i) {
    sky::Vec3 p = bonuses[i]->transform().position();
    // Bonuses float one unit above the plane, and a 60 by 60 plane centred on the origin reaches
    // 30 each way.
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_LE(std::abs(p.x), 30.0f);
    EXPECT_LE(std::abs(p.z), 30.0f);
    // Starting at i + 1 compares each pair once, 1225 pairs for 50 bonuses.
    for (std::size_t j = i + 1; j < bonuses.size(); ++j)
      EXPECT_GE(glm::distance(p, bonuses[j]->transform().position()), 2.0f);
    float worth = bonuses[i]->GetComponent<HeightBonusController>()->heightIncreaseM;
    EXPECT_TRUE(worth == 1 || worth == 2 || worth == 3 || worth == 5) << worth;
  }
  // Longer than the longest pause of 30 seconds, so the start-up run must have woken and ended by
  // now.
  StepSeconds(31);
  EXPECT_FALSE(s.isSpawning) << "the start-up run found the world full after its pause";
}

TEST_F(HeightBonuses, RefillOneWithinASecondThenOneEveryTenToThirtySeconds) {
  Game();
  auto& plane = Plane("Plane", {0, 0, 0}, {60, 60});
  auto& s = HeightSpawner(BonusTemplate<HeightBonusController>("Bonus"), {&plane});
  // Outlasts both the fill and the start-up run's pause. A run still pausing here would hold back
  // the refill that the test is about to time.
  StepSeconds(40);
  ASSERT_EQ(s.GetCurrentBonusCount(), 50);
  ASSERT_FALSE(s.isSpawning);
  auto all = world().FindGameObjectsWithTag("HeightBonus");
  // Destroyed from outside and not collected, so the spawner has to notice the gap by its own
  // count.
  for (int i = 0; i < 3; ++i) world().Destroy(all[static_cast<std::size_t>(i)]);
  StepFrames(1);
  ASSERT_EQ(s.GetCurrentBonusCount(), 47);
  // A second and one frame, enough for the monitor's next look.
  ASSERT_TRUE(StepUntil([&] { return s.GetCurrentBonusCount() == 48; }, 61));
  EXPECT_TRUE(s.isSpawning);
  // One run at a time: nothing more until its pause of at least 10 s is over.
  StepSeconds(9.5);
  EXPECT_EQ(s.GetCurrentBonusCount(), 48);
  // With the 9.5 seconds already waited this allows 30.5, just over the longest pause. The next
  // two waits start at a placement, so they allow a whole pause each.
  ASSERT_TRUE(StepUntil([&] { return s.GetCurrentBonusCount() == 49; }, 60 * 21));
  ASSERT_TRUE(StepUntil([&] { return s.GetCurrentBonusCount() == 50; }, 60 * 31));
  // The run also pauses after its last bonus, so isSpawning drops only some time after the stock
  // is full.
  ASSERT_TRUE(StepUntil([&] { return !s.isSpawning; }, 60 * 31));
  StepSeconds(2);
  EXPECT_EQ(s.GetCurrentBonusCount(), 50);
}

TEST_F(HeightBonuses, PlanesTooSmallUnsetOrWithoutColliderNeverCrash) {
  Game();
  // The corners of a 1 by 1 plane are 1.41 apart, less than the spacing of 2, so a second bonus
  // can never fit.
  auto& tiny = Plane("Tiny", {0, 0, 0}, {1, 1});
  auto& bare = world().CreateObject("Bare");
  bare.transform().SetPosition({50, 3, 50});
  auto& s = HeightSpawner(BonusTemplate<HeightBonusController>("Bonus"), {&tiny});
  s.spawnPlanes.emplace_back(nullptr);  // an unset entry
  s.spawnPlanes.emplace_back(&bare);
  StepSeconds(6);
  // The tiny plane holds one bonus 2 units from any other, the bare one one at its origin.
  EXPECT_LE(s.GetCurrentBonusCount(), 2);
  EXPECT_TRUE(log().Contains("HeightBonusSpawnManager: Плоскость Bare не содержит Collider."));
  EXPECT_TRUE(log().Contains("spawnPlanes"));
  bool atOrigin = false;
  for (auto* b : world().FindGameObjectsWithTag("HeightBonus"))
    atOrigin |= glm::distance(b->transform().position(), sky::Vec3(50, 4, 50)) < 1e-4f;
  EXPECT_TRUE(atOrigin);
}

// Whatever the seed, nothing lands where the character stands at the start.
TEST_F(HeightBonuses, NoBonusLandsWithinTheClearRadiusOfTheSpawn) {
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    // Seeded before the world is rebuilt, so everything drawn in it follows from this seed.
    sky::Random::Seed(seed);
    ResetWorld();
    Game();
    Mover("Player", {3, 0.1f, -2});
    // Centred on the character, so the forbidden circle lies in the middle of the plane, where a
    // spawner that ignored it would soon place something.
    auto& plane = Plane("Plaza", {3, 0, -2}, {12, 12});
    auto& s = HeightSpawner(BonusTemplate<HeightBonusController>("Bonus"), {&plane});
    s.maxHeightBonuses = 12;
    StepSeconds(3);
    // Keeps the loop below from passing over an empty world.
    ASSERT_GT(s.GetCurrentBonusCount(), 4);
    for (auto* b : world().FindGameObjectsWithTag("HeightBonus")) {
      sky::Vec3 p = b->transform().position();
      // Measured on the ground only. The bonus hangs higher than the character's position, and
      // counting that height would let one pass that is too close.
      EXPECT_GE(glm::distance(sky::Vec2(p.x, p.z), sky::Vec2(3, -2)), s.spawnClearRadius);
    }
  }
}

TEST_F(HeightBonuses, PlayerGetsGameMetresAndABotWorldUnits) {
  auto& g = Game();
  auto& tmpl = BonusTemplate<HeightBonusController>("Bonus");
  auto& spawner = world().CreateObject("Spawner").AddComponent<HeightBonusSpawnManager>();
  // The worth is set before the first frame is stepped, in time for the colour checked below. Only
  // a bonus made with spawned set knows the spawner, which decides whether a pickup puts it aside
  // or destroys it.
  auto make = [&](sky::Vec3 at, float worth, bool spawned) -> sky::GameObject& {
    auto& b = world().Instantiate(tmpl, at, sky::QuatIdentity());
    b.SetTag("HeightBonus");
    auto* c = b.GetComponent<HeightBonusController>();
    c->heightIncreaseM = worth;
    if (spawned) c->spawnManager = &spawner;
    return b;
  };
  sky::Ref<sky::GameObject> forPlayer = &make({0, 1, 0}, 3, true);
  sky::Ref<sky::GameObject> forBot = &make({10, 1, 0}, 3, true);
  sky::Ref<sky::GameObject> red = &make({20, 1, 0}, 10, false);
  // Both start 20 units short of the bonuses, so the first frame collects nothing.
  auto& player = Mover("Player", {0, 0, -20});
  auto& bot = Mover("Bot", {10, 0, -20});
  auto& fake = bot.AddComponent<FakeBot>();
  StepFrames(1);
  EXPECT_EQ(red->GetComponent<HeightBonusController>()->BonusColor().g, 0.0f);
  float before = g.MaxJumpHeight;
  MoveTo(player, {0, 1, 0});
  MoveTo(bot, {10, 1, 0});
  StepFrames(1);
  // A worth of 3 is 300 for the player, a hundred to the metre, while the bot adds the plain 3 to
  // its starting 1.
  EXPECT_FLOAT_EQ(g.MaxJumpHeight, before + 300);
  EXPECT_FLOAT_EQ(fake.maxJumpHeight, 1 + 3);
  for (const sky::Ref<sky::GameObject>& taken : {forPlayer, forBot}) {
    ASSERT_TRUE(taken) << "kept by the spawner for a later placement";
    EXPECT_FALSE(taken->activeSelf());
  }
  // The count takes in the red bonus, which this spawner never placed, and leaves out the two
  // inactive ones.
  EXPECT_EQ(spawner.GetCurrentBonusCount(), 1) << "the red one, not collected yet";
  EXPECT_TRUE(log().Contains("HeightBonusController: шаблон анимации подбора (bonusAnimationUITemplate) не назначен."));
  MoveTo(player, {20, 1, 0});
  StepFrames(1);
  // 300 from the first bonus and 1000 from the red one. The missing spawner is logged but does not
  // cost the player the worth.
  EXPECT_FLOAT_EQ(g.MaxJumpHeight, before + 1300);
  EXPECT_TRUE(log().Contains("HeightBonusController: SpawnManager не назначен."));
  EXPECT_FALSE(red) << "without a spawner a collected bonus is destroyed";
}

TEST_F(HeightBonuses, ACollectedBonusIsPlacedAgainAsALaterOneWithItsNewWorthAndColour) {
  auto& g = Game();
  auto& plane = Plane("Plane", {0, 0, 0}, {60, 60});
  auto& s = HeightSpawner(BonusTemplate<HeightBonusController>("Bonus"), {&plane});
  s.maxHeightBonuses = 5;
  StepSeconds(10);
  ASSERT_EQ(s.GetCurrentBonusCount(), 5);
  // Counts placements and not objects, so it rises by one below although the same object comes
  // back.
  const int made = s.spawnedCount();
  // Parked well outside the 60 by 60 plane, so it collects nothing by accident.
  auto& player = Mover("Player", {100, 0, 100});
  sky::Ref<sky::GameObject> taken = world().FindGameObjectsWithTag("HeightBonus").front();
  MoveTo(player, taken->transform().position());
  StepFrames(1);
  ASSERT_TRUE(taken);
  ASSERT_FALSE(taken->activeSelf());
  EXPECT_EQ(s.GetCurrentBonusCount(), 4);
  // Moved off again, so that a bonus placed where the player stood is not collected before it can
  // be looked at.
  MoveTo(player, {100, 0, 100});
  ASSERT_TRUE(StepUntil([&] { return s.GetCurrentBonusCount() == 5; }, 61));
  EXPECT_EQ(s.spawnedCount(), made + 1);
  ASSERT_TRUE(taken->activeSelf()) << "the same object, placed again";
  auto* c = taken->GetComponent<HeightBonusController>();
  // Must be cleared on reuse, since a bonus already marked as collected ignores whoever enters.
  EXPECT_FALSE(c->isCollected);
  // The worth is drawn again at each placement, so the colour is compared with the present worth
  // and not the one it had before.
  EXPECT_EQ(c->BonusColor(), HeightBonusController::ColorForWorth(c->heightIncreaseM));
  const float before = g.MaxJumpHeight;
  MoveTo(player, taken->transform().position());
  StepFrames(1);
  EXPECT_FLOAT_EQ(g.MaxJumpHeight, before + c->heightIncreaseM * 100) << "and collected again";
  EXPECT_FALSE(taken->activeSelf());
}

TEST_F(HeightBonuses, OnlyTheFirstColliderIsServedAndABotNeedsItsController) {
  auto& g = Game();
  auto& tmpl = BonusTemplate<HeightBonusController>("Bonus");
  auto& b = world().Instantiate(tmpl, sky::Vec3(0, 1, 0), sky::QuatIdentity());
  auto* c = b.GetComponent<HeightBonusController>();
  c->heightIncreaseM = 2;
  auto& player = Mover("Player", {0, 0, -20});
  auto& bareBot = Mover("Bot", {0, 0, -30});
  auto& other = Mover("Untagged", {0, 0, -40});
  StepFrames(1);
  float before = g.MaxJumpHeight;
  // The three calls are made by hand within one frame to fix their order. The untagged object
  // leaves the bonus unused; the bot without a controller uses it up for nothing, so the player
  // coming next gets no height.
  c->OnTriggerEnter(other);
  EXPECT_FALSE(c->isCollected);
  c->OnTriggerEnter(bareBot);
  c->OnTriggerEnter(player);
  EXPECT_TRUE(log().Contains("HeightBonusController: BotController не найден на объекте Bot."));
  EXPECT_FLOAT_EQ(g.MaxJumpHeight, before);
  // This bonus has no spawner to go back to, so a frame later it is gone.
  StepFrames(1);
  EXPECT_EQ(Count("HeightBonus"), 0);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(HeightBonuses, AClimbLoopInAnEmptySceneLogsWhatIsMissingAndRuns) {
  CityScene empty;  // no character, no planes, no towers
  // None of the three spots can be placed: the first needs a character, the second a tower 0, and
  // the third has no key that names a place. The parent must therefore stay without children.
  const auto section = sky::Json::parse(R"({"jumpBonuses": [{"near": "spawn", "ahead": 9}, {"tower": 0}, {"nowhere": 1}]})");
  ClimbLoop loop = BuildClimbLoop(world(), empty, section);
  StepSeconds(2);
  EXPECT_TRUE(log().Contains("ClimbLoop: no object tagged \"Player\"; no bonus by the spawn."));
  EXPECT_TRUE(log().Contains("ClimbLoop: a bonus spot of the city data names no place"));
  EXPECT_EQ(loop.jumpBonusParent->transform().childCount(), 0);
  EXPECT_TRUE(loop.winZones.empty());
  EXPECT_EQ(loop.heightSpawner->GetCurrentBonusCount(), 0) << "no planes: the spawner stays idle";
  EXPECT_TRUE(log().Contains("JumpBonusSpawnManager: Не назначены плоскости для спауна бонусов."));
}

// The city's values for the spawner: what the data gives, and the defaults
// for what it leaves out or gets wrong.
TEST(HeightBonusSettings, TheCityDataSetsTheStockAndPaceAndKeepsTheDefaultsOtherwise) {
  struct Case {
    const char* section;
    int stock;
    float min, max;
  };
  // The last two rows hold values that clash with a default. A minimum of 40 lies above the
  // default maximum of 30, and a maximum of 2.5 below the default minimum of 10, so both ends of
  // the pause keep their defaults.
  const Case cases[] = {
      {R"({"heightBonusSpawner": {"maxHeightBonuses": 12, "spawnTimeMin": 5, "spawnTimeMax": 8}})", 12, 5, 8},
      {R"({"heightBonusSpawner": {"maxHeightBonuses": 12}})", 12, 10, 30},
      {R"({})", 50, 10, 30},
      {R"({"heightBonusSpawner": 3})", 50, 10, 30},
      {R"({"heightBonusSpawner": {"maxHeightBonuses": -1, "spawnTimeMin": 40}})", 50, 10, 30},
      {R"({"heightBonusSpawner": {"maxHeightBonuses": "many", "spawnTimeMax": 2.5}})", 50, 10, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    // A fresh manager for each row, so a value set by one cannot pass for a default in the next.
    HeightBonusSpawnManager s;
    ApplyHeightBonusSettings(s, sky::Json::parse(c.section));
    EXPECT_EQ(s.maxHeightBonuses, c.stock);
    EXPECT_FLOAT_EQ(s.spawnTimeMin, c.min);
    EXPECT_FLOAT_EQ(s.spawnTimeMax, c.max);
  }
}

// The shipped city states chances that add up to 100 %, so no start corrects them.
TEST(HeightBonusSettings, TheShippedCityStatesChancesThatAddUpToAHundred) {
  std::string error;
  auto layout = LoadCityLayout(CityLayoutPath("city.json"), &error);
  ASSERT_TRUE(layout) << error;
  HeightBonusSpawnManager s;
  ApplyHeightBonusSettings(s, layout->sections["climb"]);
  // The defaults alone add up to 155, so this holds only if the city's own chances are read and
  // applied.
  EXPECT_NEAR(s.oneMetreProbability + s.twoMetreProbability + s.threeMetreProbability + s.fiveMetreProbability, 100.0f, 0.01f);
  // A chance the data gets wrong keeps the default.
  HeightBonusSpawnManager d;
  ApplyHeightBonusSettings(d, sky::Json::parse(R"({"heightBonusSpawner": {"oneMetreProbability": -5, "twoMetreProbability": "x"}})"));
  EXPECT_FLOAT_EQ(d.oneMetreProbability, 70);
  EXPECT_FLOAT_EQ(d.twoMetreProbability, 50);
}

}  // namespace
}  // namespace game::testing
