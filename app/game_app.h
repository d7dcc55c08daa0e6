#pragma once
#include "app/options.h"

namespace skyhop {

// Runs the game with the given options; returns the process exit code.
int RunGame(const Options& options);

}  // namespace skyhop
