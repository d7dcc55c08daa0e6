#pragma once
// UTF-8 helpers for UI text, all on the engine's one decoder
// (engine/core/utf8.h): each maximal invalid sequence, a sequence cut short
// at the end of the text included, reads as one U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/utf8.h"

namespace sky {

std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);
// Number of code points.
int Utf8Length(std::string_view s);
// Byte offset of code point `index` (clamped to the end).
std::size_t Utf8Offset(std::string_view s, int index);

}  // namespace sky
