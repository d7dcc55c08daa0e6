/*
 * Moves the player's progress between the running game and the save file. A save passes a row of
 * refusal checks, collects a record from the subsystems, turns it into JSON and hands the text to
 * the writer thread; a load reads the file back and pushes the record into the subsystems in a
 * numbered order. stopped_, savingOff_ and loadPending_ refuse a save, while applying_ only
 * postpones it. Awake must come first, because it sets the path, the lock and the writer. Code
 * that reads the file flushes the writer before, so it sees the last save handed over.
 */
#include "game/save/game_save_manager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/save/core_save_bindings.h"
#include "game/save/save_format.h"
#include "game/shop/outfit_model.h"
#include "engine/core/files.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"

namespace game {
namespace {

constexpr const char* kTag = "[GameSaveManager]";

// An inactive child counts as collected, an active one as still there. A null parent gives an
// empty list.
std::vector<BonusData> CollectBonuses(const sky::GameObject* parent) {
  std::vector<BonusData> out;
  if (!parent) return out;
  for (sky::Transform* child : parent->transform().children()) {
    const sky::GameObject& go = child->gameObject();
    // Destroying is deferred, so such a child can still be listed here. Leaving it out records it
    // as gone: ApplyBonuses destroys a child that has no record.
    if (go.destroyRequested()) continue;
    out.push_back({go.name(), !go.activeSelf()});
  }
  return out;
}

// Matches children to records by name. With records A=true and B=false and children A, B and C, A
// becomes inactive, B active, and C is destroyed for want of a record. An empty list therefore
// destroys every child, while a null parent changes nothing.
void ApplyBonuses(const std::vector<BonusData>& bonuses, sky::GameObject* parent) {
  if (!parent) return;
  std::unordered_map<std::string, std::optional<bool>> collected;
  // emplace keeps the first record when a name occurs twice, and children that share a name all
  // get that one state.
  for (const auto& b : bonuses) collected.emplace(b.bonusName, b.isCollected);
  // Copy: destroying is deferred, but keep the walk independent of it.
  std::vector<sky::Transform*> children = parent->transform().children();
  for (sky::Transform* child : children) {
    sky::GameObject& go = child->gameObject();
    auto it = collected.find(go.name());
    if (it == collected.end()) {
      go.world().Destroy(&go);
    } else if (it->second) {
      // A record whose flag was absent or unusable reaches neither branch: the child survives and
      // keeps its present active state.
      go.SetActive(!*it->second);
    }
  }
}

// The file's outfit records and the outfit model's configuration, one for one.
std::vector<OutfitCategory> ToRecords(const OutfitConfig& config) {
  std::vector<OutfitCategory> out;
  for (const OutfitEntry& e : config) out.push_back({e.category, e.items});
  return out;
}
OutfitConfig FromRecords(const std::vector<OutfitCategory>& records) {
  OutfitConfig out;
  for (const OutfitCategory& c : records) out.push_back({c.categoryName, c.activeItems});
  return out;
}

// An empty optional leaves the target as it was. This is how a key missing from an older file
// keeps the value the game already has.
template <class T>
void Take(const std::optional<T>& from, T& to) {
  if (from) to = *from;
}

// "/a/b.json" gives "/a", "/b.json" gives "/", and a bare "b.json" gives ".", so the result is
// never empty.
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The system's reason as the notice says it ("no space left on device").
std::string ForThePlayer(std::string reason) {
  // The first letter is lowered only when no second capital follows, so "Permission denied"
  // becomes "permission denied" but "IO error" stays. Only ASCII letters are touched.
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' && (reason.size() < 2 || !(reason[1] >= 'A' && reason[1] <= 'Z')))
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

}  // namespace

std::string GameSaveManager::DefaultSavePath() { return sky::Files::Combine(sky::Files::PersistentDataPath(), kFileName); }

void GameSaveManager::Awake() {
  // A second copy leaves here without path, lock or writer; UpdateFromCurrentState has a branch of
  // its own for an instance with no writer.
  if (!ClaimInstance(*this)) return;
  claimed_ = true;
  world().DontDestroyOnLoad(gameObject());
  savePath = DefaultSavePath();
  const std::string folder = FolderOf(savePath);
  // On a first launch the folder may not exist yet, so it is made before the lock is asked for.
  sky::Files::CreateDirectories(folder);
  DataFolderLock::Result lock = DataFolderLock::Acquire(folder);
  // Only a lock held by another game turns saving off. Any other lock problem is just a warning,
  // and saving stays on so that the writes can report for themselves.
  if (lock.heldElsewhere) {
    lockedOut_ = true;
    sky::Log::Error(std::string(kTag) + " Another game" +
                    (lock.holderPid > 0 ? " (process " + std::to_string(lock.holderPid) + ")" : std::string()) +
                    " is using the data folder " + folder + "; this game runs without saving");
    TurnSavingOff("another game is running on this data folder");
  } else if (!lock.problem.empty()) {
    // A folder the game cannot write to: the saves will fail and say so.
    sky::Log::Warning(std::string(kTag) + " Cannot lock the data folder: " + lock.problem);
  }
  folderLock_ = lock.lock;
  if (lock.fresh) store().RemoveStaleTemporaries();
  // From here on saves are refused if there is a file. LoadGame lifts this in every case,
  // HasSaveFile only when it finds no usable save.
  loadPending_ = store().Exists();
  writer_ = std::make_shared<SaveWriter>();
  coreLink_ = BindSaveManagerLink(*this);
}

void GameSaveManager::Update() {
  // Results are taken in before the notice is refreshed, so a write that failed or recovered shows
  // on the HUD in the same frame.
  ReportWrites();
  RefreshNotice();
}

void GameSaveManager::TurnSavingOff(const std::string& reason) {
  // The first reason wins, and nothing in this class clears it again, so saving stays off until
  // the game is started anew.
  if (savingOff_.empty()) savingOff_ = reason;
}

void GameSaveManager::RefreshNotice() {
  // The reason that lasts the whole launch goes before a write failure, which the next good write
  // clears.
  const std::string& reason = !savingOff_.empty() ? savingOff_ : writeFailure_;
  if (reason.empty())
    notice_.Hide();
  else
    notice_.Show(world(), reason);
}

// Waits for the writes still under way, so the last save is not lost with the object.
void GameSaveManager::OnDestroy(bool) { FlushWrites(); }

// Logs each finished write and returns false if one of them failed. The notice follows the last
// result instead: a failure and then a success in one call return false but leave writeFailure_
// empty. Without a writer there is nothing to report, and the answer is true.
bool GameSaveManager::ReportWrites() {
  if (!writer_) return true;
  bool ok = true;
  for (const SaveIoResult& r : writer_->Poll()) {
    for (const std::string& note : r.notes) sky::Log::Error(std::string(kTag) + " " + note);
    if (!r.ok) {
      ok = false;
      sky::Log::Error(std::string(kTag) + " Could not write the save file " + r.message() +
                      (r.previousKept ? "; the previous save is kept" : "; there is no earlier save to keep"));
      writeFailure_ = ForThePlayer(r.reason);
    } else {
      writeFailure_.clear();
    }
  }
  return ok;
}

bool GameSaveManager::FlushWrites() {
  if (writer_) writer_->Flush();
  return ReportWrites();
}

void GameSaveManager::StopSaving() {
  // Flushing comes first: a write still queued could otherwise land after the caller has deleted
  // the file and bring the old progress back.
  FlushWrites();
  stopped_ = true;
}

bool GameSaveManager::HasSaveFile() {
  FlushWrites();
  // Built from the default path and not from savePath, so the place is right even while savePath
  // is still empty.
  SaveStore s(DefaultSavePath(), lockedOut_);
  if (!s.Exists()) {
    loadPending_ = false;
    return false;
  }
  bool unreadable = false;
  for (const std::string& file : {s.path(), s.backupPath()}) {
    std::string text;
    SaveIoResult io = SaveStore::ReadText(file, text, kMaxSaveFileBytes);
    // loadPending_ stays set on this way out, so saves remain refused until LoadGame has applied
    // what was found here.
    if (io.ok && ParseSave(text).ok) return true;
    // A missing file (ENOENT) and one that is too big (EFBIG) are not unreadable; any other read
    // error is. A damaged file that could be read does not count either, so it does not turn
    // saving off, whereas a denied permission does.
    unreadable = unreadable || (!io.ok && io.error != ENOENT && io.error != EFBIG);
  }
  // Files exist but none is a save: log them (and set the damaged ones aside) now.
  SaveStore::ReadResult read = s.Read(kTag);
  if (read.unreadable || unreadable)
    TurnSavingOff("the save file can't be read (" + ForThePlayer(read.unreadableReason) + ")");
  // Nothing is left to load, so the new game may save, unless saving was turned off just above.
  loadPending_ = false;
  RefreshNotice();
  return false;
}

// Tries the file, then the backup, and returns the first that parses. The parser's notes on
// repaired values are not passed on, so a caller cannot tell that a field was dropped from one
// that was absent.
std::optional<SaveDataWrapper> GameSaveManager::GetCurrentSave() {
  FlushWrites();
  SaveStore s(savePath);
  for (const std::string& file : {s.path(), s.backupPath()}) {
    std::string text;
    if (!SaveStore::ReadText(file, text, kMaxSaveFileBytes).ok) continue;
    SaveParseResult parsed = ParseSave(text);
    if (parsed.ok) return std::move(parsed.data);
  }
  return std::nullopt;
}

bool GameSaveManager::SaveGame(bool showDebug) {
  (void)showDebug;
  return UpdateFromCurrentState();
}

// Without the game state, the character, the audio or the input there is no record at all. The
// other subsystems are optional: where one is absent, its part of the record gets defaults or an
// empty list. The values are read on the calling frame, so the record is one consistent moment.
std::optional<SaveDataWrapper> GameSaveManager::CollectCurrentState() {
  auto* gameState = GameStateHook();
  if (!gameState) {
    sky::Log::Error(std::string(kTag) + " GameManager not found: nothing saved");
    return std::nullopt;
  }
  GameStateValues gs = gameState->GetGameState();
  sky::Log::Info(std::string(kTag) + " UpdateFromCurrentState - текущее имя в GameManager: " + gs.playerName);

  // Everything the record needs from outside must be there; otherwise writing
  // would replace real progress with defaults.
  auto* audio = Link<ISaveAudio>::Get();
  auto* input = InputHook();
  bool character = gameState->HasCharacter();
  // All three are checked together so that one log line names every absentee, as in "missing:
  // AudioManager, PlayerInputManager".
  if (!character || !audio || !input) {
    std::string missing;
    auto add = [&](const char* what) { missing += missing.empty() ? what : std::string(", ") + what; };
    if (!character) add("the character (GameManager.playerController)");
    if (!audio) add("AudioManager");
    if (!input) add("PlayerInputManager");
    sky::Log::Error(std::string(kTag) + " Cannot collect the game state, missing: " + missing + "; nothing saved");
    return std::nullopt;
  }

  SaveDataWrapper d;
  d.playerName = SanitizeUtf8(gs.playerName, kMaxPlayerNameLength);
  d.wins = gs.Wins;
  d.maxJumpCount = gs.MaxJumpCount;
  d.maxJumpHeight = gs.MaxJumpHeight;
  d.autoMaxJumpHeightIncrement = gs.autoMaxJumpHeightIncrement;

  RebirthValues rebirth;
  if (auto* r = Link<ISaveRebirth>::Get()) rebirth = r->GetRebirthValues();
  d.rebirthCount = rebirth.rebirthCount;
  d.winsForRebirth = rebirth.winsForRebirth;
  d.winsIncrementStep = rebirth.winsIncrementStep;
  d.rebirthBonus = rebirth.rebirthBonus;
  d.rebirthBonusIncrement = rebirth.rebirthBonusIncrement;

  sky::Vec3 pos = gameState->GetCharacterPosition();
  d.lastPosition = PositionData{pos.x, pos.y, pos.z};

  // emplace makes the list present even with no pets to put in it, which differs from an absent
  // list when the record is applied: step 5 runs for the first and not for the second.
  auto& pets = d.pets.emplace();
  if (auto* p = Link<ISavePets>::Get())
    for (const PetState& pet : p->GetPets()) pets.push_back({pet.petName, pet.petBought, pet.petEquiped});

  auto* shop = Link<ISavePetShop>::Get();
  d.petShopData = PetShopData{shop ? shop->GetFreePetsReceived() : 0};

  if (partsParent) {
    d.playerOutfit = ToRecords(CollectOutfit(*partsParent));
  } else {
    sky::Log::Error("GameSaveManager: partsParent не назначен!");
    d.playerOutfit.emplace();
  }

  d.jumpBonuses = CollectBonuses(jumpBonusParent.get());
  d.heightBonuses = CollectBonuses(heightBonusParent.get());

  auto* tutorial = Link<ISaveTutorial>::Get();
  d.tutorialData = TutorialData{tutorial ? tutorial->CurrentIndex() : 0, tutorial ? tutorial->IsTutorialVisible() : true};

  d.audioSettings = AudioSaveData{audio->GetMusicVolume(), audio->GetSFXVolume()};

  SensitivityValues s = input->GetSensitivities();
  d.sensitivitySettings =
      SensitivityData{s.pcSensitivityX, s.pcSensitivityY, s.mobileSensitivityX, s.mobileSensitivityY};
  return d;
}

// The checks run from the most final refusal to the mildest, and collecting starts only after all
// of them. True means the text was handed to the writer or the save is held, not that it is on
// disk; a failed write turns up later in ReportWrites.
bool GameSaveManager::UpdateFromCurrentState() {
  if (stopped_) {
    sky::Log::Warning(std::string(kTag) + " Saving is stopped (restart in progress); nothing saved");
    return false;
  }
  if (!savingOff_.empty()) {
    if (!savingOffLogged_)
      sky::Log::Warning(std::string(kTag) + " Saving is off for this game (" + savingOff_ + "); nothing saved");
    savingOffLogged_ = true;
    return false;
  }
  if (loadPending_) {
    sky::Log::Error(std::string(kTag) + " The save file " + savePath +
                    " has not been loaded yet; not overwriting it with the scene's state");
    return false;
  }
  // In the middle of ApplySave the subsystems hold a mix of old and loaded values. The wish is
  // only noted, and however many saves are asked for meanwhile, ApplySave makes one at the end.
  if (applying_) {
    saveHeld_ = true;
    return true;
  }
  std::optional<SaveDataWrapper> data = CollectCurrentState();
  if (!data) return false;
  sky::Log::Info(std::string(kTag) + " UpdateFromCurrentState - имя в saveData: " + data->playerName.value_or(""));
  std::string json = SerializeSave(*data);
  sky::Log::Info(std::string(kTag) + " UpdateFromCurrentState - сохраняемый JSON: " + json);
  if (writer_) {
    writer_->Submit(savePath, std::move(json));
    return true;
  }
  // Not the claimed instance (a copy about to go): write here and now.
  SaveIoResult written = store().Write(json);
  for (const std::string& note : written.notes) sky::Log::Error(std::string(kTag) + " " + note);
  if (!written.ok)
    sky::Log::Error(std::string(kTag) + " Could not write the save file " + written.message() +
                    (written.previousKept ? "; the previous save is kept" : "; there is no earlier save to keep"));
  return written.ok;
}

bool GameSaveManager::LoadGame() {
  FlushWrites();
  // Cleared whatever the read brings: with no usable save the new game must be able to write its
  // own.
  loadPending_ = false;
  SaveStore::ReadResult read = store().Read(kTag);
  // Done before the test for an empty result, so an unreadable file turns saving off whether or
  // not a record was found elsewhere.
  if (read.unreadable) TurnSavingOff("the save file can't be read (" + ForThePlayer(read.unreadableReason) + ")");
  RefreshNotice();
  if (read.source == SaveStore::ReadResult::Source::None) return false;
  ApplySave(read.data);
  return true;
}

bool GameSaveManager::InsideWorld(const sky::Vec3& p, const GameStateValues& game) const {
  // The world: everything with a collider but characters, with room around it
  // to walk off an edge and fall (the character is caught below), and above it
  // as high as the jumps reach.
  bool any = false;
  sky::Bounds bounds;
  for (sky::Collider* c : world().FindObjectsOfType<sky::Collider>()) {
    if (dynamic_cast<sky::CharacterController*>(c)) continue;
    sky::Bounds b = c->bounds();
    // Bounds of zero size at the origin are taken as no bounds at all; counting them would stretch
    // the box to the origin.
    if (b.extents == sky::Vec3(0) && b.center == sky::Vec3(0)) continue;
    // The first collider sets the box and later ones widen it, so the starting value of bounds
    // never counts as part of the world.
    if (any)
      bounds.Encapsulate(b);
    else
      bounds = b;
    any = true;
  }
  if (!any) return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  constexpr float kAround = 100, kBelow = 60, kAbove = 50;
  // Jump height is divided by 100 to get world units. Three jumps of height 500 give a reach of
  // 15, so the box ends 65 above the highest collider. The lower limits of 1 and 0 keep odd values
  // from pulling the top down.
  const float reach = static_cast<float>(std::max(game.MaxJumpCount, 1)) * std::max(game.MaxJumpHeight, 0.0f) / 100.0f;
  sky::Vec3 lo = bounds.min() - sky::Vec3(kAround, kBelow, kAround);
  sky::Vec3 hi = bounds.max() + sky::Vec3(kAround, kAbove + reach, kAround);
  // A NaN coordinate fails these comparisons and so counts as outside, as an infinite one does.
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void GameSaveManager::ApplySave(const SaveDataWrapper& data) {
  // A call from inside another ApplySave applies its record directly; the flag and the held save
  // stay with the outer call.
  if (applying_) return ApplyInOrder(data);
  // The destructor lowers the flag even when a subsystem throws; a flag left up would hold every
  // later save forever.
  struct Applying {
    bool& flag;
    explicit Applying(bool& f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
  };
  {
    Applying applying(applying_);
    saveHeld_ = false;
    ApplyInOrder(data);
  }
  // The block above has ended, so applying_ is down and this save really runs instead of being
  // held again. exchange clears the wish before the save starts.
  if (std::exchange(saveHeld_, false)) UpdateFromCurrentState();
}

// Each step is skipped when its subsystem or its part of the record is absent. The jump values of
// step 2 must be in place before step 4, because InsideWorld reckons with them when it judges the
// position.
void GameSaveManager::ApplyInOrder(const SaveDataWrapper& d) {
  // 2. game state
  auto* gameState = GameStateHook();
  if (gameState) {
    // Starts from the game's current values and overwrites only what the record has, then sets
    // them all at once. Rebirth and sensitivities work the same way.
    GameStateValues gs = gameState->GetGameState();
    Take(d.playerName, gs.playerName);
    Take(d.wins, gs.Wins);
    Take(d.maxJumpCount, gs.MaxJumpCount);
    Take(d.maxJumpHeight, gs.MaxJumpHeight);
    Take(d.autoMaxJumpHeightIncrement, gs.autoMaxJumpHeightIncrement);
    gameState->SetGameState(gs);
  }

  // 3. rebirth
  if (auto* r = Link<ISaveRebirth>::Get()) {
    RebirthValues v = r->GetRebirthValues();
    Take(d.rebirthCount, v.rebirthCount);
    Take(d.winsForRebirth, v.winsForRebirth);
    Take(d.winsIncrementStep, v.winsIncrementStep);
    Take(d.rebirthBonus, v.rebirthBonus);
    Take(d.rebirthBonusIncrement, v.rebirthBonusIncrement);
    r->SetRebirthValues(v);
  }

  // 4. position (one outside the world leaves the character at the spawn)
  if (gameState && gameState->HasCharacter() && d.lastPosition) {
    sky::Vec3 pos = gameState->GetCharacterPosition();
    Take(d.lastPosition->x, pos.x);
    Take(d.lastPosition->y, pos.y);
    Take(d.lastPosition->z, pos.z);
    if (InsideWorld(pos, gameState->GetGameState()))
      gameState->SetCharacterPosition(pos);
    else
      sky::Log::Warning(std::string(kTag) + " lastPosition (" + FormatReal(pos.x) + ", " + FormatReal(pos.y) + ", " +
                        FormatReal(pos.z) + ") is outside the world; the character starts at the spawn");
  }

  // 5. pets
  auto* pets = Link<ISavePets>::Get();
  if (d.pets && pets) {
    // Positions are reset before the pets are read and restored. Each pet takes the first record
    // with its name; a pet without a record is not restored, a record without a pet is ignored,
    // and a missing flag keeps the pet's current one.
    pets->ResetAllPositions();
    std::vector<PetState> current = pets->GetPets();
    for (std::size_t i = 0; i < current.size(); ++i) {
      for (const auto& rec : *d.pets) {
        if (rec.name != current[i].petName) continue;
        pets->RestorePet(i, rec.bought.value_or(current[i].petBought), rec.equipped.value_or(current[i].petEquiped));
        break;
      }
    }
  } else {
    sky::Log::Error(std::string(kTag) + " PetManager не назначен!");
  }

  // 6. free pets
  if (auto* shop = Link<ISavePetShop>::Get(); shop && d.petShopData && d.petShopData->freePetsReceived)
    shop->SetFreePetsReceived(*d.petShopData->freePetsReceived);

  // 7. outfit
  if (d.playerOutfit && partsParent) ApplyOutfit(FromRecords(*d.playerOutfit), *partsParent);

  // 8. bonuses
  if (d.jumpBonuses) ApplyBonuses(*d.jumpBonuses, jumpBonusParent.get());
  if (d.heightBonuses) ApplyBonuses(*d.heightBonuses, heightBonusParent.get());

  // 9. tutorial
  if (auto* t = Link<ISaveTutorial>::Get(); t && d.tutorialData && d.tutorialData->currentTutorialIndex) {
    // Initialize goes before the visibility, which is restored only together with an index. A save
    // the tutorial asks for here is held by ApplySave.
    t->Initialize(*d.tutorialData->currentTutorialIndex);
    if (d.tutorialData->isTutorialVisible) t->RestoreVisibility(*d.tutorialData->isTutorialVisible);
  }

  // 10. audio
  if (d.audioSettings) {
    if (auto* audio = Link<ISaveAudio>::Get()) {
      if (d.audioSettings->musicVolume) audio->SetMusicVolume(*d.audioSettings->musicVolume);
      if (d.audioSettings->sfxVolume) audio->SetSFXVolume(*d.audioSettings->sfxVolume);
      // The sliders are told the file's values, or the volume the audio holds where the file has
      // none.
      if (auto* settings = Link<ISaveSettings>::Get())
        settings->UpdateVolumeSliders(d.audioSettings->musicVolume.value_or(audio->GetMusicVolume()),
                                      d.audioSettings->sfxVolume.value_or(audio->GetSFXVolume()));
    }
  }

  // 11. sensitivities
  if (auto* input = InputHook(); input && d.sensitivitySettings) {
    SensitivityValues s = input->GetSensitivities();
    Take(d.sensitivitySettings->pcSensitivityX, s.pcSensitivityX);
    Take(d.sensitivitySettings->pcSensitivityY, s.pcSensitivityY);
    Take(d.sensitivitySettings->mobileSensitivityX, s.mobileSensitivityX);
    Take(d.sensitivitySettings->mobileSensitivityY, s.mobileSensitivityY);
    input->SetSensitivities(s);
    if (auto* settings = Link<ISaveSettings>::Get()) {
      // The slider shows the horizontal sensitivity as a ratio to the default, less 0.5: the
      // default itself gives 0.5, half of it 0 and one and a half times it 1.
      float v = input->isMobilePlatform() ? s.mobileSensitivityX / save_defaults::kMobileSensitivityX - 0.5f
                                          : s.pcSensitivityX / save_defaults::kPcSensitivityX - 0.5f;
      settings->UpdateSensitivitySlider(v);
    }
  }
}

}  // namespace game
