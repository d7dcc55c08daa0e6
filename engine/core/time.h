#pragma once
#include <cstdint>

namespace sky {

// The clock of one world. Game time is scaled by timeScale (0 freezes it);
// real time is not. Each frame's step is capped at maximumDeltaTime so a stall
// (a breakpoint, a slow disk, a minimised window) never produces one huge step.
struct TimeState {
  double time = 0;              // game seconds since the world started (survives scene reloads)
  float deltaTime = 0;          // game seconds of this frame
  double unscaledTime = 0;      // real seconds since the world started
  float unscaledDeltaTime = 0;  // real seconds of this frame (capped too)
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  std::int64_t frameCount = 0;  // frames begun so far; the first frame is 1
};

// Static access to the current world's clock, for game code.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup() { return unscaledTime(); }
  static float timeScale();
  static void SetTimeScale(float scale);
  static std::int64_t frameCount();
};

}  // namespace sky
