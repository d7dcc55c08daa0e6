/*
 * Captures the calling thread's stack with backtrace() and turns each address into one text line
 * through backtrace_symbols and Readable. Builds without the two headers get a stub that gives the
 * same "(unavailable)" text as a failed capture.
 */
#include "engine/core/backtrace.h"

#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__has_include)
#if __has_include(<execinfo.h>) && __has_include(<cxxabi.h>) && !defined(__EMSCRIPTEN__)
#define SKY_HAS_BACKTRACE 1
#include <cxxabi.h>
#include <execinfo.h>
#endif
#endif

namespace sky {

#if SKY_HAS_BACKTRACE
namespace {

// "module(mangled+0x1f) [0x...]": the mangled name demangled, the rest kept.
std::string Readable(const char* symbol) {
  std::string s = symbol;
  std::size_t open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
  // A frame without a name reads "module(+0x1f)", so the plus directly follows the bracket and the
  // text stays as it is.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                               std::free);
  // Demangling fails for plain C names such as main, which then keep their raw text.
  if (status != 0 || !name) return s;
  return s.substr(0, open + 1) + name.get() + s.substr(plus);
}

}  // namespace

std::string Backtrace(int skip, int maxFrames) {
  if (maxFrames <= 0) return "(unavailable)";
  // Skipped frames and this function's own take up slots too: skip 2 and maxFrames 48 need 51.
  std::vector<void*> frames(static_cast<std::size_t>(maxFrames) + static_cast<std::size_t>(skip) + 1);
  int n = backtrace(frames.data(), static_cast<int>(frames.size()));
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames.data(), n), std::free);
  if (n <= 0 || !symbols) return "(unavailable)";
  std::string out;
  int index = 0;
  for (int i = 1 + skip; i < n && index < maxFrames; ++i, ++index) {  // frame 0 is this function
    if (!out.empty()) out += '\n';
    out += "#" + std::to_string(index) + " " + Readable(symbols.get()[i]);
  }
  return out.empty() ? "(unavailable)" : out;
}
#else
std::string Backtrace(int, int) { return "(unavailable)"; }
#endif

}  // namespace sky
