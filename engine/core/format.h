#pragma once
// Number and text formatting that never depends on the machine's locale: the
// decimal separator is always '.', there is no digit grouping.
//
// Format() fills composite patterns such as "Height {0} m", "{0:0.0}m",
// "+{0:F1}", "{0:00}", "{0:D2}:{1:D2}". Per argument kind:
//   {i}        integers in decimal; reals in the shortest text that reads back
//              as the same value (float: 0.1f -> "0.1", 1e9f -> "1E+09");
//              bool as "True"/"False"; text as is
//   {i:Fn}     fixed, n decimals (n omitted: 2); integers too
//   {i:Dn}     integers zero-padded to n digits ("-05"); reals fall back to {i}
//   {i:0.0}    custom: as many '0' before the point as the minimum integer
//   {i:00}     digits, '0' after it for required and '#' for optional decimals
//   {i:#.##}   ("#.##" drops trailing zeros and may drop the point)
//   {{ }}      literal braces
// Rounding to the requested decimals works on the shortest round-trip
// text shown by {i} (the value as it reads, so 0.35f gives "0.4"), ties away
// from zero. A result that rounds to zero prints without a minus sign ("-0.04"
// with "0.0" gives "0.0", -0.0 gives "0"). An index without an argument
// or an unknown format leaves the placeholder text as written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace sky {

// Shortest round-trip text of a real ("0.5", "1", "0.25", "1E+15", "NaN").
std::string FormatReal(float value);
std::string FormatReal(double value);
// Fixed notation with `decimals` digits after the point ("{0:F1}", "{0:0.0}").
// A float is rounded as the float reads (0.35f gives "0.4" with one decimal).
std::string FormatFixed(double value, int decimals);
std::string FormatFixed(float value, int decimals);
template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
std::string FormatFixed(T value, int decimals) {
  return FormatFixed(static_cast<double>(value), decimals);
}
// Whole number, zero-padded to at least `minDigits` digits ("{0:D2}", "{0:00}").
std::string FormatInt(std::int64_t value, int minDigits = 1);

// Rounding helpers. Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfToEven(double value);
int RoundToInt(double value);  // half to even, saturated to the int range
int CeilToInt(double value);   // saturated; NaN gives 0
int FloorToInt(double value);  // saturated; NaN gives 0

// Reads a real written with '.' ("10.0", " -2.5 ", "+3", "1e3"); surrounding
// spaces allowed, nothing else. False leaves `out` untouched.
bool ParseReal(std::string_view text, double& out);
bool ParseReal(std::string_view text, float& out);
bool ParseInt(std::string_view text, int& out);

// One argument of Format().
class FormatArg {
 public:
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
  FormatArg(T v) : v_(static_cast<std::int64_t>(v)) {}
  FormatArg(bool v) : v_(v) {}
  FormatArg(float v) : v_(v) {}
  FormatArg(double v) : v_(v) {}
  FormatArg(const char* v) : v_(std::string_view(v ? v : "")) {}
  FormatArg(std::string_view v) : v_(v) {}
  FormatArg(const std::string& v) : v_(std::string_view(v)) {}

  // Appends the argument formatted with the pattern `spec` (the text after ':'; may be empty).
  // False when that pattern is not understood for this kind of argument.
  bool AppendTo(std::string& out, std::string_view spec) const;

 private:
  std::variant<std::int64_t, bool, float, double, std::string_view> v_;
};

std::string FormatArgs(std::string_view pattern, const std::vector<FormatArg>& args);
std::string FormatArgs(std::string_view pattern, const FormatArg* args, std::size_t count);
// The same text written over `out` (a buffer the caller keeps: its storage is reused).
void FormatArgsInto(std::string& out, std::string_view pattern, const FormatArg* args, std::size_t count);

// The arguments stay on the stack: the only allocation is the result's (none
// when it fits the string's own small buffer).
template <class... A>
std::string Format(std::string_view pattern, const A&... args) {
  const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
  return FormatArgs(pattern, list.data(), list.size());
}
template <class... A>
void FormatInto(std::string& out, std::string_view pattern, const A&... args) {
  const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
  FormatArgsInto(out, pattern, list.data(), list.size());
}

}  // namespace sky
