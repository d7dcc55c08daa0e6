/*
 * Turns numbers into text through a string of decimal digits, and fills brace patterns with the
 * results. A value first becomes a Decimal, and Layout then rounds and pads those digits, so the
 * plain functions and the pattern specs share one rounding rule; only exponent notation, built in
 * Shortest, bypasses it. FormatArgsInto scans a pattern and hands each placeholder's spec to
 * FormatArg::AppendTo, which chooses the layout. The parsers go the other way and store a result
 * only once the whole text was accepted. Calls share no state.
 */
#include "engine/core/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace sky {

namespace {

// value = sign * 0.d1 d2 d3 ... * 10^point, digits without leading zeros
// (a zero value is digits "0", point 1).
struct Decimal {
  bool negative = false;
  std::string digits;
  // 12.5 is digits "125" with point 2; 0.05 is digits "5" with point -1.
  int point = 1;
};

// Without a precision, to_chars writes the fewest digits that read back as the same T, so a float
// must arrive here as a float. The value must be finite: infinity and NaN have no exponent part to
// split off, so callers filter them first.
template <class T>
Decimal ShortestDecimal(T value) {
  Decimal d;
  d.negative = std::signbit(value);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  auto e = s.find('e');
  std::string_view mant = s.substr(0, e);
  int exp = std::atoi(std::string(s.substr(e + 1)).c_str());
  for (char c : mant)
    if (c != '.') d.digits += c;
  // Scientific text has one digit before the point, while Decimal has none, hence the extra one:
  // 12.5 is "1.25e+01", so exp 1 becomes point 2.
  d.point = exp + 1;
  if (d.digits == "0") d.point = 1;
  return d;
}

Decimal IntDecimal(std::int64_t v) {
  Decimal d;
  d.negative = v < 0;
  // Magnitude without overflow for INT64_MIN.
  std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  // The point equals the digit count, so Layout finds no fraction in an integer.
  d.digits = std::to_string(m);
  d.point = static_cast<int>(d.digits.size());
  return d;
}

// An empty string counts as zero, which Layout relies on when either side of the point has no
// digits left.
bool AllZero(const std::string& s) {
  for (char c : s)
    if (c != '0') return false;
  return true;
}

// Fixed layout: at least `minInt` integer digits (0 allowed: "#.##"), between
// `minFrac` and `maxFrac` decimals, rounded half away from zero.
std::string Layout(const Decimal& d, int minInt, int minFrac, int maxFrac) {
  std::string ip, fp;
  if (d.point <= 0) {
    ip = "0";
    // Zeros between the point and the first digit: "5" with point -1 gives the fraction "05".
    fp = std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
  } else if (d.point >= static_cast<int>(d.digits.size())) {
    // The digits end before the point, so zeros fill the gap: "12" with point 4 gives "1200".
    ip = d.digits + std::string(static_cast<std::size_t>(d.point) - d.digits.size(), '0');
  } else {
    ip = d.digits.substr(0, static_cast<std::size_t>(d.point));
    fp = d.digits.substr(static_cast<std::size_t>(d.point));
  }
  if (static_cast<int>(fp.size()) > maxFrac) {
    // The first dropped digit alone decides, since the digits hold the magnitude and a tie goes
    // away from zero.
    bool up = fp[static_cast<std::size_t>(maxFrac)] >= '5';
    fp.resize(static_cast<std::size_t>(maxFrac));
    // The carry runs leftwards through the nines. 9.96 with one decimal keeps "9", which turns to
    // "0"; the integer "9" does the same, and the inserted '1' makes "10.0". With no decimals
    // kept, this loop is skipped and the carry starts in the integer part.
    for (int i = maxFrac - 1; up && i >= 0; --i) {
      if (fp[static_cast<std::size_t>(i)] == '9') {
        fp[static_cast<std::size_t>(i)] = '0';
      } else {
        ++fp[static_cast<std::size_t>(i)];
        up = false;
      }
    }
    for (int i = static_cast<int>(ip.size()) - 1; up && i >= 0; --i) {
      if (ip[static_cast<std::size_t>(i)] == '9') {
        ip[static_cast<std::size_t>(i)] = '0';
      } else {
        ++ip[static_cast<std::size_t>(i)];
        up = false;
      }
    }
    if (up) ip.insert(ip.begin(), '1');
  }
  while (static_cast<int>(fp.size()) < minFrac) fp += '0';
  while (static_cast<int>(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
  // Strip leading zeros, then pad to the minimum.
  std::size_t nz = ip.find_first_not_of('0');
  // With minInt 0 the integer part may end up empty: "#.##" prints 0.5 as ".5" and zero as an
  // empty string.
  ip = nz == std::string::npos ? std::string() : ip.substr(nz);
  while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
  std::string out;
  // The sign is decided last, because only the rounded digits show whether the result is zero.
  if (d.negative && !(AllZero(ip) && AllZero(fp))) out += '-';
  out += ip;
  if (!fp.empty()) out += '.' + fp;
  return out;
}

std::string NonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Infinity" : "Infinity";
}

// Shortest form laid out the way the game's texts expect: plain notation for
// moderate exponents, otherwise "1.5E+20" / "1E-05".
template <class T>
std::string Shortest(T v, int maxPlainExponent) {
  if (!std::isfinite(v)) return NonFinite(static_cast<double>(v));
  Decimal d = ShortestDecimal(v);
  if (d.digits == "0") return "0";
  // Back to the scientific exponent, the power of ten of the first digit.
  int exp = d.point - 1;
  if (exp > -5 && exp < maxPlainExponent) {
    // Exactly the decimals the digits need, so Layout rounds nothing: "5" with point -1 needs 2
    // and prints "0.05".
    int frac = std::max(0, static_cast<int>(d.digits.size()) - d.point);
    return Layout(d, 1, frac, frac);
  }
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  out += exp < 0 ? "E-" : "E+";
  std::string e = std::to_string(std::abs(exp));
  if (e.size() < 2) e.insert(e.begin(), '0');
  return out + e;
}

// "0.0", "00", "#.##", "0.#": required and optional digits around the point.
bool ParseCustom(std::string_view spec, int& minInt, int& minFrac, int& maxFrac) {
  // The outputs are overwritten even when the spec is rejected, so callers may use them only after
  // true.
  minInt = minFrac = maxFrac = 0;
  bool seenPoint = false, any = false;
  for (char c : spec) {
    if (c == '.') {
      if (seenPoint) return false;
      seenPoint = true;
    } else if (c == '0') {
      any = true;
      if (seenPoint) {
        if (maxFrac != minFrac) return false;  // "0.#0" is not supported
        ++minFrac;
        ++maxFrac;
      } else {
        ++minInt;
      }
    } else if (c == '#') {
      any = true;
      // A '#' before the point is accepted but adds no required digit.
      if (seenPoint) ++maxFrac;
    } else {
      return false;
    }
  }
  // A spec without a single digit place, such as ".", is rejected.
  return any;
}

// Reads the count after a format letter. An empty count takes the fallback; trailing characters or
// values outside 0 to 99 fail and leave out unchanged.
bool ParsePrecision(std::string_view digits, int fallback, int& out) {
  if (digits.empty()) {
    out = fallback;
    return true;
  }
  int v = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || v < 0 || v > 99) return false;
  out = v;
  return true;
}

// Needed because from_chars does not skip leading whitespace and the parsers reject unread
// characters.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The limit is the first exponent that leaves plain notation: 1e8f prints "100000000", 1e9f prints
// "1E+09". Doubles switch at 1E+15.
std::string FormatReal(float value) { return Shortest(value, 9); }
std::string FormatReal(double value) { return Shortest(value, 15); }

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value);
  decimals = std::clamp(decimals, 0, 99);
  return Layout(ShortestDecimal(value), 1, decimals, decimals);
}

