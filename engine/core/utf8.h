#pragma once
// UTF-8 helpers for text that reaches the screen, the log or a file from
// outside (player names, save files). Invalid bytes are never passed on: each
// maximal invalid sequence becomes one U+FFFD, as Unicode recommends.
#include <cstddef>
#include <string>
#include <string_view>

namespace sky {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it; an invalid
// sequence yields U+FFFD and skips its maximal invalid part (at least a byte).
char32_t NextCodePoint(std::string_view text, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);  // surrogates and > U+10FFFF become U+FFFD

bool IsValidUtf8(std::string_view text);
// The text with invalid sequences replaced (valid text comes back unchanged).
std::string SanitizeUtf8(std::string_view text);
// Number of code points (an invalid sequence counts as one).
std::size_t CodePointCount(std::string_view text);
// At most `maxCodePoints` code points, never cutting one in half; the result is valid UTF-8.
std::string TruncateCodePoints(std::string_view text, std::size_t maxCodePoints);

}  // namespace sky
