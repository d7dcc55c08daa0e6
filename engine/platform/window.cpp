/*
 * Opens an OpenGL context, either in an SDL window or without one through EGL, and gives both the
 * same interface. Create tries the possible ways in turn on one Window object, which works because
 * a failed attempt leaves no handles behind in it. Afterwards sdl_ tells the two kinds apart: when
 * it is set, sizes, swaps and worker contexts go through SDL, otherwise the stored size and the
 * EGL handles are used.
 */
#include "engine/platform/window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include "engine/core/log.h"
#include "engine/platform/gl.h"
#include "engine/platform/leak_check_support.h"

namespace sky {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Whether the calling thread's current context draws directly (GLX on X11).
// An indirect one is made current by the X server, which refuses a second
// context on the same window from another thread (with an X error that ends
// the program), so such a window gives no worker contexts.
bool CurrentGlxContextIsDirect() {
  using GetDisplay = void* (*)();
  using GetContext = void* (*)();
  using IsDirect = int (*)(void*, void*);
  // Looked up at run time, so nothing here links against GLX. If a function is missing the answer
  // is false, which withholds worker contexts.
  auto getDisplay = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  auto getContext = reinterpret_cast<GetContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
  auto isDirect = reinterpret_cast<IsDirect>(SDL_GL_GetProcAddress("glXIsDirect"));
  if (!getDisplay || !getContext || !isDirect) return false;
  void* display = getDisplay();
  void* context = getContext();
  return display && context && isDirect(display, context) != 0;
}

}  // namespace

Result<std::unique_ptr<Window>> Window::Create(const WindowOptions& options) {
  using Made = Result<std::unique_ptr<Window>>;
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<Window> w(new Window());
  std::string why;
  if (!options.offscreen && !options.gles) {
    if (w->CreateSdl(options, false, &why)) return Made::Ok(std::move(w));
    if (!options.fallbackToOffscreen) return Made::Fail({}, 0, why);
    // Not a failure: the fallback the caller asked for, said once here.
    Log::Warning("Window: " + why + "; drawing offscreen");
  }
  std::string eglWhy;
  if (w->CreateEgl(options, &eglWhy)) return Made::Ok(std::move(w));
  // An ES context is only ever made through EGL; CreateSdl asks for desktop 3.3 core, so there is
  // nothing further to try.
  if (options.gles) return Made::Fail({}, 0, eglWhy);
  // SDL's offscreen video driver makes its context through EGL as well, but
  // finds a display its own way; worth a try before giving up.
  std::string sdlWhy;
  const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  // Copied, because setting the hint below may free the string that driver points to.
  std::string previous = driver ? driver : "";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  bool ok = w->CreateSdl(options, true, &sdlWhy);
  // Put back whether or not the attempt worked, so later SDL video starts are not forced
  // offscreen. No earlier value means the hint is cleared with null.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, previous.empty() ? nullptr : previous.c_str());
  if (ok) return Made::Ok(std::move(w));
  return Made::Fail({}, 0, "no OpenGL context: " + eglWhy + "; " + sdlWhy);
}

