/*
 * Forks a child that runs the body and reports through a pipe with one byte, which the constructor
 * waits for.
 */
#include "tests/support/other_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sky::testing {

OtherProcess::OtherProcess(const std::function<void(const Ready&)>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(pipeEnds[0]);
    const int out = pipeEnds[1];
    auto say = [out](bool held) {
      char one = held ? 1 : 0;
      (void)!write(out, &one, 1);
    };
    body([&say](bool held) {
      say(held);
      // Not returning keeps the body's locals alive, and with them whatever they hold.
      for (;;) pause();
    });
    say(false);
    _exit(0);
  }
  // With this write end closed, a child that dies silently ends the read instead of blocking it.
  close(pipeEnds[1]);
  char one = 0;
  ready_ = pid_ > 0 && read(pipeEnds[0], &one, 1) == 1 && one == 1;
  close(pipeEnds[0]);
}

OtherProcess::~OtherProcess() { Stop(); }

void OtherProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  ready_ = false;
}

}  // namespace sky::testing
