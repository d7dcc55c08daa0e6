#pragma once
// Files of the game: the persistent data folder, the config folder, whole-file
// text read and atomic write. Nothing here throws; every failure comes back as
// a value naming the path and the operating system's reason.
//
// Folders: the data folder is $XDG_DATA_HOME/APP (an absolute XDG_DATA_HOME
// only), else ~/.local/share/APP; the config folder is $XDG_CONFIG_HOME/APP,
// else ~/.config/APP. APP is the name the application gives at startup
// (SetAppName; "app" until then). The application may point either folder
// somewhere else (command-line flag, tests). Folders are created on first
// write, not on first query.
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace sky {

// A file operation's outcome (result.h): `path` is the file concerned and
// `reason` the operating system's text (strerror).
using FileResult = Result<>;
using TextResult = Result<std::string>;  // the file's bytes in `value`

class Files {
 public:
  // The persistent data folder (saves live here) and the config folder
  // (preferences). Overrides win over the environment; an empty override
  // goes back to the environment's default.
  // The application's name, the last part of both default folders. One path
  // part: an empty name, ".", ".." or one with a '/' is refused (false).
  static bool SetAppName(std::string name);
  static std::string appName();
  static std::string PersistentDataPath();
  static void SetPersistentDataPath(std::string folder);
  static std::string ConfigPath();
  static void SetConfigPath(std::string folder);

  // Joins a folder and a file name with one '/'.
  static std::string Combine(std::string_view folder, std::string_view name);

  // The whole file as bytes (the game's files are UTF-8 text). A missing file
  // fails with ENOENT.
  static TextResult ReadAllText(const std::string& path);
  // Replaces the file atomically: the text goes to a temporary file in the same
  // folder, which is flushed, synced and renamed over the old one, then the
  // folder is synced. On any failure the old file is untouched and the
  // temporary file is removed. Missing parent folders are created.
  static FileResult WriteAllText(const std::string& path, std::string_view text);
  // The two halves of that write, for writers that do more between them (the
  // save keeps a backup): WriteTemporary puts `text` in `tempPath`, written,
  // flushed, synced and closed, with the permissions of `replacing` when that
  // file exists (the temporary is removed on failure); ReplaceWith renames it
  // over `path` and syncs the folder (the temporary is removed when the rename
  // fails). Neither creates folders.
  static FileResult WriteTemporary(const std::string& tempPath, std::string_view text,
                                   const std::string& replacing = {});
  static FileResult ReplaceWith(const std::string& tempPath, const std::string& path);
  // fsync of a folder, so a rename in it survives a crash. A file system that
  // cannot sync folders (EINVAL, ENOTSUP) counts as success.
  static FileResult SyncFolder(const std::string& folder);
  static bool Exists(const std::string& path);
  // Deleting a file that does not exist succeeds (there is nothing left to do).
  static FileResult Delete(const std::string& path);
  // Renames (atomically replacing `to` when it exists, same file system only).
  static FileResult Rename(const std::string& from, const std::string& to);
  // mkdir -p; an existing folder succeeds.
  static FileResult CreateDirectories(const std::string& folder);
};

namespace detail {
// Makes the next atomic writes fail at one step, for tests of the failure path:
// Open (EACCES), Write (half the text written, then ENOSPC), Sync (EIO),
// Rename (EXDEV); FolderSyncUnsupported: the folder's file system cannot sync
// folders (ENOTSUP). Read by whichever thread writes.
enum class WriteFault { None, Open, Write, Sync, Rename, FolderSyncUnsupported };
void SetWriteFaultForTesting(WriteFault fault);
}  // namespace detail

}  // namespace sky
