#pragma once
// Compiles the quick surface pipeline of a first frame on a worker thread,
// while the main thread builds the frame and compiles the UI's. A software
// rasteriser compiles a pipeline at its first draw (tens of milliseconds) and
// keeps it per context, but also in its on-disk shader cache: the worker
// draws one triangle with the quick surface program, the scene pass's own
// state and the window's own framebuffer, in a context of its own and where
// nothing is seen (an empty scissor rectangle, outside the view), and the
// main context's first scene draw then loads that pipeline from the cache
// instead of compiling it. Without the cache the main context compiles it
// itself, as before: the frame is the same either way.
//
//   warmer.Start(window, gles);   // in Renderer::Create, first thing
//   warmer.Finish();              // before the first frame's scene
//
// Internal to the renderer: Start and Finish on the thread whose context draws.
#include <thread>

namespace sky {
class Window;
}

namespace sky::gl {

class SurfaceWarmer {
 public:
  SurfaceWarmer() = default;
  SurfaceWarmer(const SurfaceWarmer&) = delete;
  SurfaceWarmer& operator=(const SurfaceWarmer&) = delete;
  ~SurfaceWarmer() { Finish(); }

  // Starts the worker with a context of its own on `window`; does nothing
  // when there are no threads.
  void Start(Window& window, bool gles);
  bool running() const { return thread_.joinable(); }
  // Waits for the worker (its context is gone when it ends).
  void Finish();

 private:
  void Run(bool gles);

  Window* window_ = nullptr;
  std::thread thread_;
};

}  // namespace sky::gl
