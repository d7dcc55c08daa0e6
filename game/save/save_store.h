#pragma once
// The save file on disk, written so that it cannot be lost:
//
//   write   the new text goes to "<file>.tmp" in the same folder, which is
//           flushed and synced; the current file, when it is a good save, is
//           renamed to "<file>.bak" (a damaged one is moved aside instead, so it
//           never replaces a good backup); the temporary file is renamed over
//           the file and the folder is synced. Write does not log (it may run
//           on the save writer's thread): problems come back in the result. At every moment either the file
//           or its backup is a complete save. A failure removes the temporary
//           file, leaves the old files as they were and says why.
//   read    the file, else (missing or damaged) the backup. A damaged file is
//           moved aside as "<file>.corrupt" (older ones shift to ".corrupt.1",
//           ".corrupt.2"; the newest kCorruptKept are kept) and logged.
//
// POSIX only (open/fsync/rename), like the rest of the desktop build.
#include <string>
#include <string_view>
#include <vector>

#include "game/save/save_data.h"

namespace game {

struct SaveIoResult {
  bool ok = true;
  std::string path;    // the file concerned
  std::string reason;  // the system's reason, when !ok
  std::vector<std::string> notes;  // problems met on the way, worth an error line even when ok
  std::string message() const { return ok ? std::string() : path + ": " + reason; }
};

class SaveStore {
 public:
  static constexpr int kCorruptKept = 3;

  explicit SaveStore(std::string path);

  const std::string& path() const { return path_; }
  std::string backupPath() const { return path_ + ".bak"; }
  std::string tempPath() const { return path_ + ".tmp"; }
  std::string corruptPath(int index = 0) const;

  // Whether the file or its backup exists.
  bool Exists() const;

  // Replaces the file with `text` (see above).
  SaveIoResult Write(std::string_view text);

  struct ReadResult {
    enum class Source { None, Main, Backup };
    Source source = Source::None;  // None: no readable save (new game)
    bool damaged = false;          // a file existed but could not be used
    SaveDataWrapper data;
  };
  // Reads the best available save; damaged files are logged and moved aside.
  // `owner` prefixes the log lines ("[GameSaveManager]").
  ReadResult Read(std::string_view owner = "[GameSaveManager]");

  // Removes the file, its backup and a leftover temporary file. Returns
  // whether the main file existed.
  bool DeleteAll(SaveIoResult* error = nullptr);

  // The whole file, or why not (ENOENT for a missing one).
  static SaveIoResult ReadText(const std::string& path, std::string& out, std::size_t maxBytes);

 private:
  // Returns what went wrong, or "".
  std::string MoveAside(const std::string& damaged);
  std::string path_;
};

namespace detail {
// Makes the next writes fail at one step, for tests of the failure paths.
// HalfWrite writes part of the text to the temporary file and then fails.
enum class SaveWriteFault { None, Open, HalfWrite, Sync, Rename };
void SetSaveWriteFaultForTesting(SaveWriteFault fault);
}  // namespace detail

}  // namespace game
