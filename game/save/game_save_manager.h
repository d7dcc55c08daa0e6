#pragma once
// GameSaveManager: the player's whole progress in one file, "gamesave.json" in
// the persistent data folder. Every save collects the state anew from the
// subsystems (through the hooks of save_hooks.h and the scene references
// below) and replaces the file safely (save_store.h); the load reads it once at
// start-up and pushes each value back in a fixed order.
//
// Failures never pass silently: a save that cannot collect (GameManager,
// character, AudioManager or PlayerInputManager absent) logs an error naming
// what is missing, writes nothing and returns false; a load returns false when
// nothing could be applied.
//
// The collect and the JSON happen on the calling frame; the disk work runs on
// the save writer's thread (save_writer.h), so a save costs the frame well
// under a millisecond however slow the storage's fsync. A write that fails is
// logged with the path and the reason on the next frame (or at FlushWrites);
// the previous file stays intact and the game goes on.
//
// Saving is off for the whole launch, logged once and shown on the HUD
// (save_notice.h), when another game holds the data folder's lock
// (data_folder_lock.h) or when a save file exists that cannot be read (no
// permission, an I/O error, a folder in its place): that file is left as it
// is and never written over. While writes fail (a read-only folder, a full
// disk) the HUD shows the notice too, until a save succeeds again.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/singleton.h"
#include "game/save/data_folder_lock.h"
#include "game/save/save_data.h"
#include "game/save/save_hooks.h"
#include "game/save/save_notice.h"
#include "game/save/save_store.h"
#include "game/save/save_writer.h"

namespace game {

class GameSaveManager : public sky::Component, public sky::Singleton<GameSaveManager> {
 public:
  // The file's records.
  using SaveDataWrapper = game::SaveDataWrapper;
  using PositionData = game::PositionData;
  using PetSaveData = game::PetSaveData;
  using PetShopData = game::PetShopData;
  using OutfitCategory = game::OutfitCategory;
  using BonusData = game::BonusData;
  using TutorialData = game::TutorialData;
  using AudioSaveData = game::AudioSaveData;
  using SensitivityData = game::SensitivityData;

  static constexpr const char* kFileName = "gamesave.json";
  // The save file in the persistent data folder, built anew on each call.
  static std::string DefaultSavePath();

  std::string savePath;                     // set on creation
  sky::Ref<sky::GameObject> partsParent;    // the player's outfit parts parent
  sky::Ref<sky::GameObject> jumpBonusParent;
  sky::Ref<sky::GameObject> heightBonusParent;

  // Whether a save that can be loaded exists (the file or its backup). When
  // files exist but none can be read, they are logged and moved aside and the
  // answer is false, so the start-up takes the new-game path.
  bool HasSaveFile();
  // Collects and hands the text to the writer; the flag changes nothing. False
  // when nothing will be written.
  bool SaveGame(bool showDebug);
  bool UpdateFromCurrentState();
  // Reads the file (or its backup) and applies it. False when there was no
  // usable save: nothing was changed then.
  bool LoadGame();
  // The parsed file (or backup) when there is a usable one; no side effects.
  std::optional<SaveDataWrapper> GetCurrentSave();

  // The record a save would write now, or nothing when a required subsystem
  // is absent (logged). Used by UpdateFromCurrentState.
  std::optional<SaveDataWrapper> CollectCurrentState();
  // Pushes a record into the subsystems, in the load order. A save asked for
  // meanwhile (the tutorial saves its restored step) is held and written once
  // the whole record is in, so the file never loses the settings applied last.
  void ApplySave(const SaveDataWrapper& data);

  // Waits until every save handed over is on disk and logs any failure.
  // Returns false when a write failed since the last call.
  bool FlushWrites();
  // Refuses every later save (the restart calls it before deleting the file).
  void StopSaving();
  // The writer thread's side (null on a copy that never claimed the instance).
  const SaveWriter* writer() const { return writer_.get(); }
  // Whether this game holds the data folder (false: another game does, and
  // nothing here writes to or deletes from it).
  bool OwnsDataFolder() const { return !lockedOut_; }
  // Why saving is off for this launch, or "" while it is on.
  const std::string& savingOffReason() const { return savingOff_; }
  // The reason the HUD notice shows now, or "" when it is hidden.
  const std::string& noticeReason() const { return notice_.reason(); }

  void Awake() override;
  void Update() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  bool ReportWrites();
  void TurnSavingOff(const std::string& reason);
  void RefreshNotice();
  bool InsideWorld(const sky::Vec3& position, const GameStateValues& game) const;
  std::shared_ptr<SaveWriter> writer_;
  std::shared_ptr<DataFolderLock> folderLock_;
  bool lockedOut_ = false;
  std::string savingOff_;      // for the whole launch
  bool savingOffLogged_ = false;
  std::string writeFailure_;   // until a write succeeds
  SaveNotice notice_;
  std::shared_ptr<void> coreLink_;  // GameManager's start-up asks through it
  bool stopped_ = false;
  SaveStore store() const { return SaveStore(savePath, lockedOut_); }
  // Set while a save file exists that this session has not loaded yet: a save
  // then would replace real progress with the scene's defaults, so it is refused.
  bool loadPending_ = false;
  bool claimed_ = false;
  bool applying_ = false;    // inside ApplySave
  bool saveHeld_ = false;    // a save was asked for while applying
  void ApplyInOrder(const SaveDataWrapper& data);
};

}  // namespace game
