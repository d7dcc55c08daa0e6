// The file layer: atomic replace with a backup, damaged files moved aside,
// failures that leave the old save in place, and saves cut short by a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "game/save/save_data.h"
#include "game/save/save_store.h"
#include "tests/game/save/save_fakes.h"

namespace {

using game::SaveStore;
using Source = SaveStore::ReadResult::Source;
using savetest::Exists;
using savetest::ReadFile;
using savetest::WriteFile;

std::string SaveWithWins(int wins, std::size_t padding = 0) {
  game::SaveDataWrapper d;
  d.wins = wins;
  d.playerName = std::string(padding, 'p').substr(0, 60);
  auto& bonuses = d.heightBonuses.emplace();
  for (std::size_t i = 0; i < padding; ++i) bonuses.push_back({"HeightBonus (" + std::to_string(i) + ")", i % 2 == 0});
  return game::SerializeSave(d);
}

class SaveStoreTest : public ::testing::Test {
 protected:
  savetest::TempDataFolder folder;
  std::string path = folder.file("gamesave.json");
  SaveStore store{path};
  sky::LogCapture log;
};

TEST_F(SaveStoreTest, WriteKeepsThePreviousGoodFileAsBackup) {
  ASSERT_TRUE(store.Write(SaveWithWins(1)).ok);
  EXPECT_FALSE(Exists(store.backupPath()));
  ASSERT_TRUE(store.Write(SaveWithWins(2)).ok);
  EXPECT_EQ(ReadFile(path), SaveWithWins(2));
  EXPECT_EQ(ReadFile(store.backupPath()), SaveWithWins(1));
  EXPECT_FALSE(Exists(store.tempPath()));
  auto r = store.Read();
  EXPECT_EQ(r.source, Source::Main);
  EXPECT_EQ(r.data.wins, 2);
}

TEST_F(SaveStoreTest, AFailingWriteLeavesTheOldFilesAndSaysWhereAndWhy) {
  using game::detail::SaveWriteFault;
  for (auto fault : {SaveWriteFault::Open, SaveWriteFault::HalfWrite, SaveWriteFault::Sync, SaveWriteFault::Rename}) {
    ASSERT_TRUE(store.Write(SaveWithWins(1)).ok);
    ASSERT_TRUE(store.Write(SaveWithWins(2)).ok);
    game::detail::SetSaveWriteFaultForTesting(fault);
    auto r = store.Write(SaveWithWins(3));
    game::detail::SetSaveWriteFaultForTesting(SaveWriteFault::None);
    EXPECT_FALSE(r.ok) << static_cast<int>(fault);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_NE(r.message().find(folder.path().string()), std::string::npos) << r.message();
    EXPECT_EQ(ReadFile(path), SaveWithWins(2)) << static_cast<int>(fault);
    EXPECT_TRUE(Exists(store.backupPath()));
    EXPECT_FALSE(Exists(store.tempPath()));
    EXPECT_EQ(store.Read().data.wins, 2);
  }
}

// The save's file goes through the engine's one atomic write (and its faults).
TEST_F(SaveStoreTest, WritesGoThroughTheEnginesAtomicFileWrite) {
  ASSERT_TRUE(store.Write(SaveWithWins(1)).ok);
  sky::detail::SetWriteFaultForTesting(sky::detail::WriteFault::FolderSyncUnsupported);
  auto unsynced = store.Write(SaveWithWins(2));
  sky::detail::SetWriteFaultForTesting(sky::detail::WriteFault::Open);
  auto refused = store.Write(SaveWithWins(3));
  sky::detail::SetWriteFaultForTesting(sky::detail::WriteFault::None);
  EXPECT_TRUE(unsynced.ok) << "a folder that cannot be synced is no failure: " << unsynced.message();
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, EACCES);
  EXPECT_EQ(refused.path, store.tempPath());
  EXPECT_EQ(store.Read().data.wins, 2);
  EXPECT_EQ(ReadFile(store.backupPath()), SaveWithWins(1));
}

// A real disk-full: the file size limit stops the write half-way.
TEST_F(SaveStoreTest, ADiskFullHalfWayLeavesTheOldFile) {
  ASSERT_TRUE(store.Write(SaveWithWins(1)).ok);
  std::string big = SaveWithWins(2, 2000);
  ASSERT_GT(big.size(), 20000u);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &lim);
    auto r = SaveStore(path).Write(big);
    _exit(!r.ok && r.reason == "File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(path), SaveWithWins(1));
  EXPECT_FALSE(Exists(store.tempPath()));
}

