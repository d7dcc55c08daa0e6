/*
 * Seeds the random source before building the current world, so draws repeat from run to run; a
 * reset destroys the old world first.
 */
#include "tests/support/game_test_context.h"

#include "engine/core/random.h"

namespace sky::testing {

GameTestContext::GameTestContext() {
  Random::Seed(12345);
  world_ = std::make_unique<World>();
  world_->MakeCurrent();
}

GameTestContext::~GameTestContext() { world_.reset(); }

void GameTestContext::ResetWorld() {
  world_.reset();
  Random::Seed(12345);
  world_ = std::make_unique<World>();
  world_->MakeCurrent();
}

}  // namespace sky::testing
