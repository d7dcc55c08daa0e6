#pragma once
// UTF-8 helpers for UI text.
#include <cstddef>
#include <string>
#include <string_view>

namespace sky {

// UTF-8 helpers. Invalid bytes decode as U+FFFD, one per bad byte.
std::u32string DecodeUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);
std::string EncodeUtf8(std::u32string_view s);
// Number of code points.
int Utf8Length(std::string_view s);
// Byte offset of code point `index` (clamped to the end).
std::size_t Utf8Offset(std::string_view s, int index);

namespace ui_detail {
// Decodes one code point at s[i], advancing i.
char32_t DecodeOne(std::string_view s, std::size_t& i);
}  // namespace ui_detail

}  // namespace sky
