// Every test of this suite reads the test table unless it puts its own in force.
#include <gtest/gtest.h>

#include "tests/engine/input/test_bindings.h"

namespace {

class TestBindingsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { sky::InputBindings::Set(sky::testing::TestBindings()); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestBindingsEnvironment);

}  // namespace
