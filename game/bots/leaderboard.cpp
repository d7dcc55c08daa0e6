/*
 * Ranks the active bots and the player by one measure and writes the result into a pool of row
 * objects. Start checks the references and launches a coroutine, which calls UpdateLeaderboard
 * again and again; that gathers the entries, sorts them and hands them to RefreshUI. The three
 * steps share one list, kept between refreshes so that its entries and their name storage are
 * reused, and it doubles as the record of what was last shown.
 */
#include "game/bots/leaderboard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_random.h"
#include "game/core/game_manager.h"
#include "game/core/links.h"
#include "game/save/save_hooks.h"

namespace game {

const char* LeaderboardTypeName(LeaderboardType t) {
  switch (t) {
    case LeaderboardType::Wins: return "Wins";
    case LeaderboardType::Jumps: return "Jumps";
    case LeaderboardType::Height: return "Height";
    case LeaderboardType::Rebirth: return "Rebirth";
  }
  return "Wins";
}

namespace {

// Room for the longest name a board shows (16 code points of up to 4 bytes).
constexpr std::size_t kNameBytes = 64;

// Halves go to the even neighbour by halving, rounding and doubling: 2.5 gives 2 * round(1.25) =
// 2, and 3.5 gives 2 * round(1.75) = 4. Other values round normally. Infinity and NaN become 0,
// and the clamp keeps a huge float within what the integer cast can hold.
std::int64_t RoundHalfToEven(float v) {
  if (!std::isfinite(v)) return 0;
  const double clamped = std::clamp(static_cast<double>(v), -1e15, 1e15);
  const double r = clamped - std::floor(clamped) == 0.5 ? 2 * std::round(clamped / 2) : std::round(clamped);
  return static_cast<std::int64_t>(r);
}

// The sort key. A double holds both the 32-bit counts and the float height exactly, so comparing
// loses nothing. A non-finite height counts as 0, as it does in the score text, which also keeps
// NaN out of the sort. Heights compare unrounded: 12.4 ranks above 12.3 though both show as 12.
double Measure(const LeaderboardEntryData& e, LeaderboardType type) {
  switch (type) {
    case LeaderboardType::Wins: return e.Wins;
    case LeaderboardType::Jumps: return e.MaxJumpCount;
    case LeaderboardType::Height: return std::isfinite(e.MaxJumpHeight) ? e.MaxJumpHeight : 0.0;
    case LeaderboardType::Rebirth: return e.RebirthCount;
  }
  return 0;
}

}  // namespace

// LeaderboardRow ------------------------------------------------------------------

std::string LeaderboardRow::ScoreText(const LeaderboardEntryData& d, LeaderboardType type) {
  switch (type) {
    case LeaderboardType::Wins: return sky::FormatInt(d.Wins);
    case LeaderboardType::Jumps: return sky::FormatInt(d.MaxJumpCount);
    case LeaderboardType::Height: return sky::FormatInt(RoundHalfToEven(d.MaxJumpHeight));
    case LeaderboardType::Rebirth: return sky::FormatInt(d.RebirthCount);
  }
  return "0";
}

namespace {
// Written into the label's own storage, kept as large as a name needs: rows
// show one name after another.
void Show(sky::Label* label, std::string_view text, const sky::Color& color) {
  if (!label) return;
  label->ReserveText(kNameBytes);
  label->SetText(text);
  label->color = color;
}
}  // namespace

void LeaderboardRow::SetData(const LeaderboardEntryData& data, std::int32_t rank, LeaderboardType type) {
  const sky::Color color = data.IsPlayer ? sky::Color(0, 1, 0, 1) : sky::Color(1, 1, 1, 1);
  Show(rankText.get(), sky::FormatInt(rank), color);
  Show(nameText.get(), data.Name, color);
  Show(scoreText.get(), ScoreText(data, type), color);
}

// LeaderboardController -----------------------------------------------------------

void LeaderboardController::Start() {
  // A manager assigned beforehand is kept; the scene is searched only when there is none. If any
  // of the three references is missing, Start returns before the routine begins, so the board does
  // not refresh by itself.
  if (!gameManager) gameManager = world().FindObjectOfType<GameManager>();
  if (!gameManager) {
    sky::Log::Error("LeaderboardController: GameManager не найден в сцене.");
    return;
  }
  if (!leaderboardContent) {
    sky::Log::Error("LeaderboardController: Leaderboard Content не назначен в инспекторе.");
    return;
  }
  if (!rowTemplate) {
    sky::Log::Error("LeaderboardController: Row Template не назначен в инспекторе.");
    return;
  }
  // Each board draws its own delay, so boards started in the same frame need not refresh in the
  // same frame.
  refreshRoutine = StartCoroutine(RefreshRoutine(BotRandom::Of(world()).Real(0, 1)));
}

void LeaderboardController::OnDestroy(bool sceneUnloading) {
  (void)sceneUnloading;
  // The routine loops without end and works on this component, so it has to stop when the
  // component goes.
  if (refreshRoutine) StopCoroutine(refreshRoutine);
  refreshRoutine = {};
}

// Adds hidden rows to the end of the pool, where RefreshUI finds them by index. Without a template
// or a parent it adds none.
void LeaderboardController::InitializeRowPool(int poolSize) {
  if (!rowTemplate || !leaderboardContent) return;
  for (int i = 0; i < poolSize; ++i) {
    LeaderboardRow& row = world().Instantiate(*rowTemplate, leaderboardContent.get());
    row.gameObject().SetActive(false);
    rowPool.emplace_back(&row);
  }
}

// With the default interval of 10 s the periods are 15, 12, 13 and 20 s.
float LeaderboardController::PeriodFor(LeaderboardType type) const {
  switch (type) {
    case LeaderboardType::Wins: return updateInterval * 1.5f;
    case LeaderboardType::Jumps: return updateInterval * 1.2f;
    case LeaderboardType::Height: return updateInterval * 1.3f;
    case LeaderboardType::Rebirth: return updateInterval * 2.0f;
  }
  return updateInterval;
}

sky::Routine LeaderboardController::RefreshRoutine(float initialDelay) {
  co_await sky::WaitForSeconds(initialDelay);
  // Read once, so a later change of the interval does not reach a running routine, while a changed
  // board type does alter the ranking at the next refresh.
  const float period = PeriodFor(leaderboardType);
  for (;;) {
    UpdateLeaderboard();
    co_await sky::WaitForSeconds(period);
  }
}

std::vector<LeaderboardEntryData> LeaderboardController::GatherEntries() const {
  std::vector<LeaderboardEntryData> entries;
  GatherEntries(entries);
  return entries;
}

void LeaderboardController::GatherEntries(std::vector<LeaderboardEntryData>& out) const {
  // The entries already there are written over, so their names keep their storage.
  std::size_t n = 0;
  // Hands out the next slot, growing the list only when the old entries run out. A reused slot
  // still holds its former values, so the caller must set every field. The reference is good only
  // until the next call, which may move the list.
  auto next = [&out, &n]() -> LeaderboardEntryData& {
    if (n == out.size()) out.emplace_back().Name.reserve(kNameBytes);  // sorting swaps the names' storage round
    return out[n++];
  };
  for (BotController* bot : BotRoster::Of(world()).bots()) {
    // The roster can still list bots that are disabled or about to be destroyed; they are not
    // ranked.
    if (!bot->isActiveAndEnabled() || bot->gameObject().destroyRequested()) continue;
    LeaderboardEntryData& e = next();
    e.Name = bot->randomName;
    e.Wins = bot->botWins;
    e.MaxJumpCount = bot->maxJumpCount;
    e.MaxJumpHeight = bot->maxJumpHeight;
    e.IsPlayer = false;
    e.RebirthCount = bot->rebirthCount;
  }
  if (const GameManager* gm = gameManager.get()) {
    std::int32_t rebirths = 0;
    // The rebirth station's count: it is linked while active (absent: 0).
    if (const ISaveRebirth* station = Link<ISaveRebirth>::Get()) rebirths = station->GetRebirthValues().rebirthCount;
    LeaderboardEntryData& e = next();
    e.Name = gm->playerName;
    e.Wins = gm->Wins;
    e.MaxJumpCount = gm->MaxJumpCount;
    // Brings the player's height to the scale of the bots' values it is ranked against: 1200
    // becomes 12.
    e.MaxJumpHeight = gm->MaxJumpHeight / 100;
    e.IsPlayer = true;
    e.RebirthCount = rebirths;
  }
  // Drops slots left from a longer list: after 12 entries last time and 10 now, the last two go.
  out.resize(n);
}

std::vector<LeaderboardEntryData> LeaderboardController::SortEntriesByType(std::vector<LeaderboardEntryData> entries,
                                                                          LeaderboardType type) {
  SortEntriesInPlace(entries, type);
  return entries;
}

// The strict comparison stops an entry behind its equals, which is what keeps ties in gathering
// order. With wins of 3 and 5 for two bots and 5 for the player, the result is the bot with 5, the
// player, then the bot with 3.
void LeaderboardController::SortEntriesInPlace(std::vector<LeaderboardEntryData>& entries, LeaderboardType type) {
  // A stable insertion sort by swaps: a board holds a dozen entries, and unlike
  // std::stable_sort it takes no buffer from the heap.
  for (std::size_t i = 1; i < entries.size(); ++i)
    for (std::size_t j = i; j > 0 && Measure(entries[j], type) > Measure(entries[j - 1], type); --j)
      std::swap(entries[j], entries[j - 1]);
}

void LeaderboardController::UpdateLeaderboard() {
  if (!poolMade_) {
    // Set before the attempt, so the pool is filled at most once; rows still lacking are made one
    // by one in RefreshUI.
    poolMade_ = true;
    InitializeRowPool(kPoolSize);
  }
  // Rewrites the list in roster order before sorting, so the previous ranking has no say in how
  // ties fall.
  GatherEntries(shown_);
  SortEntriesInPlace(shown_, leaderboardType);
  RefreshUI(shown_);
  ++refreshes_;
}

void LeaderboardController::RefreshUI(const std::vector<LeaderboardEntryData>& entries) {
  // Rows beyond the entries are hidden; the others stay shown (hiding and
  // showing them again each time would only cost).
  for (std::size_t i = entries.size(); i < rowPool.size(); ++i)
    if (LeaderboardRow* row = rowPool[i].get(); row && row->gameObject().activeSelf()) row->gameObject().SetActive(false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    LeaderboardRow* row = i < rowPool.size() ? rowPool[i].get() : nullptr;
    // The index rises by one at a time, so a new row lands exactly at place i and row i keeps
    // showing rank i + 1.
    if (i >= rowPool.size()) {
      if (!rowTemplate || !leaderboardContent) return;
      row = &world().Instantiate(*rowTemplate, leaderboardContent.get());
      rowPool.emplace_back(row);
    }
    if (!row) continue;  // a row destroyed from outside: its place stays empty
    if (!row->gameObject().activeSelf()) row->gameObject().SetActive(true);
    row->SetData(entries[i], static_cast<std::int32_t>(i) + 1, leaderboardType);
  }
}

}  // namespace game
