#pragma once
// The core gameplay's side of the save: GameManager with its character and
// PlayerInputManager are reached directly (through their Instance) whenever no
// other ISaveGameState / ISaveInput hook is bound; and GameSaveManager and
// GameAutoSave answer GameManager's start-up through the core's links.
#include <memory>

#include "game/save/save_hooks.h"

namespace game {

class GameSaveManager;

// Over GameManager::Instance() and its playerController.
class CoreGameState final : public ISaveGameState {
 public:
  static bool Available();
  GameStateValues GetGameState() const override;
  void SetGameState(const GameStateValues& values) override;
  bool HasCharacter() const override;
  sky::Vec3 GetCharacterPosition() const override;
  void SetCharacterPosition(const sky::Vec3& position) override;
  void StopForRestart() override;
};

// Over PlayerInputManager::Instance().
class CoreInput final : public ISaveInput {
 public:
  static bool Available();
  SensitivityValues GetSensitivities() const override;
  void SetSensitivities(const SensitivityValues& values) override;
  bool isMobilePlatform() const override;
};

// What GameManager's start-up calls (IGameSaveManager of game/core/links.h),
// answered by a GameSaveManager.
std::shared_ptr<void> BindSaveManagerLink(GameSaveManager& manager);

}  // namespace game
