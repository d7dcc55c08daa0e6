// The game's suites read the game's own binding table, as the app installs it
// at startup.
#include <gtest/gtest.h>

#include "game/core/input_bindings.h"

namespace {

class GameBindingsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { game::InstallInputBindings(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GameBindingsEnvironment);

}  // namespace
