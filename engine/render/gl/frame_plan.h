#pragma once
// What a frame draws into, and what it falls back to when a framebuffer
// cannot be made. No GL here: the choice is tested without a context.
#include <optional>

namespace sky::gl {

struct FramePlan {
  int samples = 0;      // a multisampled scene buffer when > 1
  bool post = false;    // the scene at the render scale, then the post pass onto the frame
  bool direct = false;  // the finished frame straight into the window's own framebuffer
  int sceneWidth = 0, sceneHeight = 0;  // the scene's size (the render scale's)
  bool operator==(const FramePlan&) const = default;
};

// Which of the frame's own framebuffers could not be made.
enum class TargetFailure { None, Multisampled, PostInput, Frame };

// The plan to try after `failed`: multisampling goes first, then the post
// pass (the scene then draws at the frame's `width`×`height`), then the
// frame's own buffer (the window's is used instead, when there is a window).
// Nothing: there is nothing left to draw into.
std::optional<FramePlan> FallBack(const FramePlan& plan, TargetFailure failed, bool window, int width, int height);

}  // namespace sky::gl
