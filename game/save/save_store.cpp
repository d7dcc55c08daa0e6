/*
 * Keeps the save as a main file and a backup, and replaces the main file without ever leaving only
 * a half-written one. Write judges the current file, puts the new text in a temporary, moves the
 * old file to the backup or to a numbered ".corrupt" copy, then renames the temporary into place.
 * Read tries the main file, then the backup, and sets damaged ones aside unless the store is
 * read-only. ReadText serves both, and its error code decides their path: ENOENT means missing,
 * EFBIG counts as damage, and other failures mean unknown content that must stay untouched.
 */
#include "game/save/save_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace game {
namespace detail {
// The write itself is the engine's atomic file write: its faults are the save's.
void SetSaveWriteFaultForTesting(SaveWriteFault fault) {
  using sky::detail::WriteFault;
  switch (fault) {
    case SaveWriteFault::None: sky::detail::SetWriteFaultForTesting(WriteFault::None); break;
    case SaveWriteFault::Open: sky::detail::SetWriteFaultForTesting(WriteFault::Open); break;
    case SaveWriteFault::HalfWrite: sky::detail::SetWriteFaultForTesting(WriteFault::Write); break;
    case SaveWriteFault::Sync: sky::detail::SetWriteFaultForTesting(WriteFault::Sync); break;
    case SaveWriteFault::Rename: sky::detail::SetWriteFaultForTesting(WriteFault::Rename); break;
  }
}
namespace {
// A lock of its own, because ReadFaultFor runs inside Write, which already holds gWriteMutex, and
// one thread cannot lock a std::mutex twice.
std::mutex gReadFaultMutex;
std::string gReadFaultPath;
int gReadFaultError = 0;
}  // namespace
void SetSaveReadFaultForTesting(const std::string& path, int error) {
  std::lock_guard lock(gReadFaultMutex);
  gReadFaultPath = path;
  gReadFaultError = error;
}
// Returns 0 for no fault. An empty stored path matches no file, so setting one switches the fault
// off.
int ReadFaultFor(const std::string& path) {
  std::lock_guard lock(gReadFaultMutex);
  return !gReadFaultPath.empty() && path == gReadFaultPath ? gReadFaultError : 0;
}
}  // namespace detail

