#pragma once
// A forked copy of the test process that takes something (a folder's lock,
// say) and holds it, waiting, until it is stopped: another game, as far as
// the code under test can tell.
#include <sys/types.h>

#include <functional>

namespace sky::testing {

class OtherProcess {
 public:
  // Called in the child once it holds what it took (true) or could not take
  // it (false); it never returns, so what the body took stays held.
  using Ready = std::function<void(bool)>;

  // Runs `body` in a forked child and waits until the child says it is ready;
  // a body that returns without saying so counts as not ready.
  explicit OtherProcess(const std::function<void(const Ready&)>& body);
  // Stops the child.
  ~OtherProcess();
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  // The child runs and holds what it took.
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  // Kills the child and waits for it; what it held is free again.
  void Stop();

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace sky::testing
