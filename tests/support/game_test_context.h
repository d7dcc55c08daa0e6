#pragma once
// A fresh runtime for one test: its own world at a fixed 1/60 s step, a seeded
// random source and a captured log.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sky::testing {

class GameTestContext : public ::testing::Test {
 public:
  static constexpr float kStep = 1.0f / 60.0f;

  GameTestContext();
  ~GameTestContext() override;

  World& world() { return *world_; }
  LogCapture& log() { return log_; }

  // Advances whole frames at the fixed step.
  void StepFrames(int n) { world_->Frames(n, kStep); }
  // Advances at least `seconds` of game time (rounded up to whole frames).
  void StepSeconds(double seconds) {
    int n = static_cast<int>(std::ceil(seconds / kStep - 1e-6));
    StepFrames(n);
  }
  // Steps until pred() holds or `maxFrames` have passed; returns whether it held.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames = 6000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      StepFrames(1);
    }
    return pred();
  }

  // Replaces the world with a new one (a fresh application start).
  void ResetWorld();

 private:
  LogCapture log_;
  std::unique_ptr<World> world_;
};

}  // namespace sky::testing
