#pragma once
// The application's version text, set by the build (the project version).
#include <string_view>

namespace sky {

std::string_view VersionText();

}  // namespace sky
