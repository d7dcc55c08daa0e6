/*
 * Finds the game's data and config folders, and reads, replaces, renames and deletes files through
 * POSIX calls, turning errno into result values. WriteAllText runs CreateDirectories,
 * WriteTemporary and ReplaceWith in that order, and ReplaceWith ends in SyncFolder. The text must
 * be synced before the rename; otherwise a crash could leave the final name on incomplete data.
 * The folder settings and the test fault are shared by the whole process.
 */
#include "engine/core/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sky {

namespace {

// These three strings have no lock, unlike the atomics below, so they have to be set before other
// threads ask for a folder.
std::string g_appName = "app";
std::string g_dataOverride;
std::string g_configOverride;
std::atomic<detail::WriteFault> g_fault{detail::WriteFault::None};
std::atomic<unsigned> g_tempCounter{0};

// Falls back from a missing or empty HOME to the user database, and then to the current folder.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return ".";
}

// XDG base folders must be absolute; a relative value is ignored.
std::string XdgFolder(const char* variable, const char* fallbackBelowHome) {
  if (const char* v = std::getenv(variable); v && v[0] == '/') return Files::Combine(v, g_appName);
  return Files::Combine(Files::Combine(HomeFolder(), fallbackBelowHome), g_appName);
}

// A bare file name gives "." and "/x" gives "/", so the result can always be opened as a folder.
std::string ParentFolder(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileResult FromErrno(const std::string& path, int err) { return FileResult::Fail(path, err); }
TextResult TextFailure(const std::string& path, int err) { return TextResult::Fail(path, err); }

// write() may take only part of the text: if 4 of 10 bytes go out, the loop goes on with the other
// 6. A signal that interrupts the call leads to a retry. On false, errno still holds the reason.
bool WriteAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool Files::SetAppName(std::string name) {
  // A refused name leaves the earlier one in force.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  g_appName = std::move(name);
  return true;
}

std::string Files::appName() { return g_appName; }

std::string Files::PersistentDataPath() {
  return g_dataOverride.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : g_dataOverride;
}
void Files::SetPersistentDataPath(std::string folder) { g_dataOverride = std::move(folder); }
std::string Files::ConfigPath() {
  return g_configOverride.empty() ? XdgFolder("XDG_CONFIG_HOME", ".config") : g_configOverride;
}
void Files::SetConfigPath(std::string folder) { g_configOverride = std::move(folder); }

std::string Files::Combine(std::string_view folder, std::string_view name) {
  // With no folder the name is returned unchanged, leading slashes included. Otherwise "a//" and
  // "/b" give "a/b"; the root "/" keeps its one slash, so "/" and "b" give "/b".
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

TextResult Files::ReadAllText(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TextFailure(path, errno);
  struct stat st {};
  // Opening a folder read-only succeeds, so it is turned away here before any read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return TextFailure(path, EISDIR);
  }
  std::string text;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close() may overwrite errno.
      int err = errno;
      ::close(fd);
      return TextFailure(path, err);
    }
    // Zero bytes means end of file; reading until then needs no size in advance, so a file that
    // grows meanwhile is still read to its end.
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return TextResult::Ok(std::move(text));
}

FileResult Files::WriteAllText(const std::string& path, std::string_view text) {
  if (path.empty() || path.back() == '/') return FileResult::Fail(path, EINVAL, "not a file path");
  const std::string folder = ParentFolder(path);
  if (FileResult made = CreateDirectories(folder); !made) return made;
  // The process id keeps processes apart and the counter keeps calls within one process apart. For
  // "/s/game.json", process 42 and counter 0 this is "/s/.game.json.tmp.42.0". It sits in the
  // target's folder because rename() cannot cross file systems.
  const std::string temp = Files::Combine(folder, "." + BaseName(path) + ".tmp." + std::to_string(::getpid()) +
                                                      "." + std::to_string(g_tempCounter.fetch_add(1)));
  if (FileResult written = WriteTemporary(temp, text, path); !written) return written;
  return ReplaceWith(temp, path);
}