TEST_F(SaveStoreTest, AFolderThatCannotBeMadeFailsWithItsPath) {
  WriteFile(folder.file("blocker"), "a file, not a folder");
  SaveStore blocked(folder.file("blocker/sub/gamesave.json"));
  auto r = blocked.Write(SaveWithWins(1));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.path.find("blocker"), std::string::npos);
  EXPECT_EQ(r.reason, "Not a directory");
}

TEST_F(SaveStoreTest, AMissingFolderIsCreated) {
  SaveStore nested(folder.file("a/b/gamesave.json"));
  ASSERT_TRUE(nested.Write(SaveWithWins(4)).ok);
  EXPECT_EQ(nested.Read().data.wins, 4);
}

TEST_F(SaveStoreTest, ADamagedFileIsMovedAsideAndTheBackupLoads) {
  ASSERT_TRUE(store.Write(SaveWithWins(1)).ok);
  ASSERT_TRUE(store.Write(SaveWithWins(2)).ok);
  WriteFile(path, SaveWithWins(2).substr(0, 30));
  auto r = store.Read();
  EXPECT_EQ(r.source, Source::Backup);
  EXPECT_TRUE(r.damaged);
  EXPECT_EQ(r.data.wins, 1);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(ReadFile(store.corruptPath()), SaveWithWins(2).substr(0, 30));
  EXPECT_TRUE(log.Contains(sky::LogLevel::Error, "Cannot load the save file " + path + ": not valid JSON"));
  // The next write keeps that backup (nothing good to rotate in).
  ASSERT_TRUE(store.Write(SaveWithWins(3)).ok);
  EXPECT_EQ(ReadFile(store.backupPath()), SaveWithWins(1));
}

TEST_F(SaveStoreTest, NoUsableFileMeansANewGameAndEveryDamagedFileIsSetAside) {
  WriteFile(path, "garbage");
  WriteFile(store.backupPath(), "");
  auto r = store.Read();
  EXPECT_EQ(r.source, Source::None);
  EXPECT_TRUE(r.damaged);
  EXPECT_FALSE(r.unreadable);
  EXPECT_TRUE(log.Contains(sky::LogLevel::Error, "No usable save file; starting a new game"));
  EXPECT_TRUE(log.Contains(sky::LogLevel::Error, "the file is empty"));
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(Exists(store.backupPath()));
  // In the order they were set aside: the main file, then the backup.
  EXPECT_EQ(store.SetAsideFiles(), (std::vector<std::string>{store.corruptPath(0), store.corruptPath(1)}));
  EXPECT_EQ(ReadFile(store.corruptPath(0)), "garbage");
  EXPECT_EQ(ReadFile(store.corruptPath(1)), "");
}

// A run of bad launches after the one that damaged the progress: the first
// copy set aside (the progress) stays, the copies stay bounded.
TEST_F(SaveStoreTest, BadLaunchesNeverPushOutTheOldestSetAsideCopy) {
  struct Case {
    const char* name;
    std::size_t bytes;  // of each later damaged file
    int launches;
  };
  const Case cases[] = {{"many small", 10, 40}, {"a few large", 3u << 20, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& f : store.SetAsideFiles()) std::filesystem::remove(f);
    const std::string original = SaveWithWins(77).substr(0, 60);  // the progress, cut short
    WriteFile(path, original);
    store.Read();
    for (int i = 0; i < c.launches; ++i) {
      WriteFile(path, std::string(c.bytes, static_cast<char>('a' + i % 26)));
      store.Read();
    }
    std::vector<std::string> copies = store.SetAsideFiles();
    ASSERT_GE(copies.size(), 2u);
    EXPECT_EQ(ReadFile(copies.front()), original);
    EXPECT_EQ(ReadFile(copies.back()).size(), c.bytes) << "the newest stays too";
    EXPECT_LE(copies.size(), SaveStore::kSetAsideMaxFiles);
    std::uint64_t bytes = 0;
    for (const std::string& f : copies) bytes += std::filesystem::file_size(f);
    EXPECT_LE(bytes, SaveStore::kSetAsideMaxBytes);
  }
}