namespace {

// One write at a time per process: the temporary file's name is the process's.
std::mutex gWriteMutex;

// Takes the reason from the system's text for err; the overload below takes its own wording. Both
// keep the code in `error`, since callers branch on it and not on the text.
SaveIoResult Fail(const std::string& path, int err) {
  SaveIoResult r{false, path, std::strerror(err)};
  r.error = err;
  return r;
}
SaveIoResult Fail(const std::string& path, std::string reason, int err = 0) {
  SaveIoResult r{false, path, std::move(reason)};
  r.error = err;
  return r;
}

// "a/save" gives "a", "/save" gives "/", and a bare "save" gives ".", so the result can always be
// opened as a folder.
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links and accepts regular files only, while Present also counts a folder or a
// dangling link.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// Anything at all at the path (a folder in the save's place counts).
bool Present(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

SaveIoResult FromFiles(const sky::FileResult& f) {
  SaveIoResult r;
  r.ok = f.ok;
  r.path = f.path;
  r.reason = f.reason;
  r.error = f.errorCode;
  return r;
}

// Names in `folder` (without "." and "..").
std::vector<std::string> List(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = ::opendir(folder.c_str());
  // A folder that cannot be opened reads as empty. Names come in no particular order, so a caller
  // that needs one must sort.
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") out.push_back(std::move(n));
  }
  ::closedir(d);
  return out;
}

// The number of a set-aside copy's name ("<base>.corrupt" is 0), or -1.
long SetAsideNumber(const std::string& name, const std::string& base) {
  const std::string stem = base + ".corrupt";
  if (name == stem) return 0;
  if (name.size() <= stem.size() + 1 || name.compare(0, stem.size() + 1, stem + ".") != 0) return -1;
  long n = 0;
  for (std::size_t i = stem.size() + 1; i < name.size(); ++i) {
    // The bound is tested before the next digit is added, so the largest number accepted is
    // 1000000009, which still fits the int that corruptPath takes. "<base>.corrupt.12" gives 12;
    // "<base>.corrupt.0" and "<base>.corrupt.1a" give -1.
    if (name[i] < '0' || name[i] > '9' || n > 100000000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n > 0 ? n : -1;
}

std::uint64_t SizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// What the file at `path` is to a writer about to replace it.
enum class Standing { Missing, Clean, NeedsRepair, Damaged, Unreadable };
// Reads and parses the file without changing it. `why` is filled only when reading fails, so it is
// meaningful for Unreadable but not for a file that fails to parse.
Standing Judge(const std::string& path, std::string* why = nullptr) {
  std::string text;
  SaveIoResult io = SaveStore::ReadText(path, text, kMaxSaveFileBytes);
  if (!io.ok) {
    if (io.error == ENOENT) return Standing::Missing;
    if (why) *why = io.reason;
    // An oversized file is known not to be a save, so it may be set aside; any other read failure
    // says nothing about the content.
    return io.error == EFBIG ? Standing::Damaged : Standing::Unreadable;
  }
  SaveParseResult parsed = ParseSave(text);
  if (!parsed.ok) return Standing::Damaged;
  return parsed.needsRepair() ? Standing::NeedsRepair : Standing::Clean;
}

}  // namespace

SaveStore::SaveStore(std::string path, bool readOnly) : path_(std::move(path)), readOnly_(readOnly) {}

// The process id keeps two processes from writing into the same temporary.
std::string SaveStore::tempPath() const { return path_ + ".tmp." + std::to_string(::getpid()); }

std::string SaveStore::corruptPath(int index) const {
  return index == 0 ? path_ + ".corrupt" : path_ + ".corrupt." + std::to_string(index);
}

std::vector<std::string> SaveStore::SetAsideFiles() const {
  const std::string folder = FolderOf(path_), base = NameOf(path_);
  // Sorted by number and not by name, so copy 10 comes after copy 9 and the last entry has the
  // highest number.
  std::vector<std::pair<long, std::string>> found;
  for (const std::string& n : List(folder))
    if (long k = SetAsideNumber(n, base); k >= 0) found.emplace_back(k, folder + "/" + n);
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

// A backup alone counts as a save, because Read can load it.
bool SaveStore::Exists() const { return Present(path_) || Present(backupPath()); }

SaveIoResult SaveStore::ReadText(const std::string& path, std::string& out, std::size_t maxBytes) {
  // The fault applies only to a path that is present, so a missing file still reports ENOENT.
  if (int err = detail::ReadFaultFor(path); err != 0 && Present(path)) return Fail(path, err);
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the check
  // below then rejects it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // errno is copied before close, which may overwrite it.
    int err = errno;
    ::close(fd);
    return Fail(path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? Fail(path, EISDIR) : Fail(path, "not a regular file", EINVAL);
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return Fail(path, "the file is too large (" + std::to_string(st.st_size) + " bytes)", EFBIG);
  }
  out.clear();
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // read may deliver fewer bytes than asked, so the loop goes on from `got`, and a call
  // interrupted by a signal is repeated.
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return Fail(path, err);
    }
    if (n == 0) break;  // shrank while reading
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the zero bytes left at the end if the file shrank.
  out.resize(got);
  ::close(fd);
  return {};
}

SaveIoResult SaveStore::Write(std::string_view text) {
  if (readOnly_) return Fail(path_, "this game does not own the data folder", EROFS);
  std::lock_guard lock(gWriteMutex);
  // The steps run in a lambda so that each of their early returns still passes the previousKept
  // check below.
  SaveIoResult r = [&]() -> SaveIoResult {
    const std::string folder = FolderOf(path_);
    if (auto made = sky::Files::CreateDirectories(folder); !made) return FromFiles(made);
    const std::string tmp = tempPath();

    // 0. a file that cannot be read is never written over: what it holds is unknown
    std::vector<std::string> notes;
    std::string why;
    const Standing current = Judge(path_, &why);
    if (current == Standing::Unreadable) return Fail(path_, "cannot be read (" + why + "); not written over", EACCES);

    // 1. the new text, complete and on disk, beside the old file
    if (auto written = sky::Files::WriteTemporary(tmp, text, path_); !written) return FromFiles(written);

    // 2. a clean current file becomes the backup (after setting aside a
    //    backup that is damaged or needed repair); any other is set aside, so
    //    it never replaces a good backup and its original stays on disk
    bool rotated = false;
    if (current == Standing::Clean) {
      const Standing backup = Judge(backupPath(), &why);
      if (backup == Standing::Unreadable) {
        ::unlink(tmp.c_str());
        return Fail(backupPath(), "cannot be read (" + why + "); not written over", EACCES);
      }
      if (backup == Standing::Damaged || backup == Standing::NeedsRepair) {
        std::string aside = SetAside(backupPath(), notes);
        if (!aside.empty())
          notes.push_back("The backup " + backupPath() + (backup == Standing::Damaged ? " was damaged" : " needed repair") +
                          "; kept aside as " + aside);
      }
      // Replaces the old backup in one step. Until step 3 there is no main file; a crash in
      // between leaves the backup, which Read falls back to.
      if (::rename(path_.c_str(), backupPath().c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        SaveIoResult failed = Fail(backupPath(), err);
        failed.notes = std::move(notes);
        return failed;
      }
      rotated = true;
    } else if (current == Standing::Damaged || current == Standing::NeedsRepair) {
      std::string aside = SetAside(path_, notes);
      if (!aside.empty())
        notes.push_back(std::string(current == Standing::Damaged ? "Damaged save file " : "The save file ") + path_ +
                        (current == Standing::Damaged ? "" : ", which needed repair,") + " kept aside as " + aside +
                        " before writing");
    }

    // 3. the new file takes its place
    sky::FileResult replaced = sky::Files::ReplaceWith(tmp, path_);
    // A failed rename removed the temporary: the previous file goes back in place.
    if (!replaced && rotated && !Present(path_)) ::link(backupPath().c_str(), path_.c_str());
    SaveIoResult done = FromFiles(replaced);
    done.notes = std::move(notes);
    return done;
  }();
  if (!r.ok) r.previousKept = FileExists(path_) || FileExists(backupPath());
  return r;
}

std::string SaveStore::SetAside(const std::string& file, std::vector<std::string>& notes) {
  std::vector<std::string> copies = SetAsideFiles();
  long next = 0;
  // One above the highest number in use, so the rename hits no listed copy: with copies 0, 3 and 4
  // the next is 5, and the gap is not filled.
  if (!copies.empty()) next = SetAsideNumber(NameOf(copies.back()), NameOf(path_)) + 1;
  const std::string target = corruptPath(static_cast<int>(next));
  if (::rename(file.c_str(), target.c_str()) != 0) {
    notes.push_back("Could not set aside " + file + ": " + std::strerror(errno));
    return {};
  }
  copies.push_back(target);
  // Bound the copies: never the oldest (it holds the progress a run of bad
  // launches would otherwise push out) nor the newest; the oldest of the rest first.
  std::uint64_t bytes = 0;
  for (const std::string& c : copies) bytes += SizeOf(c);
  // Index 1 is the oldest copy after the protected first one. If 0, 3, 4 and 5 are over a limit, 3
  // goes first; the last two copies stay even when they exceed the byte limit.
  while (copies.size() > 2 && (copies.size() > kSetAsideMaxFiles || bytes > kSetAsideMaxBytes)) {
    // The min keeps the unsigned total from wrapping if a copy grew since it was counted.
    bytes -= std::min(bytes, SizeOf(copies[1]));
    ::unlink(copies[1].c_str());
    copies.erase(copies.begin() + 1);
  }
  return target;
}

SaveStore::ReadResult SaveStore::Read(std::string_view owner) {
  ReadResult result;
  const std::string who(owner);
  for (auto source : {ReadResult::Source::Main, ReadResult::Source::Backup}) {
    const std::string file = source == ReadResult::Source::Main ? path_ : backupPath();
    std::string text;
    SaveIoResult io = ReadText(file, text, kMaxSaveFileBytes);
    // A missing file is not damage, so a first launch logs no error.
    if (!io.ok && io.error == ENOENT) continue;  // nothing there
    if (!io.ok && io.error != EFBIG) {
      // Not damage: what the file holds is unknown, so it stays as it is.
      if (!result.unreadable) result.unreadableReason = io.reason;
      // The flag stays set even if the backup then loads, so a result can hold usable data and
      // still be marked unreadable.
      result.unreadable = true;
      sky::Log::Error(who + " Cannot read the save file " + file + ": " + io.reason +
                      "; it is left as it is and this game is not saved");
      continue;
    }
    std::string why = io.ok ? std::string() : io.reason;
    if (io.ok) {
      SaveParseResult parsed = ParseSave(text);
      if (parsed.ok) {
        // The first file that parses wins; a good main file means the backup is not even opened.
        result.source = source;
        result.data = std::move(parsed.data);
        result.repairs = std::move(parsed.repairs);
        if (source == ReadResult::Source::Backup) sky::Log::Warning(who + " Loaded the backup save " + file);
        for (const std::string& repair : result.repairs)
          sky::Log::Warning(who + " Repaired on loading " + file + ": " + repair);
        if (!result.repairs.empty())
          sky::Log::Warning(who + " The original " + file + " is kept aside before the first save over it");
        return result;
      }
      why = parsed.error;
    }
    result.damaged = true;
    if (readOnly_) {
      sky::Log::Error(who + " Cannot load the save file " + file + ": " + why + "; left as it is");
      continue;
    }
    std::vector<std::string> notes;
    // Moving the damaged file away leaves its name free, so the next Write finds it missing and
    // does not judge it again.
    std::string aside = SetAside(file, notes);
    sky::Log::Error(who + " Cannot load the save file " + file + ": " + why +
                    (aside.empty() ? std::string() : "; moved aside as " + aside));
    for (const std::string& note : notes) sky::Log::Error(who + " " + note);
  }
  if (result.damaged && !result.unreadable) sky::Log::Error(who + " No usable save file; starting a new game");
  return result;
}

// Tells whether a main file was there beforehand, not whether its removal worked. A failure does
// not stop the loop, and `error` keeps the first one, provided it comes in with ok set. Copies set
// aside are not deleted.
bool SaveStore::DeleteAll(SaveIoResult* error) {
  std::lock_guard lock(gWriteMutex);
  bool existed = FileExists(path_);
  for (const std::string& f : {path_, backupPath(), tempPath(), path_ + ".tmp"}) {
    if (::unlink(f.c_str()) != 0 && errno != ENOENT && error && error->ok) *error = Fail(f, errno);
  }
  if (existed) sky::Files::SyncFolder(FolderOf(path_));
  return existed;
}

// Matches "<base>.tmp" and "<base>.tmp.<anything>", whichever process made it, so only the owner
// of the folder may run it.
void SaveStore::RemoveStaleTemporaries() {
  if (readOnly_) return;
  std::lock_guard lock(gWriteMutex);
  const std::string folder = FolderOf(path_), base = NameOf(path_) + ".tmp";
  for (const std::string& n : List(folder))
    if (n == base || n.rfind(base + ".", 0) == 0) ::unlink((folder + "/" + n).c_str());
}

}  // namespace game
