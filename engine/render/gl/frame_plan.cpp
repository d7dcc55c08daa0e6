/*
 * Each failure handled turns one feature off in a copy of the plan, or gives nothing when that
 * feature is already off, so repeated failures run out of plans instead of looping.
 */
#include "engine/render/gl/frame_plan.h"

namespace sky::gl {

std::optional<FramePlan> FallBack(const FramePlan& plan, TargetFailure failed, bool window, int width, int height) {
  FramePlan next = plan;
  switch (failed) {
    case TargetFailure::None: return plan;
    case TargetFailure::Multisampled:
      if (plan.samples == 0) return std::nullopt;
      next.samples = 0;
      return next;
    case TargetFailure::PostInput:
      if (!plan.post) return std::nullopt;
      next.post = false;
      // With no post pass to rescale it, the scene must match the frame's own size.
      next.sceneWidth = width;
      next.sceneHeight = height;
      return next;
    case TargetFailure::Frame:
      if (plan.direct || !window) return std::nullopt;
      next.direct = true;
      return next;
  }
  return std::nullopt;
}

}  // namespace sky::gl
