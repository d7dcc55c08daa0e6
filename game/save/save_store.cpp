#include "game/save/save_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/log.h"

namespace game {
namespace detail {
namespace {
std::atomic<SaveWriteFault> gFault{SaveWriteFault::None};
}
void SetSaveWriteFaultForTesting(SaveWriteFault fault) { gFault = fault; }
}  // namespace detail

namespace {

SaveIoResult Fail(const std::string& path, int err) { return {false, path, std::strerror(err)}; }
SaveIoResult Fail(const std::string& path, std::string reason) { return {false, path, std::move(reason)}; }

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p.
SaveIoResult MakeFolders(const std::string& folder) {
  if (folder.empty() || folder == "." || folder == "/") return {};
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return Fail(folder, ENOTDIR);
  }
  if (auto parent = MakeFolders(FolderOf(folder)); !parent.ok) return parent;
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return Fail(folder, errno);
  return {};
}

SaveIoResult SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(folder, errno);
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the rename itself has happened.
  if (rc != 0 && err != EINVAL && err != ENOTSUP) return Fail(folder, err);
  return {};
}

}  // namespace

SaveStore::SaveStore(std::string path) : path_(std::move(path)) {}

std::string SaveStore::corruptPath(int index) const {
  return index == 0 ? path_ + ".corrupt" : path_ + ".corrupt." + std::to_string(index);
}

bool SaveStore::Exists() const { return FileExists(path_) || FileExists(backupPath()); }

SaveIoResult SaveStore::ReadText(const std::string& path, std::string& out, std::size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return Fail(path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Fail(path, "not a regular file");
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return Fail(path, "the file is too large (" + std::to_string(st.st_size) + " bytes)");
  }
  out.clear();
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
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
  out.resize(got);
  ::close(fd);
  return {};
}

namespace {

// Writes `text` to `tmp`, flushed and synced; on failure the file is removed.
SaveIoResult WriteSynced(const std::string& tmp, std::string_view text) {
  using detail::SaveWriteFault;
  SaveWriteFault fault = detail::gFault;
  int fd = fault == SaveWriteFault::Open ? (errno = EACCES, -1)
                                         : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(tmp, errno);
  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return Fail(tmp, err);
  };
  std::size_t limit = fault == SaveWriteFault::HalfWrite ? text.size() / 2 : text.size();
  std::size_t done = 0;
  while (done < limit) {
    ssize_t n = ::write(fd, text.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (fault == SaveWriteFault::HalfWrite) return abandon(ENOSPC);
  if (fault == SaveWriteFault::Sync) return abandon(EIO);
  if (::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return Fail(tmp, err);
  }
  return {};
}

}  // namespace

SaveIoResult SaveStore::Write(std::string_view text) {
  using detail::SaveWriteFault;
  const std::string folder = FolderOf(path_);
  if (auto r = MakeFolders(folder); !r.ok) return r;
  const std::string tmp = tempPath();

  // 1. the new text, complete and on disk, beside the old file
  if (auto r = WriteSynced(tmp, text); !r.ok) return r;

  // 2. the current file becomes the backup when it is a good save; a damaged
  //    one is moved aside so it never replaces a good backup
  std::vector<std::string> notes;
  bool rotated = false;
  if (FileExists(path_)) {
    std::string old;
    if (ReadText(path_, old, kMaxSaveFileBytes).ok && ParseSave(old).ok) {
      if (::rename(path_.c_str(), backupPath().c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Fail(backupPath(), err);
      }
      rotated = true;
    } else {
      notes.push_back("Damaged save file " + path_ + " moved aside as " + corruptPath(0) + " before writing");
      if (std::string problem = MoveAside(path_); !problem.empty()) notes.push_back(problem);
    }
  }

  // 3. the new file takes its place
  if (detail::gFault == SaveWriteFault::Rename || ::rename(tmp.c_str(), path_.c_str()) != 0) {
    int err = detail::gFault == SaveWriteFault::Rename ? EXDEV : errno;
    ::unlink(tmp.c_str());
    if (rotated) ::link(backupPath().c_str(), path_.c_str());  // the previous file stays in place
    SaveIoResult r = Fail(path_, err);
    r.notes = std::move(notes);
    return r;
  }
  SaveIoResult r = SyncFolder(folder);
  r.notes = std::move(notes);
  return r;
}

std::string SaveStore::MoveAside(const std::string& damaged) {
  ::unlink(corruptPath(kCorruptKept - 1).c_str());
  for (int i = kCorruptKept - 1; i > 0; --i) ::rename(corruptPath(i - 1).c_str(), corruptPath(i).c_str());
  if (::rename(damaged.c_str(), corruptPath(0).c_str()) != 0)
    return "Could not move aside " + damaged + ": " + std::strerror(errno);
  return {};
}

SaveStore::ReadResult SaveStore::Read(std::string_view owner) {
  ReadResult result;
  const std::string who(owner);
  for (auto source : {ReadResult::Source::Main, ReadResult::Source::Backup}) {
    const std::string file = source == ReadResult::Source::Main ? path_ : backupPath();
    std::string text;
    SaveIoResult io = ReadText(file, text, kMaxSaveFileBytes);
    if (!io.ok && !FileExists(file)) continue;  // nothing there
    std::string why = io.ok ? std::string() : io.reason;
    if (io.ok) {
      SaveParseResult parsed = ParseSave(text);
      if (parsed.ok) {
        result.source = source;
        result.data = std::move(parsed.data);
        if (source == ReadResult::Source::Backup)
          sky::Log::Warning(who + " Loaded the backup save " + file);
        return result;
      }
      why = parsed.error;
    }
    result.damaged = true;
    sky::Log::Error(who + " Cannot load the save file " + file + ": " + why + "; moved aside as " + corruptPath(0));
    if (std::string problem = MoveAside(file); !problem.empty()) sky::Log::Error(who + " " + problem);
  }
  if (result.damaged) sky::Log::Error(who + " No usable save file; starting a new game");
  return result;
}

bool SaveStore::DeleteAll(SaveIoResult* error) {
  bool existed = FileExists(path_);
  for (const std::string& f : {path_, backupPath(), tempPath()}) {
    if (::unlink(f.c_str()) != 0 && errno != ENOENT && error && error->ok) *error = Fail(f, errno);
  }
  if (existed) SyncFolder(FolderOf(path_));
  return existed;
}

}  // namespace game
