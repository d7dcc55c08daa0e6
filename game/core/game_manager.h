#pragma once
// The player's progress counters and the start-up of a game session: wins,
// jumps per airborne run, jumps left, maximum jump height (game metres =
// world height x 100), current height, and the automatic growth of the
// maximum jump height.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/singleton.h"
#include "game/core/links.h"

namespace game {

class PlayerController;

class GameManager : public sky::Component, public sky::Singleton<GameManager> {
 public:
  sky::Ref<PlayerController> playerController;
  std::string playerName = "Glimvault007";
  int Wins = 0;
  int JumpsLeft = 0;
  int MaxJumpCount = 3;
  float MaxJumpHeight = 1000;
  int WinsToOpenPortal = 3;
  sky::Ref<PortalControllerBase> portalController;
  int autoMaxJumpHeightIncrement = 10;
  float autoIncreaseInterval = 5;
  bool isJumpSessionActive = false;
  bool previousIsGrounded = true;
  sky::RoutineHandle autoIncreaseRoutine;
  float petMultiplier = 0;
  sky::Event<int> OnWinsChanged;

  // The height a reset leaves (ResetMaxJumpHeight).
  static constexpr float kResetMaxJumpHeight = 100;
  // Set while the roof's keep-height answer is not known yet (the question,
  // then its advertisement): a save taken meanwhile records the height a "no"
  // leaves, so quitting with the question open keeps nothing for free.
  bool keepHeightAnswerPending = false;
  float StoredMaxJumpHeight() const { return keepHeightAnswerPending ? kResetMaxJumpHeight : MaxJumpHeight; }

  // The character's height in game metres, read at the call (so panels that
  // take it before the first frame see a loaded position, not 0); without a
  // character, the last value seen.
  float CurrentHeight() const;

  void AddWin();
  void ApplyWinBonus(int additionalWins);
  void ApplyJumpBonus(int additionalJumps) { ApplyJumpBonus(additionalJumps, true); }
  void ApplyJumpBonus(int additionalJumps, bool showEffects);
  void ApplyHeightBonus(float amount) { ApplyHeightBonus(amount, true); }
  void ApplyHeightBonus(float amount, bool showEffects);
  void UpdateJumpsLeft(int jumpsLeft);
  void UpdateMaxJumpHeight(float newMaxJumpHeight);
  void UpdateMaxJumpCount(int newMaxJumpCount);
  void UpdateJumpSettingsTexts(int maxJumpCount, float maxJumpHeight);
  void ResetMaxJumpHeight();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void OpenPortal();
  void TrackJumpSession(bool grounded);
  void StartJumpSession();
  void UpdatePetMultiplier();
  void ShowStartShop();
  sky::Routine AutoIncreaseMaxJumpHeight();

  float currentHeight_ = 0;
  std::vector<PetControllerBase*> pets_;  // UpdatePetMultiplier's buffer, kept between calls
};

}  // namespace game
