/*
 * Turns each event into a line of JSON and appends it to a file that is opened and closed for
 * every event, so no descriptor is held between calls. LogEvent builds the text with Line, passes
 * it to Append with a newline, and counts it as written or dropped by the result. Read goes the
 * other way, from a file back to JSON objects.
 */
#include "game/analytics/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace game {

const char* EventParamKindName(EventParam::Kind kind) {
  switch (kind) {
    case EventParam::Kind::Text: return "text";
    case EventParam::Kind::Real: return "real";
    case EventParam::Kind::Integer: return "integer";
  }
  return "text";
}

EventLog::EventLog(std::string folder, std::string runId, std::uint64_t maxBytes)
    : folder_(std::move(folder)), runId_(std::move(runId)), maxBytes_(maxBytes) {
  path_ = sky::Files::Combine(folder_, kFileName);
}

std::string EventLog::Line(const std::string& runId, const std::string& name, const std::vector<EventParam>& params,
                           double gameTime) {
  sky::Json j = sky::Json::object();
  j["run"] = runId;
  // JSON has no NaN or infinity, so a time that is not finite is stored as 0.0 and the field stays
  // a number.
  j["time"] = std::isfinite(gameTime) ? gameTime : 0.0;
  j["name"] = name;
  sky::Json list = sky::Json::array();
  for (const EventParam& p : params) {
    sky::Json e = {{"name", p.name}, {"kind", EventParamKindName(p.kind)}};
    switch (p.kind) {
      case EventParam::Kind::Text: e["value"] = p.text; break;
      case EventParam::Kind::Real: e["value"] = std::isfinite(p.real) ? sky::Json(p.real) : sky::Json(nullptr); break;
      case EventParam::Kind::Integer: e["value"] = p.integer; break;
    }
    list.push_back(std::move(e));
  }
  j["params"] = std::move(list);
  // Invalid UTF-8 in player text is replaced, never a reason to throw.
  return j.dump(-1, ' ', false, sky::Json::error_handler_t::replace);
}

void EventLog::LogEvent(const std::string& name, const std::vector<EventParam>& params, double gameTime) {
  if (Append(Line(runId_, name, params, gameTime) + "\n")) {
    ++written_;
    failing_ = false;
  } else {
    ++dropped_;
  }
}

bool EventLog::Append(const std::string& line) {
  struct stat st{};
  // The size is checked before the append: with a limit of 1000, a 990-byte file and a 20-byte
  // line make 1010, so the file is moved first. A limit of 0 turns this off.
  if (maxBytes_ > 0 && ::stat(path_.c_str(), &st) == 0 &&
      static_cast<std::uint64_t>(st.st_size) + line.size() > maxBytes_)
    ::rename(path_.c_str(), sky::Files::Combine(folder_, kRotatedName).c_str());
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const char* what = "open";
  bool ok = false;
  if (fd >= 0) {
    what = "write";
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
      ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ok = left == 0;
    // Closing can overwrite errno, which the message below reports.
    int err = errno;
    ::close(fd);
    errno = err;
  }
  if (!ok && !failing_) {
    failing_ = true;
    sky::Log::Error("AnalyticsManager: cannot " + std::string(what) + " \"" + path_ + "\" (" + std::strerror(errno) +
                    "); events are dropped until a write succeeds.");
  }
  return ok;
}

std::vector<sky::Json> EventLog::Read(const std::string& path) {
  std::vector<sky::Json> out;
  std::ifstream f(path, std::ios::binary);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty()) continue;
    sky::Result<sky::Json> j = sky::ParseJson(line);
    if (j && j.value.is_object()) out.push_back(std::move(j.value));
  }
  return out;
}

std::string NewRunId() {
  std::random_device rd;
  // Each draw gives 32 bits; the first fills the upper half. The buffer holds 16 digits and the
  // terminating zero.
  std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace game
