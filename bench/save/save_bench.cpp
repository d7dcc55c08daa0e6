// A full save of a finished game's state: every pet owned, every outfit
// category, all placed bonuses; collect + compact JSON + safe write.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/save/game_save_manager.h"

namespace {

// Stands in for all the game systems the save manager talks to, behind eight interfaces. The
// getters return constant or stored data, so each save collects the same content. Of the setters
// only SetGameState keeps its argument; the others are empty, so a load spends next to nothing in
// the receivers.
struct Game : sky::Component, game::ISaveGameState, game::ISaveAudio, game::ISaveInput, game::ISavePets,
              game::ISaveTutorial, game::ISaveRebirth, game::ISavePetShop, game::ISaveSettings {
  // The string mixes Cyrillic letters with digits, so the JSON also carries non-ASCII text.
  game::GameStateValues values{"Глимволт007", 1234, 57, 987654.5f, 2150};
  std::vector<game::PetState> pets;
  void Awake() override {
    // One object is bound once per interface. A newly added interface needs its own Bind here as
    // well as its place in the base list.
    game::Link<game::ISaveGameState>::Bind(this, *this);
    game::Link<game::ISaveAudio>::Bind(this, *this);
    game::Link<game::ISaveInput>::Bind(this, *this);
    game::Link<game::ISavePets>::Bind(this, *this);
    game::Link<game::ISaveTutorial>::Bind(this, *this);
    game::Link<game::ISaveRebirth>::Bind(this, *this);
    game::Link<game::ISavePetShop>::Bind(this, *this);
    game::Link<game::ISaveSettings>::Bind(this, *this);
    // Builds 40 pets; the last flag is true for the first four only, so both of its values occur
    // in the saved data.
    for (int i = 0; i < 40; ++i) pets.push_back({"Pet " + std::to_string(i), true, i < 4});
  }
  game::GameStateValues GetGameState() const override { return values; }
  void SetGameState(const game::GameStateValues& v) override { values = v; }
  bool HasCharacter() const override { return true; }
  sky::Vec3 GetCharacterPosition() const override { return {12.5f, 340.25f, -81.75f}; }
  void SetCharacterPosition(const sky::Vec3&) override {}
  void StopForRestart() override {}
  float GetMusicVolume() const override { return 0.35f; }
  float GetSFXVolume() const override { return 0.8f; }
  void SetMusicVolume(float) override {}
  void SetSFXVolume(float) override {}
  game::SensitivityValues GetSensitivities() const override { return {27.5f, 13.75f, 0.16f, 0.5f}; }
  void SetSensitivities(const game::SensitivityValues&) override {}
  bool isMobilePlatform() const override { return false; }
  std::vector<game::PetState> GetPets() const override { return pets; }
  void ResetAllPositions() override {}
  // Leaves pets untouched, so the list keeps its 40 entries however often a benchmark loads.
  void RestorePet(std::size_t, bool, bool) override {}
  int CurrentIndex() const override { return 9; }
  void Initialize(int) override {}
  game::RebirthValues GetRebirthValues() const override { return {12, 70, 5, 170, 10}; }
  void SetRebirthValues(const game::RebirthValues&) override {}
  int GetFreePetsReceived() const override { return 3; }
  void SetFreePetsReceived(int) override {}
  void UpdateVolumeSliders(float, float) override {}
  void UpdateSensitivitySlider(float) override {}
};

// Owns a private save folder and a populated world for one benchmark function. Setup and removal
// happen in the constructor and destructor, outside the timed loops.
class FinishedGame {
 public:
  FinishedGame() {
    folder_ = (std::filesystem::temp_directory_path() / "skyhop_save_bench_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so folder_ holds the real path afterwards.
    // They must stay at the end of the string. On failure the program stops before any save could
    // go to another folder.
    if (!mkdtemp(folder_.data())) std::abort();
    // Set before the save manager exists, so nothing it does can use an earlier path.
    sky::Files::SetPersistentDataPath(folder_);
    sky::Log::ClearSinks();  // the save logs its whole JSON; measure the save, not a terminal
    world.CreateObject("Game").AddComponent<Game>();
    save = &world.CreateObject("GameSaveManager").AddComponent<game::GameSaveManager>();
    auto& parts = world.CreateObject("Parts");
    for (const char* cat : {"Top", "Bottom", "Shoes", "Head", "Face", "Eyewear", "Hair", "Bag", "Glove", "Headgear"}) {
      auto& c = world.CreateObject(cat, &parts);
      // Ten categories of 12 items make 120 objects, with only item 3 of each category active, as
      // if one piece per category were worn.
      for (int i = 0; i < 12; ++i) world.CreateObject(std::string(cat) + std::to_string(i), &c).SetActive(i == 3);
    }
    auto& jumps = world.CreateObject("JumpBonuses");
    // The remainder converts to bool: multiples of 3 become inactive, which leaves 40 of the 60
    // active.
    for (int i = 0; i < 60; ++i) world.CreateObject("JumpBonus (" + std::to_string(i) + ")", &jumps).SetActive(i % 3);
    auto& heights = world.CreateObject("HeightBonuses");
    // Odd indexes stay active, 60 of the 120, so the saved bonuses are a mix of both states.
    for (int i = 0; i < 120; ++i) world.CreateObject("HeightBonus (" + std::to_string(i) + ")", &heights).SetActive(i % 2);
    save->partsParent = &parts;
    save->jumpBonusParent = &jumps;
    save->heightBonusParent = &heights;
  }
  ~FinishedGame() {
    sky::Files::SetPersistentDataPath("");
    // Deletes whatever folder_ names, so the member must keep the path mkdtemp made for as long as
    // the object lives.
    std::filesystem::remove_all(folder_);
  }
  sky::World world;
  game::GameSaveManager* save = nullptr;

 private:
  std::string folder_;
};

// Collect + JSON, no disk.
void BM_CollectAndSerialize(benchmark::State& state) {
  FinishedGame g;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto data = g.save->CollectCurrentState();
    std::string json = game::SerializeSave(*data);
    // The state does not change between iterations, so the last size stands for all of them.
    bytes = json.size();
    benchmark::DoNotOptimize(json);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CollectAndSerialize)->Unit(benchmark::kMicrosecond);

// What a save costs the frame: SaveGame collects, serialises, logs and hands
// the text to the writer thread.
void BM_FullSave(benchmark::State& state) {
  FinishedGame g;
  for (auto _ : state) {
    if (!g.save->SaveGame(false)) state.SkipWithError("save failed");
  }
  // Waits for the writer thread after the timed loop, so its count is read once the pending work
  // is done and the wait is not charged to the saves.
  g.save->FlushWrites();
  state.counters["disk_writes"] = static_cast<double>(g.save->writer()->completed());
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMicrosecond);

// One save all the way to disk: SaveGame, then waiting for the writer (temporary
// file, fsync, backup rotation which reads and checks the previous file,
// rename, folder fsync). Bound by the storage's fsync latency.
void BM_FullSaveToDisk(benchmark::State& state) {
  FinishedGame g;
  for (auto _ : state) {
    if (!g.save->SaveGame(false)) state.SkipWithError("save failed");
    if (!g.save->FlushWrites()) state.SkipWithError("write failed");
  }
}
// The calling thread mostly sleeps while the writer works, so its CPU time would hide the disk
// cost; wall-clock time includes it.
BENCHMARK(BM_FullSaveToDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading the file and pushing it into the scene.
void BM_Load(benchmark::State& state) {
  FinishedGame g;
  g.save->SaveGame(false);
  for (auto _ : state) {
    // Covers the manager's work and the changes to the scene's objects, since Game's own setters
    // do almost nothing.
    if (!g.save->LoadGame()) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

}  // namespace
