/*
 * Builds failed statuses, filling an empty reason from the error code's system text, and formats a
 * status as text with its path in front when it has one.
 */
#include "engine/core/result.h"

#include <cstring>

namespace sky {

std::string ResultStatus::message() const {
  if (ok) return {};
  return path.empty() ? reason : path + ": " + reason;
}

ResultStatus FailureStatus(std::string path, int errorCode, std::string reason) {
  ResultStatus s;
  s.ok = false;
  s.path = std::move(path);
  s.errorCode = errorCode;
  s.reason = reason.empty() ? std::string(std::strerror(errorCode)) : std::move(reason);
  return s;
}

}  // namespace sky