// Kept apart from the double overload so the digits come from the float itself. Widened first,
// 0.35f would read 0.34999999... and round to "0.3".
std::string FormatFixed(float value, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value);
  decimals = std::clamp(decimals, 0, 99);
  return Layout(ShortestDecimal(value), 1, decimals, decimals);
}

// The lower clamp keeps zero visible: Layout strips its only digit and pads one back. The minus
// sign is not counted in minDigits.
std::string FormatInt(std::int64_t value, int minDigits) {
  return Layout(IntDecimal(value), std::clamp(minDigits, 1, 99), 0, 0);
}

double RoundHalfToEven(double value) {
  // By hand, so a changed floating-point rounding mode does not matter.
  if (!std::isfinite(value)) return value;
  double f = std::floor(value);
  double diff = value - f;
  // A tie picks whichever neighbour is even: -2.5 has floor -3, which is odd, so the result is -2.
  double r = diff > 0.5 ? f + 1 : diff < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
  // Keeps the sign of a zero result: -0.3 gives -0.0.
  return r == 0 ? std::copysign(0.0, value) : r;
}

namespace {
// Converting an out-of-range double to int is undefined, so the limits are tested first. NaN needs
// its own test because it compares false with both. Callers pass whole numbers, so the final cast
// drops nothing.
int Saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace

int RoundToInt(double value) {
  return Saturate(RoundHalfToEven(value));
}
int CeilToInt(double value) { return Saturate(std::ceil(value)); }
int FloorToInt(double value) { return Saturate(std::floor(value)); }

bool ParseReal(std::string_view text, double& out) {
  text = Trim(text);
  // from_chars accepts no leading '+', so it is removed here; a second sign, as in "+-3", must
  // then be refused.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
  }
  if (text.empty()) return false;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which the finite test turns away.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseReal(std::string_view text, float& out) {
  double v = 0;
  if (!ParseReal(text, v)) return false;
  // Tested before narrowing, so "1e39" fails instead of reaching a cast that cannot represent it.
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(v);
  return true;
}

bool ParseInt(std::string_view text, int& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Rejects overflow as well as leftovers: "1.5" stops at the point and fails.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  out = v;
  return true;
}

// Nothing is appended until the spec is accepted, so false leaves out as it was.
bool FormatArg::AppendTo(std::string& out, std::string_view spec) const {
  char kind = spec.empty() ? '\0' : spec.front();
  std::string_view rest = spec.empty() ? spec : spec.substr(1);
  int n = 0, minInt = 0, minFrac = 0, maxFrac = 0;

  if (auto* s = std::get_if<std::string_view>(&v_)) {
    if (!spec.empty()) return false;
    out += *s;
    return true;
  }
  if (auto* b = std::get_if<bool>(&v_)) {
    if (!spec.empty()) return false;
    out += *b ? "True" : "False";
    return true;
  }
  if (auto* i = std::get_if<std::int64_t>(&v_)) {
    Decimal d = IntDecimal(*i);
    if (spec.empty()) {
      out += FormatInt(*i);
    } else if ((kind == 'D' || kind == 'd') && ParsePrecision(rest, 1, n)) {
      out += FormatInt(*i, std::max(n, 1));
    } else if ((kind == 'F' || kind == 'f') && ParsePrecision(rest, 2, n)) {
      out += Layout(d, 1, n, n);
    } else if (ParseCustom(spec, minInt, minFrac, maxFrac)) {
      out += Layout(d, minInt, minFrac, maxFrac);
    } else {
      return false;
    }
    return true;
  }
  const bool isFloat = std::holds_alternative<float>(v_);
  // The other three alternatives have returned by now, so a value that is not a float is a double.
  const double v = isFloat ? static_cast<double>(std::get<float>(v_)) : std::get<double>(v_);
  auto shortest = [&] { return isFloat ? FormatReal(std::get<float>(v_)) : FormatReal(v); };
  // For reals, whatever follows these letters is ignored: "G3" prints the same as no spec.
  if (spec.empty() || kind == 'D' || kind == 'd' || kind == 'R' || kind == 'r' || kind == 'G' || kind == 'g') {
    out += shortest();
    return true;
  }
  // Must come before ShortestDecimal, which needs a finite value. An unknown spec therefore still
  // prints "NaN" or the infinity.
  if (!std::isfinite(v)) {
    out += NonFinite(v);
    return true;
  }
  Decimal d = isFloat ? ShortestDecimal(std::get<float>(v_)) : ShortestDecimal(v);
  if ((kind == 'F' || kind == 'f') && ParsePrecision(rest, 2, n)) {
    out += Layout(d, 1, n, n);
  } else if (ParseCustom(spec, minInt, minFrac, maxFrac)) {
    out += Layout(d, minInt, minFrac, maxFrac);
  } else {
    return false;
  }
  return true;
}

std::string FormatArgs(std::string_view pattern, const std::vector<FormatArg>& args) {
  return FormatArgs(pattern, args.data(), args.size());
}

std::string FormatArgs(std::string_view pattern, const FormatArg* args, std::size_t count) {
  std::string out;
  FormatArgsInto(out, pattern, args, count);
  return out;
}

void FormatArgsInto(std::string& out, std::string_view pattern, const FormatArg* args, std::size_t count) {
  // Clearing keeps the storage but destroys the text, so neither the pattern nor a text argument
  // may point into out.
  out.clear();
  // A short pattern's text stays in the string's own small buffer.
  if (pattern.size() > out.capacity()) out.reserve(pattern.size() + 16);
  std::size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    // Doubled braces are tested before placeholders, so "{{0}}" yields "{0}" and no argument is
    // read.
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      out += '}';
      i += 2;
      continue;
    }
    // A single '}' also lands here and is copied as text.
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    std::size_t close = pattern.find('}', i);
    if (close == std::string_view::npos) {
      out += pattern.substr(i);
      break;
    }
    std::string_view inner = pattern.substr(i + 1, close - i - 1);
    // "{0:0.0}" splits into index "0" and spec "0.0"; without a colon the whole inner text is the
    // index.
    std::string_view indexText = inner.substr(0, inner.find(':'));
    std::string_view spec = inner.size() > indexText.size() ? inner.substr(indexText.size() + 1) : std::string_view{};
    int index = -1;
    auto r = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    bool done = false;
    // The index must be digits to its end, so "{ 0}" and "{name}" stay as written.
    if (r.ec == std::errc() && r.ptr == indexText.data() + indexText.size() && index >= 0 &&
        static_cast<std::size_t>(index) < count) {
      std::string piece;
      if (args[static_cast<std::size_t>(index)].AppendTo(piece, spec)) {
        out += piece;
        done = true;
      }
    }
    if (!done) out += pattern.substr(i, close - i + 1);
    i = close + 1;
  }
}

}  // namespace sky
