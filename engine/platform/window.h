#pragma once
// The game's window and its OpenGL context, or an offscreen context with no
// window at all (tests, benchmarks, machines without a display).
//
//   sky::WindowOptions o;  o.width = 1280; o.height = 720;
//   auto made = sky::Window::Create(o);
//   if (!made) { Log::Error("No window: " + made.message()); return; }  // says why
//   std::unique_ptr<sky::Window> window = std::move(made.value);
//   ... each frame: renderer.Render(...); window->Present();
//
// The context stays current on the calling thread for the window's lifetime.
// Offscreen contexts have no default framebuffer: draw into framebuffer objects
// (the renderer always does) and read pixels back from them.
#include <memory>
#include <string>

#include "engine/core/result.h"

struct SDL_Window;

namespace sky {

struct WindowOptions {
  std::string title = "Skyhop";
  int width = 1280;   // window size in pixels (offscreen: the size the renderer reports)
  int height = 720;
  bool fullscreen = false;   // desktop fullscreen
  bool resizable = true;
  bool vsync = true;
  // No window: an EGL context on Mesa's surfaceless platform (llvmpipe when
  // there is no GPU), falling back to SDL's offscreen video driver.
  bool offscreen = false;
  // When the window cannot be made (no display), try an offscreen context instead.
  bool fallbackToOffscreen = false;
  // Offscreen only: an OpenGL ES 3.0 context instead of desktop 3.3 core
  // (used to check that the shaders stay within GLSL ES 3.00).
  bool gles = false;
};

class Window {
 public:
  // The window (or offscreen context), its context current; a failure says
  // why in its reason (nothing is logged here).
  static Result<std::unique_ptr<Window>> Create(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool offscreen() const { return sdl_ == nullptr; }
  bool gles() const { return gles_; }
  // The window's own framebuffer has a depth buffer (false offscreen).
  bool hasDepth() const { return sdl_ != nullptr && hasDepth_; }
  // Drawable size in pixels (offscreen: the size asked for, or set with SetSize).
  int width() const;
  int height() const;
  // Offscreen only: the size the renderer draws at.
  void SetSize(int width, int height);
  // Shows the frame the renderer blitted into the window (nothing offscreen).
  void Present();
  void MakeCurrent();
  void SetTitle(const std::string& title);
  SDL_Window* sdlWindow() const { return sdl_; }
  // A second OpenGL context on this window for a worker thread, made by and
  // current on the calling (worker) thread, sharing nothing with the
  // window's own; null offscreen or when it cannot be made. It must never
  // change what the window shows. DeleteWorkerContext, on the same thread,
  // lets it go and deletes it.
  void* CreateWorkerContext();
  void DeleteWorkerContext(void* context);
  // SDL keeps a small table for every thread that calls it (the thread's
  // current context, its last error) and frees it only for threads it started
  // itself. A thread of ours that called SDL (through CreateWorkerContext, say)
  // calls this as the last thing it does, after DeleteWorkerContext; it lets go
  // of the calling thread's table only.
  static void EndWorkerThread();
  // GL_RENDERER and GL_VERSION of the context, for the log.
  std::string description() const;

 private:
  Window() = default;
  bool CreateSdl(const WindowOptions& o, bool hidden, std::string* error);
  bool CreateEgl(const WindowOptions& o, std::string* error);

  SDL_Window* sdl_ = nullptr;
  void* sdlContext_ = nullptr;
  bool sdlVideoInit_ = false;
  void* eglDisplay_ = nullptr;
  void* eglContext_ = nullptr;
  bool gles_ = false;
  bool hasDepth_ = false;
  bool workerContexts_ = false;  // CreateWorkerContext may try
  int width_ = 0, height_ = 0;
};

}  // namespace sky