// The original of a file whose values had to be repaired is kept, byte for
// byte, before a save replaces it: in the file or in its backup.
TEST_F(SaveStoreTest, AFileThatNeededRepairIsKeptAsideBeforeTheFirstSaveOverIt) {
  const std::string repaired = R"({"playerName":"Ника","wins":"12","maxJumpCount":4})";
  struct Case {
    const char* name;
    std::string main, backup;
  };
  const Case cases[] = {
      {"the file itself", repaired, SaveWithWins(1)},
      {"the backup, after the file was damaged", "{\"wins\":", repaired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& f : store.SetAsideFiles()) std::filesystem::remove(f);
    WriteFile(path, c.main);
    WriteFile(store.backupPath(), c.backup);
    log.Clear();
    auto r = store.Read();
    ASSERT_NE(r.source, Source::None);
    ASSERT_EQ(r.repairs.size(), 1u);
    EXPECT_TRUE(log.Contains(sky::LogLevel::Warning, "wins: a string where an integer belongs; dropped"));
    // Two saves and two launches later the original is still on disk.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(store.Write(SaveWithWins(10 + i)).ok);
      store.Read();
    }
    bool kept = false;
    for (const std::string& f : store.SetAsideFiles()) kept = kept || ReadFile(f) == repaired;
    EXPECT_TRUE(kept);
    EXPECT_EQ(store.Read().data.wins, 11);
  }
}

// Not damage: the file is left where it is, nothing is set aside, and a
// write never replaces it.
TEST_F(SaveStoreTest, AnUnreadableFileIsLeftWhereItIs) {
  struct Case {
    const char* name;
    int error;  // 0: a folder in the file's place
    const char* reason;
  };
  const Case cases[] = {{"permission denied", EACCES, "Permission denied"},
                        {"an I/O error", EIO, "Input/output error"},
                        {"a folder", 0, "Is a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path);
    std::filesystem::remove(store.backupPath());
    if (c.error) {
      WriteFile(path, SaveWithWins(5));
      game::detail::SetSaveReadFaultForTesting(path, c.error);
    } else {
      std::filesystem::create_directory(path);
    }
    WriteFile(store.backupPath(), SaveWithWins(4));
    log.Clear();
    auto r = store.Read();
    EXPECT_TRUE(r.unreadable);
    EXPECT_EQ(r.unreadableReason, c.reason);
    EXPECT_FALSE(r.damaged);
    EXPECT_EQ(r.source, Source::Backup) << "the backup still loads";
    EXPECT_TRUE(log.Contains(sky::LogLevel::Error, "Cannot read the save file " + path + ": " + c.reason +
                                                       "; it is left as it is and this game is not saved"));
    EXPECT_TRUE(store.SetAsideFiles().empty());
    auto w = store.Write(SaveWithWins(6));
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.previousKept);
    game::detail::SetSaveReadFaultForTesting("", 0);
    EXPECT_TRUE(Exists(path));
    if (c.error) {
      EXPECT_EQ(ReadFile(path), SaveWithWins(5));
    }
  }
}

TEST_F(SaveStoreTest, AFailedWriteSaysWhetherAnEarlierSaveIsKept) {
  using game::detail::SaveWriteFault;
  game::detail::SetSaveWriteFaultForTesting(SaveWriteFault::Open);
  auto first = store.Write(SaveWithWins(1));
  game::detail::SetSaveWriteFaultForTesting(SaveWriteFault::None);
  EXPECT_FALSE(first.ok);
  EXPECT_FALSE(first.previousKept);
  ASSERT_TRUE(store.Write(SaveWithWins(1)).ok);
  game::detail::SetSaveWriteFaultForTesting(SaveWriteFault::Sync);
  auto later = store.Write(SaveWithWins(2));
  game::detail::SetSaveWriteFaultForTesting(SaveWriteFault::None);
  EXPECT_FALSE(later.ok);
  EXPECT_TRUE(later.previousKept);
}

TEST_F(SaveStoreTest, TemporaryFilesAreThisProcesssAndLeftoversAreCleared) {
  EXPECT_EQ(store.tempPath(), path + ".tmp." + std::to_string(getpid()));
  WriteFile(path + ".tmp", "old name");
  WriteFile(path + ".tmp.99999999", "a killed game's");
  WriteFile(store.tempPath(), "ours");
  SaveStore(path, /*readOnly=*/true).RemoveStaleTemporaries();
  EXPECT_TRUE(Exists(path + ".tmp.99999999")) << "a game that does not own the folder touches nothing";
  store.RemoveStaleTemporaries();
  EXPECT_FALSE(Exists(path + ".tmp"));
  EXPECT_FALSE(Exists(path + ".tmp.99999999"));
  EXPECT_FALSE(Exists(store.tempPath()));
}

