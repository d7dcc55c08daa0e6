#pragma once
// Draws one World through its main camera into an offscreen framebuffer, then
// the UI on top, then shows the result in the window.
//
//   auto window = std::move(sky::Window::Create(options).value);   // check it first
//   auto made = sky::Renderer::Create(*window);
//   if (!made) { Log::Error("No renderer: " + made.message()); return; }
//   std::unique_ptr<sky::Renderer> renderer = std::move(made.value);
//   each frame, after world.Frame(dt):
//     renderer->Render(world, &ui.BuildDrawList(), &ui.atlas());
//     window->Present();
//   renderer->SaveScreenshot("shot.png");   // the last frame drawn, UI included (a sky::Result)
//
// Cameras with a targetTexture draw into their RenderTexture first (no UI, no
// shadows); their id can then be a UiDrawBatch texture or a material's mainTexture.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/ui_draw.h"
#include "engine/render/frame_builder.h"

namespace sky {

class Camera;
class Window;
class World;

// Fixed choices over the world's graphics quality (RenderEnvironment::quality,
// engine/render/render_quality.h), for tests and benchmarks; -1 (or 0 for the
// scale): the quality level decides.
struct RendererOptions {
  // Multisampling: 0 or 1 for none (then FXAA only if `fxaa` says so).
  int msaaSamples = -1;
  // Edge of each shadow cascade's map in texels (256…4096).
  int shadowMapSize = -1;
  int fxaa = -1;           // 0 off, 1 on
  float renderScale = 0;   // 0.25…1
  // On a software rasteriser, where compiling a shader pipeline at its first
  // draw costs tens of milliseconds, the first frame draws with the least it
  // needs: plain lit surfaces without shadows or surface variants, the sky as
  // its horizon colour, no transparent surfaces, no particles, no world-space
  // UI, only the render-texture cameras it shows, no post pass. The next six
  // frames stay quick and each compiles a part of the full picture; the full
  // picture follows. For the game's start; off for anything that reads the
  // first frames' pixels.
  bool quickStart = false;
};

struct RenderStats {
  int drawCalls = 0;        // every glDraw* of the frame, all passes
  int shadowDrawCalls = 0;  // of which the shadow cascades' (casters × cascades that reach them)
  int shadowCascades = 0;
  int instances = 0;        // objects drawn in the main pass
  int shadowCasters = 0;
  int particles = 0;
  int uiBatches = 0;
  long long atlasTexels = 0;  // UI atlas texels sent to the GPU this frame (only changed rows)
  double buildMs = 0;       // CPU time building the frame's draw lists
};

class Renderer {
 public:
  // Makes the window's context current; fails (saying why, nothing logged)
  // when the GL version is too old or a shader does not compile.
  static Result<std::unique_ptr<Renderer>> Create(Window& window, const RendererOptions& options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // One frame: render-texture cameras, the main camera (or a plain sky when
  // the world has none), then the UI list (null: no UI).
  void Render(World& world, const UiDrawList* ui = nullptr, const UiAtlas* atlas = nullptr);
  // Waits until the GPU has finished the frames drawn so far (benchmarks time
  // a frame this way without reading it back).
  void Finish();
  // The last frame drawn, RGBA8, top row first. False before the first frame.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
  // Writes the last frame as PNG; a failure names the file and says why
  // (nothing drawn yet, or the file cannot be written). Logs nothing.
  Result<> SaveScreenshot(const std::string& path);

  const RenderStats& stats() const { return stats_; }
  // GPU memory of the shadow maps as they stand (every cascade's layer).
  long long shadowMapBytes() const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Impl;
  explicit Renderer(Window& window);
  Window& window_;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
  int width_ = 0, height_ = 0;
};

// PNG from RGBA8 pixels, top row first (stb_image_write). Logs nothing.
Result<> WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba);

}  // namespace sky
