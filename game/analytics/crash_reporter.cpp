/*
 * Leaves a short report on disk when the process dies from one of the listed signals or an
 * uncaught exception, for a later start to collect. Enable prepares the path and version in fixed
 * buffers before it installs the handlers, so WriteReport can use them without allocating.
 * OnSignal and OnTerminate both write through it and then pass the crash on. TakePending reads the
 * report and moves the file aside.
 */
#include "game/analytics/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include "engine/core/files.h"

namespace game {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
// Filled before any handler can run; read-only inside them.
char g_path[4096];
char g_version[128];
volatile sig_atomic_t g_installed = 0;
volatile sig_atomic_t g_writing = 0;
std::terminate_handler g_previousTerminate = nullptr;

// write may take fewer bytes than asked, so this goes on from where it stopped. On an error it
// gives up.
void Put(int fd, const char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0) {
    ssize_t w = ::write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Builds the digits backwards from the end of the buffer, since printf is not allowed in a signal
// handler. The loop stops at index 1 at the latest, which leaves room for the minus sign.
void PutNumber(int fd, long v) {
  char buf[24];
  int i = 23;
  buf[i] = 0;
  bool neg = v < 0;
  unsigned long u = neg ? static_cast<unsigned long>(-v) : static_cast<unsigned long>(v);
  do {
    buf[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u && i > 1);
  if (neg) buf[--i] = '-';
  Put(fd, buf + i);
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGBUS: return "SIGBUS";
  }
  return "signal";
}

// Async-signal-safe: open, write, backtrace_symbols_fd, close.
void WriteReport(const char* firstLine, int sig) {
  if (g_writing) return;  // a second fault while writing: leave the first report
  // Never cleared, so a process writes one report. After OnTerminate has written, the SIGABRT from
  // abort() enters OnSignal, and this keeps the exception's text from being overwritten.
  g_writing = 1;
  int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (firstLine) {
    Put(fd, firstLine);
  } else {
    Put(fd, "signal ");
    PutNumber(fd, sig);
    Put(fd, " (");
    Put(fd, SignalName(sig));
    Put(fd, ")");
  }
  Put(fd, "\nversion ");
  Put(fd, g_version);
  Put(fd, "\nbacktrace:\n");
  void* frames[64];
  int n = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, n, fd);
  ::close(fd);
}

void OnSignal(int sig) {
  // Null selects the signal form of the first line, such as "signal 11 (SIGSEGV)" on Linux.
  WriteReport(nullptr, sig);
  // Hand the crash on to whoever handled it before (the default action, or a sanitizer).
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    if (kSignals[i] == sig) ::sigaction(sig, &g_previous[i], nullptr);
  ::raise(sig);
}

void OnTerminate() {
  std::string line = "uncaught exception";
  // Null when terminate was called with no exception in flight. Rethrowing is the way to reach the
  // message, and a type not derived from std::exception keeps the plain line.
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      line += std::string(": ") + ex.what();
    } catch (...) {
    }
  }
  // TakePending takes the summary up to the first line break, so a message of several lines is
  // joined into one.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  WriteReport(line.c_str(), 0);
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

}  // namespace

void CrashReporter::Enable(const std::string& folder, const std::string& version) {
  std::snprintf(g_path, sizeof g_path, "%s", sky::Files::Combine(folder, kFileName).c_str());
  std::snprintf(g_version, sizeof g_version, "%s", version.c_str());
  // A repeated call renews the path and version but not the handlers. Installing twice would save
  // OnSignal as its own predecessor.
  if (g_installed) return;
  g_installed = 1;
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Resets the signal to its default action on entry, so the handler does not run again for a
    // repeat of it.
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(kSignals[i], &sa, &g_previous[i]);
  }
  g_previousTerminate = std::set_terminate(OnTerminate);
  // backtrace() loads its unwinder on first use, which is not safe inside a handler: do it now.
  void* warm[1];
  ::backtrace(warm, 1);
}

bool CrashReporter::enabled() { return g_installed != 0; }

std::optional<CrashReporter::Report> CrashReporter::TakePending(const std::string& folder) {
  const std::string path = sky::Files::Combine(folder, kFileName);
  if (!sky::Files::Exists(path)) return std::nullopt;
  sky::TextResult r = sky::Files::ReadAllText(path);
  // Renamed even if the read failed, so an unreadable report does not come back at each start.
  sky::Files::Rename(path, sky::Files::Combine(folder, kSentName));
  if (!r) return std::nullopt;
  Report report;
  report.text = r.value;
  // Without a line break, find returns npos and the whole text becomes the summary.
  report.what = r.value.substr(0, r.value.find('\n'));
  return report;
}

}  // namespace game
