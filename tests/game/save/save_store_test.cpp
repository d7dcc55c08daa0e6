// The file layer: atomic replace with a backup, damaged files moved aside,
// failures that leave the old save in place, and saves cut short by a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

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
    EXPECT_NE(r.message().find(folder.path()), std::string::npos) << r.message();
    EXPECT_EQ(ReadFile(path), SaveWithWins(2)) << static_cast<int>(fault);
    EXPECT_TRUE(Exists(store.backupPath()));
    EXPECT_FALSE(Exists(store.tempPath()));
    EXPECT_EQ(store.Read().data.wins, 2);
  }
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

TEST_F(SaveStoreTest, NoUsableFileMeansANewGameAndKeepsTheNewestDamagedFiles) {
  for (int i = 0; i < 5; ++i) {
    WriteFile(path, "garbage " + std::to_string(i));
    WriteFile(store.backupPath(), "");
    auto r = store.Read();
    EXPECT_EQ(r.source, Source::None);
    EXPECT_TRUE(r.damaged);
  }
  EXPECT_TRUE(log.Contains(sky::LogLevel::Error, "No usable save file; starting a new game"));
  EXPECT_TRUE(log.Contains(sky::LogLevel::Error, "the file is empty"));
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(Exists(store.backupPath()));
  // Newest first: the last backup (empty), then the last main file.
  EXPECT_EQ(ReadFile(store.corruptPath(0)), "");
  EXPECT_EQ(ReadFile(store.corruptPath(1)), "garbage 4");
  EXPECT_TRUE(Exists(store.corruptPath(SaveStore::kCorruptKept - 1)));
  EXPECT_FALSE(Exists(store.corruptPath(SaveStore::kCorruptKept)));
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
