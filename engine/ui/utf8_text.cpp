/*
 * Converts UI text between UTF-8 bytes and code points, walking the string from its start on each
 * call.
 */
#include "engine/ui/utf8_text.h"

namespace sky {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(NextCodePoint(s, i));
  return out;
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

int Utf8Length(std::string_view s) { return static_cast<int>(CodePointCount(s)); }

std::size_t Utf8Offset(std::string_view s, int index) {
  std::size_t i = 0;
  // A negative index gives 0. In "aé", index 2 gives byte 3, as é takes two bytes.
  for (int k = 0; k < index && i < s.size(); ++k) NextCodePoint(s, i);
  return i;
}

}  // namespace sky
