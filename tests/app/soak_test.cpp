// The real executable under the faults a player's machine deals out: killed
// at any moment while it saves, a second game on the same data folder, the
// same seed and script run again, and many relaunches on one folder. The
// counts are CI-sized here; scripts/soak runs the same tests with long ones
// (SKYHOP_SOAK_KILLS, SKYHOP_SOAK_PAIRS, SKYHOP_SOAK_REPEATS,
// SKYHOP_SOAK_RELAUNCHES) and prints the figures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/save_data.h"
#include "game/save/save_store.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/text_file.h"

namespace {

namespace fs = std::filesystem;

int Sized(const char* env, int ciDefault) {
  const char* v = std::getenv(env);
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : ciDefault;
}

using sky::testing::ReadFile;

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

constexpr const char* kAutosaveLine = "[GameAutoSave] Выполняем автосохранение";

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class Soak : public ::testing::Test {
 protected:
  const sky::testing::ScratchFolder scratch{"soak"};
  const fs::path& dir = scratch.path();

  // Starts the game headless with its output in `out`; returns its process id.
  pid_t Start(const fs::path& data, std::vector<std::string> args, const fs::path& out) {
    std::vector<std::string> all = {SKYHOP_EXE, "--headless", "--data-dir", data.string()};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
      FILE* f = std::fopen(out.c_str(), "w");
      if (f) {
        dup2(fileno(f), 1);
        dup2(fileno(f), 2);
      }
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int Run(const fs::path& data, std::vector<std::string> args, const fs::path& out) {
    return Wait(Start(data, std::move(args), out));
  }
  // A first launch on `data` that chooses a character in the start shop,
  // which writes the first save.
  void ChooseCharacter(const fs::path& data) {
    const fs::path script = dir / "choose.txt";
    std::ofstream(script) << "0.05 clickui StartShop/StartShopCanvas/Card/BoyButton\n";
    ASSERT_EQ(Run(data, {"--frames", "20", "--input", script.string()}, dir / "choose_out.txt"), 0)
        << ReadFile(dir / "choose_out.txt");
    ASSERT_TRUE(fs::exists(data / "gamesave.json"));
  }

  // The progress on disk as the next launch finds it (the file, else its
  // backup), read without touching the folder. Nothing when there is none.
  std::optional<game::SaveDataWrapper> OnDisk(const fs::path& data, std::string* problem) {
    const std::string path = (data / "gamesave.json").string();
    for (const std::string& f : {path, path + ".bak"}) {
      std::string text;
      game::SaveIoResult io = game::SaveStore::ReadText(f, text, game::kMaxSaveFileBytes);
      if (!io.ok) {
        if (io.error != ENOENT && problem) *problem = io.message();
        continue;
      }
      game::SaveParseResult parsed = game::ParseSave(text);
      if (parsed.ok && parsed.repairs.empty()) return parsed.data;
      if (problem) *problem = f + ": " + (parsed.ok ? parsed.repairs.front() : parsed.error);
    }
    return std::nullopt;
  }
};

// Killed at a random moment, again and again, on one folder: every launch
// finds a complete save, the progress never goes back, and it keeps growing.
TEST_F(Soak, KilledAtRandomMomentsTheProgressIsNeverLostNorGoesBack) {
  const int trials = Sized("SKYHOP_SOAK_KILLS", 30);
  const fs::path data = dir / "data";
  std::mt19937 rng(14);
  float last = 0;
  int advanced = 0, exitedFirst = 0;
  ASSERT_NO_FATAL_FAILURE(ChooseCharacter(data));
  const auto t0 = std::chrono::steady_clock::now();
  for (int trial = 0; trial < trials; ++trial) {
    // A save every 30 frames (autosave at 30 s of game time, a second a frame).
    // The kill comes 0 to 40 ms after the game announces its 0th to 3rd
    // autosave, so it lands before, during and after the disk work whatever
    // the machine's load.
    const fs::path out = dir / "out.txt";
    pid_t pid = Start(data, {"--seed", std::to_string(trial), "--frames", "600", "--fixed-dt", "1"}, out);
    const int saves = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int waited = 0; waited < 3000 && Occurrences(ReadFile(out), kAutosaveLine) < saves; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(rng)));
    kill(pid, SIGKILL);
    exitedFirst += Wait(pid) == 0;
    std::string problem;
    auto save = OnDisk(data, &problem);
    ASSERT_TRUE(problem.empty()) << "trial " << trial << ": " << problem;
    if (!save) {
      ASSERT_EQ(last, 0) << "trial " << trial << ": the save is gone";
      continue;
    }
    ASSERT_TRUE(save->maxJumpHeight) << "trial " << trial;
    ASSERT_GE(*save->maxJumpHeight, last) << "trial " << trial << ": the progress went back";
    advanced += *save->maxJumpHeight > last;
    last = *save->maxJumpHeight;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_TRUE(game::SaveStore((data / "gamesave.json").string()).SetAsideFiles().empty()) << "nothing was damaged";
  int temporaries = 0;
  for (auto& e : fs::directory_iterator(data)) temporaries += e.path().filename().string().find(".tmp") != std::string::npos;
  EXPECT_LE(temporaries, 1) << "killed games' temporary files are cleared by the next";
  EXPECT_GT(advanced, trials / 3) << "most kills came after a save";
  // And the game carries on from there.
  ASSERT_EQ(Run(data, {"--frames", "10", "--dump-state", (dir / "end.json").string()}, dir / "out.txt"), 0)
      << ReadFile(dir / "out.txt");
  auto end = nlohmann::json::parse(ReadFile(dir / "end.json"));
  EXPECT_GE(end["game"]["MaxJumpHeight"].get<double>(), last);
  std::printf("[ soak ] %d kills in %.1f s: progress advanced in %d, %d ran to the end first, nothing lost, "
              "MaxJumpHeight %.0f\n", trials, seconds, advanced, exitedFirst, last);
}

// A second game on the folder of a running one: it says so, plays without
// saving (the HUD says it too) and leaves the first one's files alone.
TEST_F(Soak, ASecondGameOnTheSameFolderRunsWithoutSaving) {
  const int pairs = Sized("SKYHOP_SOAK_PAIRS", 2);
  const fs::path data = dir / "data";
  ASSERT_NO_FATAL_FAILURE(ChooseCharacter(data));
  for (int round = 0; round < pairs; ++round) {
    SCOPED_TRACE(round);
    pid_t first = Start(data, {"--seed", "1", "--frames", "1000000", "--fixed-dt", "0.5"}, dir / "first.txt");
    // Wait until it holds the folder (its id in the lock file); the folder has a save.
    const std::string holder = std::to_string(first) + "\n";
    for (int i = 0; i < 600 && (ReadFile(data / "skyhop.lock") != holder || !fs::exists(data / "gamesave.json")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(ReadFile(data / "skyhop.lock"), holder) << ReadFile(dir / "first.txt");
    ASSERT_TRUE(fs::exists(data / "gamesave.json")) << ReadFile(dir / "first.txt");
    const fs::path dump = dir / "second.json";
    int code = Run(data, {"--seed", "2", "--frames", "200", "--fixed-dt", "0.5", "--dump-state", dump.string()},
                   dir / "second.txt");
    kill(first, SIGKILL);
    Wait(first);
    const std::string out = ReadFile(dir / "second.txt");
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Another game (process " + std::to_string(first) + ") is using the data folder"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Выполняем автосохранение\n[GameSaveManager] UpdateFromCurrentState"), std::string::npos);
    auto d = nlohmann::json::parse(ReadFile(dump));
    auto notice = d["ui"]["SaveNoticeCanvas/SaveNotice/Text"];
    EXPECT_TRUE(notice["active"].get<bool>()) << d["ui"].dump();
    EXPECT_EQ(notice["text"], "Progress can't be saved: another game is running on this data folder");
    std::string problem;
    EXPECT_TRUE(OnDisk(data, &problem)) << problem;
    EXPECT_TRUE(problem.empty()) << problem;
    EXPECT_TRUE(game::SaveStore((data / "gamesave.json").string()).SetAsideFiles().empty());
  }
}

// The same seed and script, run again on a fresh folder, end in the same state
// (the whole dump, compared by its hash).
TEST_F(Soak, TheSameSeedAndScriptEndInTheSameState) {
  const int runs = Sized("SKYHOP_SOAK_REPEATS", 2);
  const fs::path script = dir / "walk.txt";
  std::ofstream(script) << "0.2 axis Vertical 1\n1.0 press Jump\n1.3 press Jump\n1.5 axis Horizontal 1\n"
                           "2.5 axis Horizontal 0\n3.0 mouse 40 0\n3.2 axis Vertical 0\n";
  std::uint64_t first = 0;
  for (int run = 0; run < runs; ++run) {
    const fs::path dump = dir / ("run" + std::to_string(run) + ".json");
    ASSERT_EQ(Run(dir / ("data" + std::to_string(run)),
                  {"--seed", "21", "--frames", "600", "--input", script.string(), "--dump-state", dump.string()},
                  dir / "out.txt"),
              0)
        << ReadFile(dir / "out.txt");
    std::uint64_t h = Fnv1a(ReadFile(dump));
    if (run == 0) first = h;
    EXPECT_EQ(h, first) << "run " << run << " differs from the first";
  }
  std::printf("[ soak ] %d runs of one seed and script: dump hash %016llx every time\n", runs,
              static_cast<unsigned long long>(first));
}

// Launch after launch on one folder, each quitting normally: each finds the
// last one's progress and adds to it.
TEST_F(Soak, RelaunchesOnOneFolderKeepAddingToTheProgress) {
  const int launches = Sized("SKYHOP_SOAK_RELAUNCHES", 3);
  const fs::path data = dir / "data";
  float last = 0;
  ASSERT_NO_FATAL_FAILURE(ChooseCharacter(data));
  for (int i = 0; i < launches; ++i) {
    ASSERT_EQ(Run(data, {"--seed", std::to_string(i), "--frames", "100", "--fixed-dt", "0.5"}, dir / "out.txt"), 0)
        << ReadFile(dir / "out.txt");
    std::string problem;
    auto save = OnDisk(data, &problem);
    ASSERT_TRUE(save && save->maxJumpHeight) << problem;
    ASSERT_GT(*save->maxJumpHeight, last) << "launch " << i;
    last = *save->maxJumpHeight;
  }
  std::printf("[ soak ] %d relaunches on one folder: MaxJumpHeight grew every time, to %.0f\n", launches, last);
}

}  // namespace
