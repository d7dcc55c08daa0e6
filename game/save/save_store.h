#pragma once
// The save file on disk, written so that it cannot be lost:
//
//   write   the new text goes to "<file>.tmp.<process id>" in the same folder
//           (unique per process, so two games never share a half-written
//           file), which is flushed and synced; the current file, when it is a
//           clean save, is renamed to "<file>.bak" (a damaged one, or one that
//           needed repair on reading, is set aside instead, byte for byte, so
//           it never replaces a good backup and its original stays on disk);
//           the temporary file is renamed over the file and the folder is
//           synced. Write does not log (it may run on the save writer's
//           thread): problems come back in the result. At every moment either
//           the file or its backup is a complete save. A failure removes the
//           temporary file, leaves the old files as they were and says why.
//   read    the file, else (missing or damaged) the backup. A damaged file is
//           set aside and logged. A file that cannot be read at all (no
//           permission, an I/O error, a folder in its place) is not damage: it
//           is left where it is and reported as unreadable.
//
// Set-aside copies are "<file>.corrupt" (the first), then "<file>.corrupt.1",
// ".corrupt.2"... in the order they were set aside. The oldest, the one that
// still holds the player's progress when a few bad launches follow, is never
// removed; nor is the newest. Between them the oldest go first once there are
// more than kSetAsideMaxFiles copies or they take more than kSetAsideMaxBytes.
//
// POSIX only (open/fsync/rename), like the rest of the desktop build.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/save/save_data.h"

namespace game {

struct SaveIoResult {
  bool ok = true;
  std::string path;    // the file concerned
  std::string reason;  // the system's reason, when !ok
  int error = 0;       // errno behind the reason, when there is one
  bool previousKept = false;       // after a failed write: an earlier save is still on disk
  std::vector<std::string> notes;  // problems met on the way, worth an error line even when ok
  std::string message() const { return ok ? std::string() : path + ": " + reason; }
};

class SaveStore {
 public:
  static constexpr std::size_t kSetAsideMaxFiles = 10;
  static constexpr std::uint64_t kSetAsideMaxBytes = 16u << 20;

  // A read-only store never changes the folder: no writes, nothing set aside
  // (a game that does not own the data folder).
  explicit SaveStore(std::string path, bool readOnly = false);

  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }
  // This process's temporary file.
  std::string tempPath() const;
  // The set-aside copy number `index` (0: "<file>.corrupt").
  std::string corruptPath(int index = 0) const;
  // The set-aside copies present, oldest first.
  std::vector<std::string> SetAsideFiles() const;

  // Whether anything is at the file's or the backup's path.
  bool Exists() const;

  // Replaces the file with `text` (see above).
  SaveIoResult Write(std::string_view text);

  struct ReadResult {
    enum class Source { None, Main, Backup };
    Source source = Source::None;  // None: no readable save (new game)
    bool damaged = false;          // a file existed but was not a save (set aside)
    bool unreadable = false;       // a file existed but could not be read (left alone)
    std::string unreadableReason;  // the system's reason for the first such file
    std::vector<std::string> repairs;  // of the loaded file (see ParseSave)
    SaveDataWrapper data;
  };
  // Reads the best available save; damaged files are logged and set aside,
  // unreadable ones logged, every repaired value logged once. `owner`
  // prefixes the log lines ("[GameSaveManager]").
  ReadResult Read(std::string_view owner = "[GameSaveManager]");

  // Removes the file, its backup and temporary files (set-aside copies stay).
  // Returns whether the main file existed.
  bool DeleteAll(SaveIoResult* error = nullptr);
  // Removes temporary files that killed games left behind; only for the game
  // that owns the folder (another one may be writing its own).
  void RemoveStaleTemporaries();

  // The whole file, or why not (error ENOENT for a missing one, EISDIR for a
  // folder, EFBIG for one larger than maxBytes).
  static SaveIoResult ReadText(const std::string& path, std::string& out, std::size_t maxBytes);

 private:
  // Sets `file` aside under the next number and bounds the copies; returns the
  // new name, or "" with the problem in `notes`.
  std::string SetAside(const std::string& file, std::vector<std::string>& notes);
  std::string path_;
  bool readOnly_ = false;
};

namespace detail {
// Makes the next writes fail at one step, for tests of the failure paths.
// HalfWrite writes part of the text to the temporary file and then fails.
enum class SaveWriteFault { None, Open, HalfWrite, Sync, Rename };
void SetSaveWriteFaultForTesting(SaveWriteFault fault);
// Makes reads of `path` fail with `error` (EACCES, EIO); an empty path ends it.
void SetSaveReadFaultForTesting(const std::string& path, int error);
}  // namespace detail

}  // namespace game
