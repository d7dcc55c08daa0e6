// The leaderboards: who ranks where, how scores read, the player's green row,
// the row pool and the refresh timers.
#include <limits>

#include "game/bots/leaderboard.h"
#include "game/core/game_manager.h"
#include "game/core/player_controller.h"
#include "game/world/rebirth_controller.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

// The last test looks for these three texts among the logged errors, so rewording one in the
// controller means changing it here too.
constexpr const char* kNoGameManager = "LeaderboardController: GameManager не найден в сцене.";
constexpr const char* kNoContent = "LeaderboardController: Leaderboard Content не назначен в инспекторе.";
constexpr const char* kNoRowTemplate = "LeaderboardController: Row Template не назначен в инспекторе.";
const sky::Color kGreen(0, 1, 0, 1), kWhite(1, 1, 1, 1);

// Sets up a player and lets a test add boards and bots, then read the rows back as plain text.
// Rankings are mostly refreshed by hand through UpdateLeaderboard, so only the timer and set-up
// tests depend on elapsed time.
class Boards : public BotsTest {
 protected:
  void SetUp() override {
    Ground();
    gm = &world().CreateObject("GameManager").AddComponent<GameManager>();
    gm->playerName = "Me";
    gm->Wins = 0;
    gm->MaxJumpCount = 3;
    // The player's height is kept in hundredths of a world unit, unlike a bot's: 1000 here ranks
    // as 10.
    gm->MaxJumpHeight = 1000;
  }
  // A board with a three-label row template under a content object.
  LeaderboardController& Board(LeaderboardType type) {
    auto& row = world().CreateTemplate("Row");
    auto& r = row.AddComponent<LeaderboardRow>();
    r.rankText = &Label(row, "Rank");
    r.nameText = &Label(row, "Name");
    r.scoreText = &Label(row, "Score");
    auto& board = world().CreateObject(std::string("Board") + LeaderboardTypeName(type));
    auto& content = world().CreateObject("Content", &board);
    auto& c = board.AddComponent<LeaderboardController>();
    c.leaderboardType = type;
    c.leaderboardContent = &content;
    c.rowTemplate = &r;
    // No frame has run yet, so a test can still clear one of these parts before the controller
    // starts.
    return c;
  }
  // A bot body with fixed scores, set after its first frame's draws.
  BotController& Scored(const std::string& name, int wins, int jumps, float height, int rebirths) {
    // The body is made without labels, since the boards need just its numbers. Each call also
    // steps the whole world by a frame, which moves the timers of boards that already exist.
    BotController& b = Body({0, 0, 0}, false);
    StepFrames(1);
    b.randomName = name;
    b.botWins = wins;
    b.maxJumpCount = jumps;
    b.maxJumpHeight = height;
    b.rebirthCount = rebirths;
    return b;
  }
  struct Row {
    std::string rank, name, score;
    bool green;
  };
  std::vector<Row> Shown(LeaderboardController& c) {
    std::vector<Row> out;
    for (auto& r : c.rowPool) {
      // Pool order is rank order, and hidden rows are spares, so index 0 of the result is the top
      // of the board.
      if (!r || !r->gameObject().activeSelf()) continue;
      out.push_back({r->rankText->text(), r->nameText->text(), r->scoreText->text(), r->nameText->color == kGreen});
      EXPECT_TRUE(r->rankText->color == r->nameText->color && r->scoreText->color == r->nameText->color);
      EXPECT_TRUE(r->nameText->color == kGreen || r->nameText->color == kWhite);
    }
    return out;
  }
  GameManager* gm = nullptr;
};

TEST_F(Boards, ThePlayerAloneIsFirstInGreen) {
  auto& c = Board(LeaderboardType::Wins);
  // One frame lets the controller start; the refresh is then called directly instead of waiting
  // for its timer.
  StepFrames(1);
  c.UpdateLeaderboard();
  auto rows = Shown(c);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].rank, "1");
  EXPECT_EQ(rows[0].name, "Me");
  EXPECT_EQ(rows[0].score, "0");
  EXPECT_TRUE(rows[0].green);
}

