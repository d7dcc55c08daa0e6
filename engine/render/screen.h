#pragma once
// The size of what the main camera draws into, in pixels. The renderer sets it
// every frame from the window; headless runs keep what the app set (default
// 1280×720), so cameras project the same way with or without a window.
namespace sky {

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
};

}  // namespace sky
