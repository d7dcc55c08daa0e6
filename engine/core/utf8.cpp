/*
 * Decodes, checks, repairs and writes UTF-8 one code point at a time. The reading functions all
 * rest on Decode, which moves the position forward by at least one byte even on bad input, so
 * their loops end. Callers must check that the position is inside the text before each call.
 * Repair copies valid sequences byte for byte and writes a replacement character for each invalid
 * one.
 */
#include "engine/core/utf8.h"

namespace sky {

namespace {

// Decodes one code point; `ok` tells a real U+FFFD from an invalid sequence.
char32_t Decode(std::string_view s, std::size_t& pos, bool& ok) {
  ok = false;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    ok = true;
    return b0;
  }
  int len;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2; stray continuation
  // bytes and leads above F4 fall through to the last branch.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    ++pos;
    return kReplacementChar;
  }
  std::size_t i = pos + 1;
  for (int k = 1; k < len; ++k, ++i) {
    if (i >= s.size()) {
      pos = i;
      return kReplacementChar;
    }
    unsigned char b = byte(i);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (b < l || b > h) {
      // The offending byte is left to be decoded on its own: E2 41 yields U+FFFD and then the
      // letter A.
      pos = i;  // the maximal invalid part ends before this byte
      return kReplacementChar;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  ok = true;
  return cp;
}

}  // namespace

char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  bool ok;
  return Decode(s, pos, ok);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9: the top bits give 3 and the low six give 0x29.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValidUtf8(std::string_view s) {
  std::size_t pos = 0;
  // Starting from true makes empty text valid.
  bool ok = true;
  while (pos < s.size() && ok) Decode(s, pos, ok);
  return ok;
}

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  // Only a first guess: a replacement takes three bytes and may stand for a single bad one.
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t start = pos;
    bool ok;
    Decode(s, pos, ok);
    if (ok)
      out.append(s.substr(start, pos - start));
    else
      AppendUtf8(out, kReplacementChar);
  }
  return out;
}

std::size_t CodePointCount(std::string_view s) {
  std::size_t n = 0, pos = 0;
  while (pos < s.size()) {
    NextCodePoint(s, pos);
    ++n;
  }
  return n;
}

std::string TruncateCodePoints(std::string_view s, std::size_t maxCodePoints) {
  std::string out;
  std::size_t pos = 0, n = 0;
  // The limit counts code points, not bytes, and a replaced sequence uses up one.
  while (pos < s.size() && n < maxCodePoints) {
    std::size_t start = pos;
    bool ok;
    Decode(s, pos, ok);
    if (ok)
      out.append(s.substr(start, pos - start));
    else
      AppendUtf8(out, kReplacementChar);
    ++n;
  }
  return out;
}

}  // namespace sky