// Ann, Cid and the player all have 2 wins: the bots keep the order they were made in and the
// player comes last of the three.
TEST_F(Boards, EachMeasureRanksHighestFirstAndTiesPutBotsAboveThePlayer) {
  Scored("Ann", 2, 5, 12.5f, 1);
  Scored("Bob", 4, 3, 3.5f, 0);
  Scored("Cid", 2, 1, 2.5f, 7);
  gm->Wins = 2;
  gm->MaxJumpCount = 3;
  gm->MaxJumpHeight = 1250;  // 12.5 world units
  struct Case {
    LeaderboardType type;
    std::vector<std::string> names, scores;
  };
  // In the height case Ann's 12.5 ties with the player's 1250 / 100, so Ann leads and both read
  // "12". In the rebirth case there is no station, so the player counts as 0 and lands below Bob's
  // 0.
  for (const Case& c : {
           Case{LeaderboardType::Wins, {"Bob", "Ann", "Cid", "Me"}, {"4", "2", "2", "2"}},
           Case{LeaderboardType::Jumps, {"Ann", "Bob", "Me", "Cid"}, {"5", "3", "3", "1"}},
           Case{LeaderboardType::Height, {"Ann", "Me", "Bob", "Cid"}, {"12", "12", "4", "2"}},
           Case{LeaderboardType::Rebirth, {"Cid", "Ann", "Bob", "Me"}, {"7", "1", "0", "0"}},
       }) {
    SCOPED_TRACE(LeaderboardTypeName(c.type));
    // Boards of earlier cases stay in the world, so the rows are read from this case's own board.
    auto& board = Board(c.type);
    StepFrames(1);
    board.UpdateLeaderboard();
    auto rows = Shown(board);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].rank, std::to_string(i + 1));
      EXPECT_EQ(rows[i].name, c.names[i]);
      EXPECT_EQ(rows[i].score, c.scores[i]);
      EXPECT_EQ(rows[i].green, rows[i].name == "Me");
    }
  }
}

TEST_F(Boards, HeightsAreShownRoundedHalfToEven) {
  struct Case {
    float height;
    const char* shown;
  };
  // Exact halves go to the even neighbour (2.5 to 2, 3.5 to 4), while 12.51 is past the half and
  // goes up to 13. Not-a-number must read as "0".
  for (const Case& c : {Case{2.5f, "2"}, Case{3.5f, "4"}, Case{12.5f, "12"}, Case{12.51f, "13"}, Case{0.49f, "0"},
                        Case{-1.5f, "-2"}, Case{std::numeric_limits<float>::quiet_NaN(), "0"}}) {
    SCOPED_TRACE(c.height);
    LeaderboardEntryData d;
    d.MaxJumpHeight = c.height;
    EXPECT_EQ(LeaderboardRow::ScoreText(d, LeaderboardType::Height), c.shown);
  }
}

TEST_F(Boards, SpendingWinsDropsThePlayerAtTheNextRefresh) {
  Scored("Ann", 3, 1, 1, 0);
  gm->Wins = 5;
  auto& c = Board(LeaderboardType::Wins);
  StepFrames(1);
  c.UpdateLeaderboard();
  EXPECT_EQ(Shown(c)[0].name, "Me");
  gm->Wins = 1;  // a pet bought
  // The rows hold what the last refresh wrote, so the old order stands until the next call, when
  // Ann's 3 beats the player's 1.
  EXPECT_EQ(Shown(c)[0].name, "Me");
  c.UpdateLeaderboard();
  EXPECT_EQ(Shown(c)[0].name, "Ann");
  EXPECT_EQ(Shown(c)[1].name, "Me");
}

TEST_F(Boards, TheRowPoolIsMadeAtTheFirstRefreshNotOnTheFirstFrame) {
  auto& c = Board(LeaderboardType::Wins);
  world().Frame(0);  // Start, no game time passed: the first refresh is still ahead
  EXPECT_EQ(c.refreshCount(), 0);
  EXPECT_TRUE(c.rowPool.empty());
  c.UpdateLeaderboard();
  EXPECT_EQ(c.rowPool.size(), static_cast<std::size_t>(LeaderboardController::kPoolSize));
  // The pool is made at full size, but one entry shows one row; the others stay inactive.
  EXPECT_EQ(Shown(c).size(), 1u);
}

