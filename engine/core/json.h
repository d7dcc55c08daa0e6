#pragma once
// JSON for the game's files: nlohmann's ordered_json keeps keys in the order
// they were written. Parse and Dump never throw.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace sky {

using Json = nlohmann::ordered_json;

// Parses `text`; on failure leaves `out` untouched, returns false and, when
// given, puts the parser's message in `error`.
inline bool ParseJson(std::string_view text, Json& out, std::string* error = nullptr) {
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    if (error) {
      // Parse again with exceptions only to get the position and reason.
      try {
        Json probe = Json::parse(text.begin(), text.end());
        (void)probe;
        *error = "invalid JSON";
      } catch (const Json::exception& e) {
        *error = e.what();
      }
    }
    return false;
  }
  out = std::move(parsed);
  return true;
}

// Text of `value`; `indent` < 0 gives one line. Invalid UTF-8 inside strings
// is written as U+FFFD instead of throwing.
inline std::string DumpJson(const Json& value, int indent = 2) {
  return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace sky
