/*
 * Passes save texts from callers to one writer thread through a single slot, pending_, and
 * collects the results until Poll takes them; mutex_ guards all the shared state.
 */
#include "game/save/save_writer.h"

#include <utility>

namespace game {

SaveWriter::SaveWriter() : thread_([this] { Run(); }) {}

// Run tests pending_ before it returns, so a text still queued is written before join ends.
SaveWriter::~SaveWriter() {
  {
    std::unique_lock lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SaveWriter::Submit(std::string path, std::string text) {
  {
    std::lock_guard lock(mutex_);
    pending_.emplace(std::move(path), std::move(text));
  }
  wake_.notify_one();
}

void SaveWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return !pending_ && !busy_; });
}

void SaveWriter::Cancel() {
  std::lock_guard lock(mutex_);
  pending_.reset();
}

std::vector<SaveIoResult> SaveWriter::Poll() {
  std::lock_guard lock(mutex_);
  return std::exchange(results_, {});
}

long long SaveWriter::completed() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

void SaveWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return pending_ || stop_; });
    if (!pending_) return;  // stopping with nothing left to write
    auto [path, text] = std::move(*pending_);
    // Moving the pair out leaves the optional engaged; without the reset the loop would run again
    // on emptied strings.
    pending_.reset();
    busy_ = true;
    // Submit can refill the slot during the disk work, while busy_ keeps Flush waiting.
    lock.unlock();
    SaveIoResult r = SaveStore(path).Write(text);
    lock.lock();
    busy_ = false;
    ++completed_;
    results_.push_back(std::move(r));
    if (!pending_) idle_.notify_all();
  }
}

}  // namespace game
