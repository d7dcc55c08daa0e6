#pragma once
// The size of what the main camera draws into, in pixels, kept by each world:
// the renderer sets its world's every frame from the window; headless runs
// keep what the app set (default 1280×720), so cameras project the same way
// with or without a window. A camera reads its own world's size; the static
// calls act on World::Current() (1280×720 when there is no world).
#include "engine/core/world.h"

namespace sky {

struct ScreenSize : WorldSystem {
  static constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;
  explicit ScreenSize(World&) {}
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  // Ignores a non-positive side.
  void Set(int w, int h);
};

class Screen {
 public:
  static ScreenSize& Of(World& world) { return world.System<ScreenSize>(); }
  static int width();
  static int height();
  static void SetSize(int width, int height);
};

}  // namespace sky
