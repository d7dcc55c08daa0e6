#pragma once
#include <SDL.h>

#include <functional>
#include <vector>

#include "app/options.h"

namespace skyhop {

// Stands in for the window's events and the real clock (tests drive a live
// session with it): each frame's events go through the input system as if
// polled from the window, and `step` gives the frame's real-time step.
struct LiveSource {
  std::function<std::vector<SDL_Event>(long long frame)> events;
  std::function<float(long long frame)> step;
};

// Runs the game with the given options; returns the process exit code.
int RunGame(const Options& options, const LiveSource* live = nullptr);

}  // namespace skyhop
