#pragma once
#include <charconv>
#include <string>

namespace game {

// A real in its shortest form ("30", "2.5"), as the log lines show it.
inline std::string FormatReal(float value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace game
