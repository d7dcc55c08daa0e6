#include "engine/ui/utf8_text.h"

#include "engine/core/utf8.h"

namespace sky {

namespace ui_detail {
// Decodes one code point at s[i], advancing i. Invalid input yields U+FFFD and
// consumes one byte.
char32_t DecodeOne(std::string_view s, std::size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and out-of-range values are invalid.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}
}  // namespace ui_detail

using ui_detail::DecodeOne;

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(DecodeOne(s, i));
  return out;
}

// AppendUtf8 is the core one (engine/core/utf8.h): one definition for both modules.

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

int Utf8Length(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size();) {
    DecodeOne(s, i);
    ++n;
  }
  return n;
}

std::size_t Utf8Offset(std::string_view s, int index) {
  std::size_t i = 0;
  for (int k = 0; k < index && i < s.size(); ++k) DecodeOne(s, i);
  return i;
}

}  // namespace sky
