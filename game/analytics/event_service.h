#pragma once
// The event analytics service as the game sees it: named events with typed
// parameters, in order. The game ships one implementation, the local event
// log (event_log.h); another service is added by implementing this interface
// and handing it to AnalyticsManager::SetService, with no change to a caller.
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct EventParam {
  enum class Kind { Text, Real, Integer };
  std::string name;
  Kind kind = Kind::Text;
  std::string text;
  double real = 0;
  std::int64_t integer = 0;

  static EventParam Text(std::string name, std::string value) {
    EventParam p{std::move(name), Kind::Text};
    p.text = std::move(value);
    return p;
  }
  static EventParam Real(std::string name, double value) {
    EventParam p{std::move(name), Kind::Real};
    p.real = value;
    return p;
  }
  static EventParam Integer(std::string name, std::int64_t value) {
    EventParam p{std::move(name), Kind::Integer};
    p.integer = value;
    return p;
  }
};

const char* EventParamKindName(EventParam::Kind kind);  // "text", "real", "integer"

class IEventService {
 public:
  virtual ~IEventService() = default;
  // Never throws and never blocks the frame for long; a service that cannot
  // deliver drops the event.
  virtual void LogEvent(const std::string& name, const std::vector<EventParam>& params, double gameTime) = 0;
};

}  // namespace game
