#include "engine/render/gl/surface_warmer.h"

#include <algorithm>

#include "engine/platform/window.h"
#include "engine/render/gl/scene_pass.h"

namespace sky::gl {

void SurfaceWarmer::Start(Window& window, bool gles) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  (void)window;
  (void)gles;
#else
  if (running()) return;
  window_ = &window;
  thread_ = std::thread([this, gles] { Run(gles); });
#endif
}

void SurfaceWarmer::Finish() {
  if (thread_.joinable()) thread_.join();
}

void SurfaceWarmer::Run(bool gles) {
  // However the run ends, SDL's table for this thread goes with it.
  struct EndThread {
    ~EndThread() { Window::EndWorkerThread(); }
  } endThread;
  void* context = window_->CreateWorkerContext();
  if (!context) return;
  {
    Programs programs;
    if (programs.quick.LinkQuick(gles)) {
      MeshCache meshes;
      RenderTextureCache noTextures;
      ShadowMap noShadows;
      RenderStats unseen;
      ScenePass pass(programs, gles, meshes, noTextures, noShadows);
      pass.SetStats(&unseen);
      pass.SetQuick(true);
      // One lit triangle, far outside the view.
      auto mesh = Mesh::Create();
      mesh->SetData({{{5, 5, 0.5f}, {0, 0, -1}, {0, 0}}, {{6, 5, 0.5f}, {0, 0, -1}, {1, 0}}, {{5, 6, 0.5f}, {0, 0, -1}, {0, 1}}},
                    {0, 1, 2});
      FramePacket packet;
      packet.instances.push_back({Mat4(1), Vec4(1), Vec4(0, 0, 0, 1), Vec4(0), Vec4(0)});
      packet.opaque.push_back({mesh, ShaderKind::Lit, nullptr, 0, 0, 1});
      const int w = std::max(window_->width(), 1), h = std::max(window_->height(), 1);
      // Into the window's own framebuffer (its formats are the frame's), but
      // through an empty scissor rectangle: not a pixel changes.
      const DrawArea area{0, 0, w, h, 0, 0, 0, 0};
      pass.Scene(packet, 0, w, h, false, 0, false, &area);
      glFinish();
    }
  }  // the worker's GL objects go while its context is current
  window_->DeleteWorkerContext(context);
}

}  // namespace sky::gl
