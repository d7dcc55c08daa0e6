// What a frame falls back to when one of its framebuffers cannot be made.
#include <gtest/gtest.h>

#include "engine/render/gl/frame_plan.h"

namespace sky::gl {
namespace {

// Runs FallBack over a table of failed framebuffers and compares the plan it returns with the next
// one to try. A failure costs the plan one thing: its samples, its post pass or its separate frame
// buffer.
TEST(FramePlanTest, EachFailedFramebufferFallsBackToAPlainerPlanUntilNothingIsLeft) {
  const FramePlan msaaPost{4, true, false, 960, 540};
  const FramePlan direct{0, true, true, 960, 540};
  struct Case {
    const char* what;
    FramePlan plan;
    TargetFailure failed;
    bool window;
    // Empty where no plan is left, which tells a caller to stop retrying.
    std::optional<FramePlan> expected;
  };
  // Dropping the post pass also changes the size: 960 x 540 becomes the 1280 x 720 handed to
  // FallBack.
  const Case cases[] = {
      {"multisampling goes first", msaaPost, TargetFailure::Multisampled, true, FramePlan{0, true, false, 960, 540}},
      {"no post pass: the scene at the frame's size", msaaPost, TargetFailure::PostInput, true,
       FramePlan{4, false, false, 1280, 720}},
      {"no frame buffer: into the window", msaaPost, TargetFailure::Frame, true, FramePlan{4, true, true, 960, 540}},
      {"no frame buffer and no window: nothing left", msaaPost, TargetFailure::Frame, false, std::nullopt},
      {"already drawing into the window", direct, TargetFailure::Frame, true, std::nullopt},
      {"a failure it did not ask for", FramePlan{0, false, false, 1280, 720}, TargetFailure::PostInput, true,
       std::nullopt},
      {"nothing failed", direct, TargetFailure::None, true, direct},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FallBack(c.plan, c.failed, c.window, 1280, 720), c.expected);
  }
}

}  // namespace
}  // namespace sky::gl
