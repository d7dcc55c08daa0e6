/*
 * Adapts GameManager and PlayerInputManager to the interfaces the save code works with, and the
 * save manager to the one GameManager's start-up asks. The hook functions choose between a bound
 * hook and these adapters. The adapters look the manager up on each call, so without one the
 * getters return default values and the setters do nothing.
 */
#include "game/save/core_save_bindings.h"

#include "engine/core/world.h"
#include "game/core/game_manager.h"
#include "game/core/links.h"
#include "game/core/player_controller.h"
#include "game/core/player_input_manager.h"
#include "game/save/game_save_manager.h"

namespace game {
namespace {

// Neither adapter declares fields of its own, so one shared object of each can serve whichever
// manager is current, including one created by a scene reload.
CoreGameState gCoreGameState;
CoreInput gCoreInput;

// GameManager's start-up asks through this; the manager's own LoadGame
// reports success as a bool.
class SaveManagerLink final : public IGameSaveManager {
 public:
  // Holds a plain pointer without owning it, so the manager has to outlive its use through this
  // link.
  explicit SaveManagerLink(GameSaveManager& m) : manager_(&m) {}
  bool HasSaveFile() override { return manager_->HasSaveFile(); }
  bool LoadGame() override { return manager_->LoadGame(); }

 private:
  GameSaveManager* manager_;
};

}  // namespace

bool CoreGameState::Available() { return GameManager::Instance() != nullptr; }

GameStateValues CoreGameState::GetGameState() const {
  const GameManager* gm = GameManager::Instance();
  if (!gm) return {};
  // Filled by position: the order has to follow the field order of GameStateValues. The jump
  // height is read through StoredMaxJumpHeight(), while SetGameState writes the MaxJumpHeight
  // field.
  return {gm->playerName, gm->Wins, gm->MaxJumpCount, gm->StoredMaxJumpHeight(), gm->autoMaxJumpHeightIncrement};
}

void CoreGameState::SetGameState(const GameStateValues& v) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->playerName = v.playerName;
  gm->Wins = v.Wins;
  gm->MaxJumpCount = v.MaxJumpCount;
  gm->MaxJumpHeight = v.MaxJumpHeight;
  gm->autoMaxJumpHeightIncrement = v.autoMaxJumpHeightIncrement;
}

bool CoreGameState::HasCharacter() const {
  const GameManager* gm = GameManager::Instance();
  return gm && gm->playerController;
}

// The origin stands for "no character", so a caller that must tell it from a real position at (0,
// 0, 0) asks HasCharacter first.
sky::Vec3 CoreGameState::GetCharacterPosition() const {
  const GameManager* gm = GameManager::Instance();
  return HasCharacter() ? gm->playerController->transform().position() : sky::Vec3(0);
}

void CoreGameState::SetCharacterPosition(const sky::Vec3& position) {
  if (!HasCharacter()) return;
  PlayerController& pc = *GameManager::Instance()->playerController;
  // Teleport: the mover off, the position, the mover on.
  sky::CharacterController* mover = pc.controller.get();
  if (mover) mover->SetEnabled(false);
  pc.transform().SetPosition(position);
  if (mover) mover->SetEnabled(true);
}

// Only halts the manager; the restart destroys its object in a later step.
void CoreGameState::StopForRestart() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  gm->StopAllCoroutines();
  gm->SetEnabled(false);
}

bool CoreInput::Available() { return PlayerInputManager::Instance() != nullptr; }

SensitivityValues CoreInput::GetSensitivities() const {
  const PlayerInputManager* in = PlayerInputManager::Instance();
  if (!in) return {};
  return {in->pcSensitivityX, in->pcSensitivityY, in->mobileSensitivityX, in->mobileSensitivityY};
}

void CoreInput::SetSensitivities(const SensitivityValues& v) {
  PlayerInputManager* in = PlayerInputManager::Instance();
  if (!in) return;
  in->pcSensitivityX = v.pcSensitivityX;
  in->pcSensitivityY = v.pcSensitivityY;
  in->mobileSensitivityX = v.mobileSensitivityX;
  in->mobileSensitivityY = v.mobileSensitivityY;
}

bool CoreInput::isMobilePlatform() const {
  const PlayerInputManager* in = PlayerInputManager::Instance();
  return in && in->isMobilePlatform;
}

// A bound hook wins over the core adapter. The result is null when there is neither, so callers
// have to check it.
ISaveGameState* GameStateHook() {
  if (auto* h = Link<ISaveGameState>::Get()) return h;
  return CoreGameState::Available() ? &gCoreGameState : nullptr;
}

ISaveInput* InputHook() {
  if (auto* h = Link<ISaveInput>::Get()) return h;
  return CoreInput::Available() ? &gCoreInput : nullptr;
}

// Follows the same preference as GameStateHook, but returns the component behind the hook, which
// the restart uses to find the object to destroy.
sky::Component* GameManagerComponent() {
  if (auto* c = Link<ISaveGameState>::Owner()) return c;
  return GameManager::Instance();
}

// The link is bound by raw pointer, so the caller must keep the returned pointer for as long as
// the link is in use. Although typed void, it still destroys a SaveManagerLink, because shared_ptr
// remembers the deleter it was made with.
std::shared_ptr<void> BindSaveManagerLink(GameSaveManager& manager) {
  auto link = std::make_shared<SaveManagerLink>(manager);
  Link<IGameSaveManager>::Bind(link.get(), manager);
  return link;
}

}  // namespace game
