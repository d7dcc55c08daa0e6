#pragma once
// How the save reaches the subsystems whose state it collects and restores.
//
// Each subsystem implements the small interface below that concerns it and
// binds it as a link (game/core/links.h) when it claims its instance, tied to
// its own component:
//
//   void TutorialManager::Awake() {
//     ...
//     game::Link<game::ISaveTutorial>::Bind(this, *this);
//   }
//
// The binding reads as absent as soon as that component is destroyed, so a
// restart or a scene reload needs no unbinding. A hook that must only count
// while its component is active (the rebirth station) binds in OnEnable and
// calls Unbind in OnDisable. A subsystem that is not bound gets the fallback
// the save file describes (written defaults, skipped load steps).
//
// The save collects in the file's key order and loads in this fixed order:
//   game state, rebirth, position, pets, free pets, outfit, bonuses, tutorial,
//   audio (then the volume sliders), sensitivities (then their slider).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/core/links.h"

namespace game {

// GameManager's stored counters and its character.
struct GameStateValues {
  std::string playerName;
  int Wins = 0;
  int MaxJumpCount = 3;
  float MaxJumpHeight = 1000;
  int autoMaxJumpHeightIncrement = 10;
};
class ISaveGameState {
 public:
  virtual ~ISaveGameState() = default;
  virtual GameStateValues GetGameState() const = 0;
  // Plain field writes; the start-up refreshes the HUD after a load.
  virtual void SetGameState(const GameStateValues& values) = 0;
  // GameManager.playerController is set.
  virtual bool HasCharacter() const = 0;
  virtual sky::Vec3 GetCharacterPosition() const = 0;
  // Teleports the character (mover off, position, mover on).
  virtual void SetCharacterPosition(const sky::Vec3& position) = 0;
  // The restart: stop the automatic growth and every other routine, switch the
  // component off.
  virtual void StopForRestart() = 0;
};

// RebirthController's stored values (bound while the station is active).
struct RebirthValues {
  int rebirthCount = 0;
  int winsForRebirth = 10;
  int winsIncrementStep = 5;
  float rebirthBonus = 50;
  float rebirthBonusIncrement = 10;
};
class ISaveRebirth {
 public:
  virtual ~ISaveRebirth() = default;
  virtual RebirthValues GetRebirthValues() const = 0;
  virtual void SetRebirthValues(const RebirthValues& values) = 0;
};

// The player's pets (PetManager on "Pets" with the PetControllers below the
// player's character, inactive ones included, depth-first).
struct PetState {
  std::string petName;
  bool petBought = false;
  bool petEquiped = false;
};
class ISavePets {
 public:
  virtual ~ISavePets() = default;
  virtual std::vector<PetState> GetPets() const = 0;
  virtual void ResetAllPositions() = 0;
  // Sets the pet's petBought and petEquiped; then PetManager.EquipPet(pet) when
  // equipped, otherwise deactivates the pet's object. `index` is the pet's
  // place in GetPets().
  virtual void RestorePet(std::size_t index, bool petBought, bool petEquiped) = 0;
};

// PetSpawnShop.freePetsReceived.
class ISavePetShop {
 public:
  virtual ~ISavePetShop() = default;
  virtual int GetFreePetsReceived() const = 0;
  virtual void SetFreePetsReceived(int count) = 0;
};

// TutorialManager.
class ISaveTutorial {
 public:
  virtual ~ISaveTutorial() = default;
  virtual int CurrentIndex() const = 0;
  virtual void Initialize(int savedIndex) = 0;
  // The GUIDE switch. The load calls RestoreVisibility after Initialize, and
  // only when the file has the value.
  virtual bool IsTutorialVisible() const { return true; }
  virtual void RestoreVisibility(bool /*visible*/) {}
};

// AudioManager's linear volumes (the mixer holds them).
class ISaveAudio {
 public:
  virtual ~ISaveAudio() = default;
  virtual float GetMusicVolume() const = 0;
  virtual float GetSFXVolume() const = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetSFXVolume(float volume) = 0;
};

// SettingsManager's sliders.
class ISaveSettings {
 public:
  virtual ~ISaveSettings() = default;
  virtual void UpdateVolumeSliders(float musicVolume, float sfxVolume) = 0;
  virtual void UpdateSensitivitySlider(float value) = 0;
};

// PlayerInputManager's look sensitivities.
struct SensitivityValues {
  float pcSensitivityX = 20, pcSensitivityY = 10;
  float mobileSensitivityX = 0.16f, mobileSensitivityY = 0.5f;
};
class ISaveInput {
 public:
  virtual ~ISaveInput() = default;
  virtual SensitivityValues GetSensitivities() const = 0;
  virtual void SetSensitivities(const SensitivityValues& values) = 0;
  virtual bool isMobilePlatform() const = 0;
};

// The game state and input hooks the save uses: a bound one, else the core
// gameplay's GameManager / PlayerInputManager reached through their Instance.
ISaveGameState* GameStateHook();
ISaveInput* InputHook();
// GameManager's component (the restart destroys its object).
sky::Component* GameManagerComponent();

// Long-lived managers the restart destroys, in its order. Each registers its
// own component when it claims its instance (GameRestartManager::Track).
enum class RestartTarget { SettingsManager, UIManager, PlayerUIManager, AudioManager, TutorialManager, GameManager, Count };

}  // namespace game