// Each failure undoes the steps already taken, in reverse, and resets the members, so Create can
// go on to another attempt with the same object.
bool Window::CreateSdl(const WindowOptions& o, bool hidden, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SetError(error, std::string("SDL video: ") + SDL_GetError());
    return false;
  }
  sdlVideoInit_ = true;
  // The attributes must be set before the window is created, since SDL chooses the window's pixel
  // format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A depth buffer, so that a software rasteriser can draw straight into the
  // window instead of into a frame-sized framebuffer of its own.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!sdl_) {
    SetError(error, std::string("SDL window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideoInit_ = false;
    return false;
  }
  sdlContext_ = SDL_GL_CreateContext(sdl_);
  if (!sdlContext_) {
    SetError(error, std::string("OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_DestroyWindow(sdl_);
    sdl_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideoInit_ = false;
    return false;
  }
  SDL_GL_MakeCurrent(sdl_, sdlContext_);
  // Comes after the context is made, because it only finds drivers that are already loaded.
  KeepGraphicsDriverMapped();
  // Other drivers (EGL, say) refuse a second thread's context on the window
  // politely: CreateWorkerContext then returns null.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The GLX question is asked only on X11, and it needs the context made current above.
  workerContexts_ = !driver || std::string(driver) != "x11" || CurrentGlxContextIsDirect();
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  int depthBits = 0;
  // The depth size asked for is a wish, so the actual one is read back: 24 or 16 bits count as a
  // depth buffer, 0 does not.
  hasDepth_ = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits >= 16;
  width_ = o.width;
  height_ = o.height;
  return true;
}

// Works on local handles and stores them only once the context is current, so a failure leaves the
// members untouched.
bool Window::CreateEgl(const WindowOptions& o, std::string* error) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    SetError(error, "EGL has no eglGetPlatformDisplayEXT");
    return false;
  }
  EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    SetError(error, "EGL surfaceless display unavailable");
    return false;
  }
  const bool es = o.gles;
  if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    eglTerminate(dpy);
    SetError(error, "EGL cannot bind the OpenGL API");
    return false;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                  EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,        8,
                                  EGL_GREEN_SIZE,      8,
                                  EGL_BLUE_SIZE,       8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // No matching config is not yet a failure: the context is then requested without one, and
  // eglCreateContext decides whether that works.
  if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count == 0) config = nullptr;
  const EGLint glAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config ? config : EGLConfig(nullptr), EGL_NO_CONTEXT, es ? esAttribs : glAttribs);
  if (ctx == EGL_NO_CONTEXT) {
    eglTerminate(dpy);
    SetError(error, es ? "EGL cannot create an OpenGL ES 3.0 context" : "EGL cannot create an OpenGL 3.3 core context");
    return false;
  }
  // Current without any surface, which is why drawing has to go into framebuffer objects.
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    eglDestroyContext(dpy, ctx);
    eglTerminate(dpy);
    SetError(error, "EGL cannot make a surfaceless context current");
    return false;
  }
  KeepGraphicsDriverMapped();
  eglDisplay_ = dpy;
  eglContext_ = ctx;
  gles_ = es;
  width_ = o.width;
  height_ = o.height;
  return true;
}

// Goes in reverse order of creation: the context before its window, and the window before the
// video subsystem.
Window::~Window() {
  if (sdl_) {
    if (sdlContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
    SDL_DestroyWindow(sdl_);
  }
  if (sdlVideoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (eglDisplay_) {
    eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglContext_) eglDestroyContext(eglDisplay_, eglContext_);
    // The display is left initialised: EGL displays are shared per process and
    // terminating it would pull the rug from another live context.
  }
}

// Asked of SDL on each call, because the user can resize the window and its drawable size in
// pixels can differ from the size requested.
int Window::width() const {
  if (sdl_) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_, &w, &h);
    return w;
  }
  return width_;
}

int Window::height() const {
  if (sdl_) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_, &w, &h);
    return h;
  }
  return height_;
}

// Sizes of zero or below are ignored. With an SDL window the stored size stays as it was, since
// width() and height() do not read it then.
void Window::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (sdl_) {
    SDL_SetWindowSize(sdl_, width, height);
    return;
  }
  width_ = width;
  height_ = height;
}

void Window::Present() {
  if (sdl_) SDL_GL_SwapWindow(sdl_);
}

void Window::MakeCurrent() {
  if (sdl_) {
    SDL_GL_MakeCurrent(sdl_, static_cast<SDL_GLContext>(sdlContext_));
  } else if (eglDisplay_) {
    eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext_);
  }
}

void* Window::CreateWorkerContext() {
  // A context made through EGL has no sdl_, so it stops here.
  if (!sdl_ || !sdlContext_ || !workerContexts_) return nullptr;
  return SDL_GL_CreateContext(sdl_);  // SDL makes it current on this thread
}

void Window::DeleteWorkerContext(void* context) {
  // Null is accepted, so the result of a failed CreateWorkerContext can be passed straight in.
  if (!context) return;
  // Released from this thread first; it must be the worker's own thread, as a context is current
  // per thread.
  SDL_GL_MakeCurrent(sdl_, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void Window::EndWorkerThread() {
#if SDL_VERSION_ATLEAST(2, 0, 16)
  SDL_TLSCleanup();
#endif
}

void Window::SetTitle(const std::string& title) {
  if (sdl_) SDL_SetWindowTitle(sdl_, title.c_str());
}

std::string Window::description() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    // glGetString gives null when no context is current, and building a string from null is
    // undefined, so a question mark stands in.
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

}  // namespace sky
