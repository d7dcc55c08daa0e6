#pragma once
// The calling thread's stack, for error reports: one frame per line, the
// innermost first ("#0 <where>"), with demangled function names where the
// binary exports them and module+offset otherwise. Platforms without a stack
// walker (the web build) give "(unavailable)".
#include <string>

namespace sky {

// `skip` frames above the caller are left out (0: the caller is frame #0).
std::string Backtrace(int skip = 0, int maxFrames = 48);

}  // namespace sky