// Two processes saving into one folder at once (what the folder lock now
// prevents) still never leave a reader a half-written file.
TEST_F(SaveStoreTest, TwoWritersNeverShowAReaderAHalfWrittenFile) {
  ASSERT_TRUE(store.Write(SaveWithWins(1, 200)).ok);
  pid_t writers[2];
  for (int k = 0; k < 2; ++k) {
    writers[k] = fork();
    ASSERT_GE(writers[k], 0);
    if (writers[k] == 0) {
      SaveStore child(path);
      for (int i = 0; i < 150; ++i) child.Write(SaveWithWins(i, 200 + 50 * k));
      _exit(0);
    }
  }
  int bad = 0, reads = 0;
  for (;;) {
    int status = 0;
    bool running = waitpid(writers[0], &status, WNOHANG) == 0 || waitpid(writers[1], &status, WNOHANG) == 0;
    std::string text;
    if (SaveStore::ReadText(path, text, game::kMaxSaveFileBytes).ok) {
      ++reads;
      if (!game::ParseSave(text).ok) ++bad;
    }
    if (!running) break;
  }
  waitpid(writers[0], nullptr, 0);
  waitpid(writers[1], nullptr, 0);
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 10);
}

TEST_F(SaveStoreTest, AWriteNeverRotatesADamagedFileIntoTheBackup) {
  ASSERT_TRUE(store.Write(SaveWithWins(1)).ok);
  ASSERT_TRUE(store.Write(SaveWithWins(2)).ok);
  WriteFile(path, "{\"wins\":");
  ASSERT_TRUE(store.Write(SaveWithWins(3)).ok);
  EXPECT_EQ(ReadFile(store.backupPath()), SaveWithWins(1));
  EXPECT_EQ(ReadFile(store.corruptPath()), "{\"wins\":");
}

TEST_F(SaveStoreTest, DeleteAllRemovesFileBackupAndLeftovers) {
  ASSERT_TRUE(store.Write(SaveWithWins(1)).ok);
  ASSERT_TRUE(store.Write(SaveWithWins(2)).ok);
  WriteFile(store.tempPath(), "half");
  EXPECT_TRUE(store.DeleteAll());
  EXPECT_FALSE(store.Exists());
  EXPECT_FALSE(Exists(store.tempPath()));
  EXPECT_FALSE(store.DeleteAll());
}

// A child saves in a loop and is killed at a random moment, again and again;
// whatever moment it died at, a complete save is always there to load.
TEST_F(SaveStoreTest, KilledWhileSavingTheFileAlwaysLoads) {
  ASSERT_TRUE(store.Write(SaveWithWins(0, 40)).ok);
  std::mt19937 rng(2024);
  constexpr int kTrials = 200;
  int last = 0, advanced = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    // The child reports each finished save; the parent lets it finish 0 to 3
    // of them, then kills it a random moment later (a save takes about a
    // millisecond or more, so every phase of one gets hit).
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(done[0]);
      SaveStore child(path);
      for (int i = 1;; ++i) {
        child.Write(SaveWithWins(trial * 100000 + i, 40 + i % 50));
        char one = 1;
        (void)!write(done[1], &one, 1);
      }
    }
    close(done[1]);
    int wait = std::uniform_int_distribution<int>(0, 3)(rng);
    for (char one; wait > 0 && read(done[0], &one, 1) == 1; --wait) {
    }
    usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(done[0]);
    auto r = store.Read();
    ASSERT_NE(r.source, Source::None) << "trial " << trial;
    ASSERT_FALSE(r.damaged) << "trial " << trial;
    ASSERT_TRUE(r.data.wins);
    EXPECT_GE(*r.data.wins, last) << "a save went back in time";
    advanced += *r.data.wins > last;
    last = *r.data.wins;
  }
  EXPECT_FALSE(Exists(store.corruptPath()));
  EXPECT_GT(advanced, kTrials / 2) << "the child was mostly killed before it saved";  // 3 in 4 wait for one
}

}  // namespace
