#pragma once
// The local event log: the game's analytics events, one JSON object per line,
// appended to "analytics.jsonl" in the data folder:
//
//   {"run":"3f2a…","time":12.5,"name":"height_bonus_collected",
//    "params":[{"name":"height","kind":"real","value":100.0}]}
//
// Each line goes to the file in one append of the whole line with its newline,
// so a crash leaves at most a torn last line, which the reader skips. Past
// `maxBytes` the file moves to "analytics.1.jsonl" (replacing the older one) and
// a new one starts. When the folder cannot be written (read-only, full disk)
// the first failure is logged once and further events are dropped until a
// write succeeds again: analytics never stops or slows the game.
//
// Player text (a nickname) is written as a JSON string, escaped like any other
// value: it is data, never markup, and never breaks the line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "game/analytics/event_service.h"

namespace game {

class EventLog : public IEventService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr const char* kRotatedName = "analytics.1.jsonl";

  // `folder`: where the log lives (the data folder); `runId`: this launch's id.
  EventLog(std::string folder, std::string runId, std::uint64_t maxBytes = 4u << 20);

  void LogEvent(const std::string& name, const std::vector<EventParam>& params, double gameTime) override;

  const std::string& path() const { return path_; }
  int written() const { return written_; }
  int dropped() const { return dropped_; }

  // The line LogEvent writes (without its newline).
  static std::string Line(const std::string& runId, const std::string& name, const std::vector<EventParam>& params,
                          double gameTime);
  // Every whole event of a log file, oldest first; lines that do not parse (a
  // torn last line) are skipped.
  static std::vector<sky::Json> Read(const std::string& path);

 private:
  bool Append(const std::string& line);
  std::string folder_, path_, runId_;
  std::uint64_t maxBytes_;
  bool failing_ = false;
  int written_ = 0, dropped_ = 0;
};

// A fresh id for this launch (random, 16 hex digits).
std::string NewRunId();

}  // namespace game
