#pragma once
// The engine log: three levels, UTF-8 text written exactly as given, any
// number of sinks (stderr, a file, an in-memory capture for tests).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Sinks are kept until removed; the returned id removes one.
  static int AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(int id);
  static void ClearSinks();

  // Sends everything to standard error (the default until sinks are changed).
  static std::shared_ptr<LogSink> StderrSink(LogLevel minLevel = LogLevel::Info);
  // Appends to a file; returns null when the file cannot be opened.
  static std::shared_ptr<LogSink> FileSink(const std::string& path);
};

// Keeps every line in memory while alive (tests read it).
class LogCapture : public LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(LogLevel level, std::string_view text) override;
  const std::vector<LogEntry>& entries() const { return entries_; }
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  int Count(std::string_view text) const;
  int CountLevel(LogLevel level) const;
  void Clear() { entries_.clear(); }
  std::string Dump() const;

 private:
  std::vector<LogEntry> entries_;
  int id_ = -1;
  std::shared_ptr<LogSink> self_;
};

}  // namespace sky