TEST_F(Boards, ThePoolGrowsForACrowdAndHidesWhatIsNotNeeded) {
  auto& c = Board(LeaderboardType::Jumps);
  std::vector<BotController*> bots;
  // 24 bots and the player make 25 entries, more than the starting pool, which grows to just that
  // number. The jump counts 0 to 23 keep the bots' order free of ties.
  for (int i = 0; i < 24; ++i) bots.push_back(&Scored("B" + std::to_string(i), 0, i, 1, 0));
  StepFrames(1);
  c.UpdateLeaderboard();
  EXPECT_EQ(c.rowPool.size(), 25u);
  EXPECT_EQ(Shown(c).size(), 25u);
  // B0 to B19 go, leaving four bots and the player. The pool keeps its 25 rows and hides 20, and
  // B23 leads with 23 jumps.
  for (int i = 0; i < 20; ++i) world().Destroy(&bots[static_cast<std::size_t>(i)]->gameObject());
  StepFrames(1);
  c.UpdateLeaderboard();
  EXPECT_EQ(c.rowPool.size(), 25u);
  EXPECT_EQ(Shown(c).size(), 5u);
  EXPECT_EQ(Shown(c)[0].name, "B23");
}

TEST_F(Boards, TheRebirthColumnReadsTheStationOrZero) {
  auto& c = Board(LeaderboardType::Rebirth);
  StepFrames(1);
  c.UpdateLeaderboard();
  EXPECT_EQ(Shown(c)[0].score, "0");
  // The station appears after the board has already refreshed once, so the board has to look for
  // it at each refresh rather than keep what it found at the start.
  auto& station = world().CreateObject("RebirthStation").AddComponent<RebirthController>();
  station.rebirthCount = 4;
  c.UpdateLeaderboard();
  EXPECT_EQ(Shown(c)[0].score, "4");
  world().Destroy(&station.gameObject());
  StepFrames(1);
  c.UpdateLeaderboard();
  EXPECT_EQ(Shown(c)[0].score, "0");  // gone: absent again
}

TEST_F(Boards, EachMeasureRefreshesOnItsOwnPeriodAfterAShortDelay) {
  struct Case {
    LeaderboardType type;
    float period;
  };
  for (const Case& c : {Case{LeaderboardType::Wins, 15}, Case{LeaderboardType::Jumps, 12},
                        Case{LeaderboardType::Height, 13}, Case{LeaderboardType::Rebirth, 20}}) {
    SCOPED_TRACE(LeaderboardTypeName(c.type));
    auto& board = Board(c.type);
    EXPECT_FLOAT_EQ(board.PeriodFor(c.type), c.period);
    // The first refresh falls within these 1.05 seconds. One more period then brings exactly one
    // further refresh: for wins, the second has come by 16.05 seconds.
    StepSeconds(1.05);
    EXPECT_EQ(board.refreshCount(), 1);
    StepSeconds(c.period);
    EXPECT_EQ(board.refreshCount(), 2);
    world().Destroy(&board.gameObject());
    StepFrames(1);
  }
}

TEST_F(Boards, AMissingPartStopsTheSetUpWithItsMessage) {
  struct Case {
    const char* what;
    const char* error;
  };
  // The game manager case must stay last: it destroys the object SetUp made, nothing makes it
  // again, and gm must not be used afterwards.
  for (const Case& c : {Case{"content", kNoContent}, Case{"row template", kNoRowTemplate},
                        Case{"game manager", kNoGameManager}}) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so an error logged by an earlier one cannot satisfy the check.
    log().Clear();
    if (std::string(c.what) == "game manager") {
      world().Destroy(&gm->gameObject());
      StepFrames(1);
    }
    auto& board = Board(LeaderboardType::Wins);
    if (std::string(c.what) == "content") board.leaderboardContent = nullptr;
    if (std::string(c.what) == "row template") board.rowTemplate = nullptr;
    // Two seconds is well past the first refresh of a complete board, so a count of zero shows
    // that the refreshes never began.
    StepSeconds(2);
    EXPECT_TRUE(log().Contains(sky::LogLevel::Error, c.error));
    EXPECT_EQ(board.refreshCount(), 0);
    EXPECT_TRUE(board.rowPool.empty());
  }
}

}  // namespace
}  // namespace game::testing
