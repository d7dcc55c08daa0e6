/*
 * Hands out one lock per folder, first looking for a holder in this process and only then asking
 * the system through flock. A process-wide table keyed by the resolved path connects the two, and
 * gMutex guards it.
 */
#include "game/save/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace game {
namespace {

std::mutex gMutex;
// Weak pointers let the table find a live lock without keeping it held.
std::map<std::string, std::weak_ptr<DataFolderLock>>& Held() {
  static std::map<std::string, std::weak_ptr<DataFolderLock>> held;
  return held;
}

// One name per folder however it is written ("d", "./d/", an absolute path).
std::string Canonical(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  // realpath fails for a folder that does not exist; the text as written then serves as the key.
  if (!real) return folder;
  std::string out = real;
  std::free(real);
  return out;
}

long ReadPid(int fd) {
  // Zero-filled and read one byte short, so strtol finds a terminator.
  char buf[32] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  return n > 0 ? std::strtol(buf, nullptr, 10) : 0;
}

}  // namespace

DataFolderLock::Result DataFolderLock::Acquire(const std::string& folder) {
  Result r;
  const std::string key = Canonical(folder.empty() ? "." : folder);
  std::lock_guard guard(gMutex);
  // Sharing is needed because flock belongs to the open file: a second open, even in this process,
  // would be refused.
  if (auto held = Held()[key].lock()) {
    r.lock = held;
    return r;
  }
  const std::string path = key + "/" + kFileName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    r.problem = path + ": " + std::strerror(errno);
    return r;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) {
      r.heldElsewhere = true;
      r.holderPid = ReadPid(fd);
    } else {
      r.problem = path + ": " + std::strerror(err);
    }
    ::close(fd);
    return r;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Failing to write the id is ignored; the lock holds without it.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  r.lock = std::shared_ptr<DataFolderLock>(new DataFolderLock(key, fd));
  r.fresh = true;
  Held()[key] = r.lock;
  return r;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace game
