/*
 * Returns the build's version text as a string view.
 */
#include "engine/core/version.h"

#include "skyhop_version.h"

namespace sky {

std::string_view VersionText() { return SKYHOP_VERSION_TEXT; }

}  // namespace sky
