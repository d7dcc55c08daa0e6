// libFuzzer target for the save file's loader: any bytes must parse or be
// refused without a crash, and whatever loads must write back as a clean save
// that loads to the same record (written text is a fixed point).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/utf8.h"
#include "game/save/save_data.h"

namespace {
bool HasNull(const nlohmann::json& j) {
  if (j.is_null()) return true;
  if (j.is_structured())
    for (const auto& v : j)
      if (HasNull(v)) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  game::SaveParseResult first = game::ParseSave(text);
  if (!first.ok) {
    if (first.error.empty()) std::abort();
    return 0;
  }
  std::string written = game::SerializeSave(first.data);
  if (!sky::IsValidUtf8(written)) std::abort();
  if (HasNull(nlohmann::json::parse(written))) std::abort();
  game::SaveParseResult second = game::ParseSave(written);
  if (!second.ok) std::abort();
  if (game::SerializeSave(second.data) != written) std::abort();
  if (second.data.playerName && sky::CodePointCount(*second.data.playerName) > game::kMaxPlayerNameLength) std::abort();
  return 0;
}
