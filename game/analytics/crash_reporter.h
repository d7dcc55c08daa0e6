#pragma once
// The crash reporter: when the game dies of a fatal signal (or an uncaught
// exception) it writes a short report — what happened, the game's version and
// a backtrace — to "crash_report.txt" in the data folder, using only
// async-signal-safe calls, and then lets the previous handler (the default,
// or a sanitizer's) finish the crash. The next launch finds the report, logs
// it and sends it as an event, and sets it aside as "crash_report.sent.txt".
//
// Handled errors that the game goes on after (FirebaseManager::LogError) are
// reported as events straight away; they write no file.
#include <optional>
#include <string>

namespace game {

class CrashReporter {
 public:
  // Starts collecting: installs the handlers (once per process; a later call
  // only changes the folder and version).
  static void Enable(const std::string& folder, const std::string& version);
  static bool enabled();

  struct Report {
    std::string what;  // the report's first line ("signal 11 (SIGSEGV)", "uncaught exception: …")
    std::string text;  // the whole report
  };
  // The report a previous run left in `folder`, set aside so it is reported once.
  static std::optional<Report> TakePending(const std::string& folder);

  static constexpr const char* kFileName = "crash_report.txt";
  static constexpr const char* kSentName = "crash_report.sent.txt";
};

}  // namespace game
