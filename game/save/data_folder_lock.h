#pragma once
// One game per data folder. The game that saves holds an advisory lock on
// "skyhop.lock" in the folder (flock, released by the system however the
// process ends, a kill included); the file holds the holder's process id for
// the message a second game shows. A second game on the same folder does not
// get the lock: it runs without saving and says so.
//
// Within one process the lock is shared: a save manager created while another
// still holds it (a scene reload) gets the same lock, and it is released when
// the last holder lets go.
#include <memory>
#include <string>

namespace game {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "skyhop.lock";

  struct Result {
    std::shared_ptr<DataFolderLock> lock;  // null when not held
    bool heldElsewhere = false;            // another process holds it
    long holderPid = 0;                    // that process, when it wrote its id
    bool fresh = false;                    // this call took the lock (no holder in this process before)
    std::string problem;                   // why the lock could not be tried (a folder without write access)
  };
  // Takes (or shares) the lock of `folder`, creating the lock file.
  static Result Acquire(const std::string& folder);

  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  const std::string& folder() const { return folder_; }

 private:
  DataFolderLock(std::string folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
  std::string folder_;
  int fd_ = -1;
};

}  // namespace game