FileResult Files::WriteTemporary(const std::string& tempPath, std::string_view text, const std::string& replacing) {
  // Read once, so a change from another thread cannot switch the fault halfway through this write.
  const detail::WriteFault fault = g_fault;
  // The comma expression sets errno and yields -1, so the simulated failure takes the same path as
  // a real one.
  int fd = fault == detail::WriteFault::Open ? (errno = EACCES, -1)
                                             : ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return FromErrno(tempPath, errno);

  // A replaced file keeps its permissions.
  if (struct stat old {}; !replacing.empty() && ::stat(replacing.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(fd, old.st_mode & 07777);

  // Takes the error by value, so the close() and unlink() inside cannot change the code that is
  // reported.
  auto fail = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(tempPath.c_str());
    return FromErrno(tempPath, err);
  };
  // A fault after a partial write: the temporary file holds half the text.
  if (fault == detail::WriteFault::Write) {
    WriteAll(fd, text.substr(0, text.size() / 2));
    return fail(ENOSPC);
  }
  if (!WriteAll(fd, text)) return fail(errno);
  if (fault == detail::WriteFault::Sync) return fail(EIO);
  if (::fsync(fd) != 0) return fail(errno);
  // close() can still report a write error. The descriptor is given up either way, so fd becomes
  // -1 before `fail` could close it a second time.
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  return FileResult::Ok();
}

FileResult Files::ReplaceWith(const std::string& tempPath, const std::string& path) {
  // The simulated fault skips the rename, so the old file stays in place; 0 stands for success.
  const int err = g_fault == detail::WriteFault::Rename ? EXDEV
                  : ::rename(tempPath.c_str(), path.c_str()) != 0 ? errno
                                                                  : 0;
  if (err != 0) {
    ::unlink(tempPath.c_str());
    return FromErrno(path, err);
  }
  // The new file is in place; a folder that cannot be synced is reported, the
  // data itself is already safe on most file systems.
  return SyncFolder(ParentFolder(path));
}

FileResult Files::SyncFolder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return FromErrno(folder, errno);
  int rc = ::fsync(dfd);
  // Kept before close() can change it; it only counts when rc is not 0.
  int err = errno;
  if (g_fault == detail::WriteFault::FolderSyncUnsupported) rc = -1, err = ENOTSUP;
  ::close(dfd);
  // Some file systems cannot sync a folder; the rename itself has happened.
  if (rc != 0 && err != EINVAL && err != ENOTSUP) return FromErrno(folder, err);
  return FileResult::Ok();
}

bool Files::Exists(const std::string& path) {
  struct stat st {};
  // stat() follows symbolic links, so a dangling link counts as missing, and so does a folder.
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FileResult Files::Delete(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return FromErrno(path, errno);
  return FileResult::Ok();
}

FileResult Files::Rename(const std::string& from, const std::string& to) {
  // The path in the result names both ends, since errno does not tell which one failed.
  if (::rename(from.c_str(), to.c_str()) != 0) return FromErrno(from + " -> " + to, errno);
  return FileResult::Ok();
}

FileResult Files::CreateDirectories(const std::string& folder) {
  if (folder.empty() || folder == "." || folder == "/") return FileResult::Ok();
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? FileResult::Ok() : FileResult::Fail(folder, ENOTDIR);
  }
  std::string partial;
  std::size_t pos = 0;
  // Creates each prefix in turn. Searching from pos + 1 steps over a leading slash: "/a/b" makes
  // "/a", then "/a/b", and npos ends the loop after the full path.
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    partial = folder.substr(0, pos);
    if (partial.empty()) continue;
    // EEXIST is accepted because upper folders usually exist and another process may create one at
    // the same moment.
    if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return FromErrno(partial, errno);
  }
  // EEXIST is also given for a plain file of that name, so the final path is checked to be a
  // folder.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FileResult::Fail(folder, ENOTDIR);
  return FileResult::Ok();
}

namespace detail {
// Stays in force for later writes until it is set back to None.
void SetWriteFaultForTesting(WriteFault fault) { g_fault = fault; }
}  // namespace detail

}  // namespace sky
