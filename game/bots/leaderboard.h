#pragma once
// A board in the world ranking the player among the bots by one measure.
//
//   Wins (botWins / GameManager.Wins), Jumps (maxJumpCount / MaxJumpCount),
//   Height (maxJumpHeight / MaxJumpHeight ÷ 100, both world units, shown
//   rounded half to even), Rebirth (rebirthCount / the rebirth station's count,
//   0 when there is none).
//
// Every bot in the scene, then the player, sorted by the measure, highest first,
// stable: on a tie every bot ranks above the player. Rows show rank, name and
// score, the player's in green (0, 1, 0), the bots' in white. A pool of 20 rows
// is made at the first refresh (not on the scene's first frame); more are
// added when needed and never removed, only hidden.
// Refresh: after U[0, 1] s, then every updateInterval (10 s) × 1.5 / 1.2 / 1.3
// / 2 for Wins / Jumps / Height / Rebirth.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"
#include "game/core/game_manager.h"

namespace game {

enum class LeaderboardType : std::int32_t { Wins = 0, Jumps = 1, Height = 2, Rebirth = 3 };
const char* LeaderboardTypeName(LeaderboardType t);

struct LeaderboardEntryData {
  std::string Name;
  std::int32_t Wins = 0;
  std::int32_t MaxJumpCount = 0;
  float MaxJumpHeight = 0;
  bool IsPlayer = false;
  std::int32_t RebirthCount = 0;
};

class LeaderboardRow : public sky::Component {
 public:
  sky::Ref<sky::Label> rankText, nameText, scoreText;
  void SetData(const LeaderboardEntryData& data, std::int32_t rank, LeaderboardType type);
  // The score as the row writes it.
  static std::string ScoreText(const LeaderboardEntryData& data, LeaderboardType type);
};

class LeaderboardController : public sky::Component {
 public:
  static constexpr int kPoolSize = 20;

  LeaderboardType leaderboardType = LeaderboardType::Wins;
  sky::Ref<sky::GameObject> leaderboardContent;
  sky::Ref<LeaderboardRow> rowTemplate;
  sky::Ref<GameManager> gameManager;
  float updateInterval = 10;
  sky::RoutineHandle refreshRoutine;
  std::vector<sky::Ref<LeaderboardRow>> rowPool;

  void UpdateLeaderboard();
  // Every bot in the scene in the order the scene lists them, then the player.
  std::vector<LeaderboardEntryData> GatherEntries() const;
  // The same into a list the caller keeps (its entries are written over).
  void GatherEntries(std::vector<LeaderboardEntryData>& out) const;
  static std::vector<LeaderboardEntryData> SortEntriesByType(std::vector<LeaderboardEntryData> entries,
                                                             LeaderboardType type);
  // The same order, sorted where the entries are.
  static void SortEntriesInPlace(std::vector<LeaderboardEntryData>& entries, LeaderboardType type);
  void RefreshUI(const std::vector<LeaderboardEntryData>& entries);
  void InitializeRowPool(int poolSize);
  // The refresh period for the board's measure.
  float PeriodFor(LeaderboardType type) const;

  // Refreshes so far and the entries shown by the last one (for the state dump).
  int refreshCount() const { return refreshes_; }
  const std::vector<LeaderboardEntryData>& shown() const { return shown_; }

  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  sky::Routine RefreshRoutine(float initialDelay);
  int refreshes_ = 0;
  bool poolMade_ = false;
  std::vector<LeaderboardEntryData> shown_;
};

}  // namespace game
