#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace sky {
namespace {

struct SinkEntry {
  int id;
  std::shared_ptr<LogSink> sink;
};

class StderrLogSink : public LogSink {
 public:
  explicit StderrLogSink(LogLevel min) : min_(min) {}
  void Write(LogLevel level, std::string_view text) override {
    if (static_cast<int>(level) < static_cast<int>(min_)) return;
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
  }

 private:
  LogLevel min_;
};

class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(std::FILE* f) : f_(f) {}
  ~FileLogSink() override { std::fclose(f_); }
  void Write(LogLevel level, std::string_view text) override {
    std::fprintf(f_, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    std::fflush(f_);
  }

 private:
  std::FILE* f_;
};

// Locked only around the sink list: the lines are written outside the lock
// (each sink writes a whole line), so a sink may still add or remove sinks.
// A second thread logs only at a windowed start, while the game's world is
// built beside the window.
struct LogState {
  std::mutex mu;
  std::vector<SinkEntry> sinks;
  int nextId = 1;
  bool configured = false;
};

LogState& State() {
  static LogState s;
  return s;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  std::vector<SinkEntry> sinks;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.configured) {
      s.configured = true;
      s.sinks.push_back({s.nextId++, StderrSink()});
    }
    // Copy so a sink may add or remove sinks while writing.
    sinks = s.sinks;
  }
  for (auto& e : sinks) e.sink->Write(level, text);
}

int Log::AddSink(std::shared_ptr<LogSink> sink) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.configured = true;
  int id = s.nextId++;
  s.sinks.push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::ClearSinks() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  s.configured = true;
  s.sinks.clear();
}

std::shared_ptr<LogSink> Log::StderrSink(LogLevel minLevel) { return std::make_shared<StderrLogSink>(minLevel); }

std::shared_ptr<LogSink> Log::FileSink(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return nullptr;
  return std::make_shared<FileLogSink>(f);
}

namespace {
// Forwards to a capture that is owned elsewhere, so the capture can unregister itself.
class CaptureForwarder : public LogSink {
 public:
  explicit CaptureForwarder(LogCapture* c) : c_(c) {}
  void Write(LogLevel level, std::string_view text) override { c_->Write(level, text); }

 private:
  LogCapture* c_;
};
}  // namespace

LogCapture::LogCapture() { id_ = Log::AddSink(std::make_shared<CaptureForwarder>(this)); }
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

void LogCapture::Write(LogLevel level, std::string_view text) { entries_.push_back({level, std::string(text)}); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (auto& e : entries_)
    if (e.level == level && e.text.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (auto& e : entries_)
    if (e.text.find(text) != std::string::npos) ++n;
  return n;
}

int LogCapture::CountLevel(LogLevel level) const {
  int n = 0;
  for (auto& e : entries_)
    if (e.level == level) ++n;
  return n;
}

std::string LogCapture::Dump() const {
  std::string out;
  for (auto& e : entries_) {
    out += "[";
    out += LogLevelName(e.level);
    out += "] ";
    out += e.text;
    out += "\n";
  }
  return out;
}

}  // namespace sky
