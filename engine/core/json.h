#pragma once
// JSON for the game's files: nlohmann's ordered_json keeps keys in the order
// they were written. Parse and Dump never throw; a failed parse is a Result.
#include <nlohmann/json.hpp>

#include "engine/core/result.h"

#include <string>
#include <string_view>

namespace sky {

using Json = nlohmann::ordered_json;

// Parses `text`. On failure the value stays null and the reason is the
// parser's own words with where it stopped ("... parse error at line 1,
// column 7: syntax error ..."); `path` names what was parsed (a file), for
// message(). Nothing here logs: the caller decides what a bad text means.
//
//   Result<Json> j = ParseJson(text, file);
//   if (!j) Log::Warning("Bad file " + j.message());
inline Result<Json> ParseJson(std::string_view text, std::string path = {}) {
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded()) return Result<Json>::Ok(std::move(parsed));
  // Parse again with exceptions only to get the position and reason.
  std::string reason = "invalid JSON";
  try {
    Json probe = Json::parse(text.begin(), text.end());
    (void)probe;
  } catch (const Json::exception& e) {
    reason = e.what();
  }
  return Result<Json>::Fail(std::move(path), 0, std::move(reason));
}

// Text of `value`; `indent` < 0 gives one line. Invalid UTF-8 inside strings
// is written as U+FFFD instead of throwing.
inline std::string DumpJson(const Json& value, int indent = 2) {
  return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace sky
