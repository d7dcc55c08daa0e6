#pragma once
// Writes save files off the main loop. The main loop hands over the finished
// text (a few hundred microseconds of collecting and serialising); the disk
// work, with its fsyncs that take milliseconds on real storage, runs on one
// writer thread. Saves that arrive while one is being written are coalesced:
// only the newest text is written next, so a slider dragged across the
// settings panel costs one or two writes, not one per frame.
//
// Results come back through Poll() on the main loop (the log is not touched
// from the writer thread). Flush() waits until everything handed over is on
// disk; readers of the file and the restart flush first. The destructor
// flushes too, so the last save is never dropped at exit.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/save/save_store.h"

namespace game {

class SaveWriter {
 public:
  SaveWriter();
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues `text` for `path`, replacing a queued text not yet started.
  void Submit(std::string path, std::string text);
  // Waits until nothing is queued or being written.
  void Flush();
  // Drops a queued text that has not started (the restart deletes the file).
  void Cancel();
  // Results of finished writes since the last call, oldest first.
  std::vector<SaveIoResult> Poll();
  // Writes finished so far (for tests and benchmarks).
  long long completed() const;

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<std::pair<std::string, std::string>> pending_;
  bool busy_ = false;
  bool stop_ = false;
  long long completed_ = 0;
  std::vector<SaveIoResult> results_;
  std::thread thread_;
};

}  // namespace game
