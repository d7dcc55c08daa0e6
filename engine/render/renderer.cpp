#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/gl.h"
#include "engine/platform/window.h"
#include "engine/render/components.h"
#include "engine/render/gl/frame_plan.h"
#include "engine/render/gl/gpu_cache.h"
#include "engine/render/gl/programs.h"
#include "engine/render/gl/scene_pass.h"
#include "engine/render/gl/targets.h"
#include "engine/render/gl/ui_pass.h"
#include "engine/render/gl/surface_warmer.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"

namespace sky {
namespace {

// Mesa's on-disk shader cache is off (then a worker's compiled pipelines are
// not shared with this context).
bool ShaderCacheDisabled() {
  for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
    const char* v = std::getenv(name);
    if (v && (std::string_view(v) == "true" || std::string_view(v) == "1")) return true;
  }
  return false;
}

// One triangle of `list`'s screen size left of the screen, where the clipper
// drops it: drawing it compiles the UI's pipeline and changes no pixel.
const UiDrawList& OutOfSight(const UiDrawList& like) {
  static thread_local UiDrawList list;
  list.screenWidth = like.screenWidth;
  list.screenHeight = like.screenHeight;
  list.vertices = {{-200, 10, 0, 0, 0xFFFFFFFFu}, {-100, 10, 0, 0, 0xFFFFFFFFu}, {-150, 60, 0, 0, 0xFFFFFFFFu}};
  list.indices = {0, 1, 2};
  list.batches = {UiDrawBatch{{}, 0, 3}};
  return list;
}

}  // namespace

// Declared in the order GL objects may go: the passes before the caches and
// programs they use.
struct Renderer::Impl {
  RendererOptions options;
  bool gles = false;
  bool software = false;  // llvmpipe and the like
  bool direct = false;    // drawing straight into the window (see Render)
  bool quickStart = false;  // RendererOptions::quickStart, on software GL
  bool quickOnly = false;   // the full programs did not build: every frame is quick
  // After a quick first frame, each frame compiles one more part of the full
  // picture by drawing it where nobody sees it (the same state as the full
  // frame, so its pipelines are the ones the full frame needs), and stays
  // quick itself; the full picture follows the last part. Parts: 1 the full
  // programs, 2 the shadow cascades, 3 the render-texture cameras (drawn in
  // full from then on), 4 the opaque scene, 5 the sky, transparent surfaces
  // and particles, 6 the world-space UI.
  static constexpr int kWarmParts = 6;
  int warmPart = 0;
  gl::RenderTarget warmTarget;  // what parts 4-6 draw into (the post pass's input's format)
  // The quick first frame's surface pipeline, compiled on a worker meanwhile.
  gl::SurfaceWarmer surfaceWarmer;
  gl::Programs programs;
  QualityProfile profile;  // what this frame draws with (quality level and options)
  gl::MeshCache meshes;
  gl::RenderTextureCache renderTextures;
  gl::ShadowMap shadowMap;
  gl::RenderTarget scene;    // multisampled when asked
  gl::RenderTarget postIn;   // the scene at the render scale, read by the post pass
  gl::RenderTarget resolve;  // single-sampled: the finished frame (UI included)
  struct TargetKey {
    int w = 0, h = 0;
    gl::FramePlan wanted{-1};
    bool operator==(const TargetKey&) const = default;
  } targetKey;
  gl::FramePlan plan;      // what the frame draws into (the wanted plan or a fallback)
  bool targetsOk = false;  // false: nothing could be made to draw into
  std::unique_ptr<gl::ScenePass> scenePass;
  std::unique_ptr<gl::UiPass> uiPass;
  FrameBuilder builder;
  FramePacket packet;         // the main camera's
  FramePacket texturePacket;  // a render-texture camera's
  bool haveFrame = false;
  int frameCounter = 0;

  ~Impl() {
    surfaceWarmer.Finish();
    uiPass.reset();
    scenePass.reset();
  }

  // The quality level's profile, with the options' fixed choices over it.
  QualityProfile ProfileOf(RenderQuality quality) const {
    QualityProfile q = ProfileFor(quality, software);
    if (options.msaaSamples >= 0) {
      q.msaaSamples = options.msaaSamples > 1 ? options.msaaSamples : 0;
      if (q.msaaSamples) q.fxaa = false;
    }
    if (options.shadowMapSize >= 0) q.shadowMapSize = options.shadowMapSize;
    if (options.renderScale > 0) q.renderScale = options.renderScale;
    if (options.fxaa >= 0) q.fxaa = options.fxaa > 0;
    q.renderScale = std::clamp(q.renderScale, 0.25f, 1.0f);
    return q;
  }

  void EnsureShadowMap() {
    if (!shadowMap.Ensure(profile.shadowMapSize, profile.shadowCascades))
      Log::Error("Renderer: the shadow map's framebuffer is incomplete; drawing without shadows");
    builder.shadowMapSize = shadowMap.size;
    builder.shadowCascades = shadowMap.layerCount;
  }

  // The frame's own framebuffers for `p`; which one failed, if any.
  gl::TargetFailure MakeTargets(const gl::FramePlan& p, int w, int h) {
    scene.Release();
    postIn.Release();
    resolve.Release();
    targetsOk = false;
    if (p.samples && !scene.Make(p.sceneWidth, p.sceneHeight, p.samples, true)) {
      scene.Release();
      return gl::TargetFailure::Multisampled;
    }
    if (p.post && !postIn.Make(p.sceneWidth, p.sceneHeight, 0, p.samples == 0)) {
      postIn.Release();
      return gl::TargetFailure::PostInput;
    }
    // The frame holds the scene's depth whenever the scene is drawn at the
    // frame's size (blitted from the multisampled scene or the post pass's
    // input): world-space UI is tested against it.
    if (!p.direct && !resolve.Make(w, h, 0, p.sceneWidth == w && p.sceneHeight == h)) {
      resolve.Release();
      return gl::TargetFailure::Frame;
    }
    targetsOk = true;
    return gl::TargetFailure::None;
  }

  void SetStats(RenderStats* stats) {
    scenePass->SetStats(stats);
    uiPass->SetStats(stats);
  }

  RenderStats warmStats;  // what warm-up draws counts here, for nobody
  // Part `part` (2, 4, 5 or 6) of the full picture, drawn from this frame's
  // main packet into the shadow map or the warm-up target; counted nowhere.
  void WarmUp(int part, const UiDrawList* ui, const UiAtlas* atlas, int w, int h, RenderStats* stats) {
    SetStats(&warmStats);
    scenePass->SetQuick(false);
    const bool shadows = packet.shadows && shadowMap.complete;
    if (part == 2) {
      if (shadows) scenePass->Shadows(packet);
    } else if (warmTarget.fbo || warmTarget.Make(w, h, 0, true)) {
      if (part == 4) {
        FramePacket opaque = packet;
        opaque.transparent.clear();
        opaque.particleVertices.clear();
        opaque.alphaParticleQuads = opaque.additiveParticleQuads = 0;
        opaque.clearToSky = false;
        scenePass->Scene(opaque, warmTarget.fbo.get(), w, h, shadows, 0, false);
      } else if (part == 5) {
        FramePacket rest = packet;
        rest.opaque.clear();
        scenePass->Scene(rest, warmTarget.fbo.get(), w, h, shadows, 0, false);
      } else if (part == 6 && ui) {
        glBindFramebuffer(GL_FRAMEBUFFER, warmTarget.fbo.get());
        uiPass->Draw(*ui, atlas, w, h, true, gl::UiPass::Part::WorldSpace);
      }
    }
    if (part == kWarmParts) warmTarget.Release();
    SetStats(stats);
  }
};

Renderer::Renderer(Window& window) : window_(window), impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  if (!impl_) return;
  window_.MakeCurrent();  // the GL objects go with impl_
  impl_.reset();
}

Result<std::unique_ptr<Renderer>> Renderer::Create(Window& window, const RendererOptions& options) {
  using Made = Result<std::unique_ptr<Renderer>>;
  window.MakeCurrent();
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  bool ok = window.gles() ? major >= 3 : (major > 3 || (major == 3 && minor >= 3));
  if (!ok) return Made::Fail({}, 0, "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is too old");
  std::unique_ptr<Renderer> r(new Renderer(window));
  Impl& m = *r->impl_;
  m.options = options;
  const GLubyte* name = glGetString(GL_RENDERER);
  std::string rendererName = name ? reinterpret_cast<const char*>(name) : "";
  m.software = rendererName.find("llvmpipe") != std::string::npos || rendererName.find("softpipe") != std::string::npos ||
               rendererName.find("SwiftShader") != std::string::npos;
  m.gles = window.gles();
  m.quickStart = options.quickStart && m.software;
  // A quick first frame in a window draws its scene straight into the window:
  // a worker context on the same window compiles that pipeline meanwhile,
  // while this thread links the programs and the first frame compiles the UI's.
  if (m.quickStart && !window.offscreen() && window.hasDepth() && !ShaderCacheDisabled())
    m.surfaceWarmer.Start(window, m.gles);
  if (auto linked = m.programs.LinkFirst(m.gles, m.quickStart); !linked) return Made::From(std::move(linked));
  m.scenePass = std::make_unique<gl::ScenePass>(m.programs, m.gles, m.meshes, m.renderTextures, m.shadowMap);
  m.uiPass = std::make_unique<gl::UiPass>(m.programs.ui, m.renderTextures);
  m.SetStats(&r->stats_);
  m.profile = m.ProfileOf(RenderQuality::Medium);
  m.EnsureShadowMap();
  return Made::Ok(std::move(r));
}

void Renderer::Render(World& world, const UiDrawList* ui, const UiAtlas* atlas) {
  window_.MakeCurrent();
  Impl& m = *impl_;
  stats_ = RenderStats{};
  m.SetStats(&stats_);
  // What the first frame did not need is compiled once that frame is on screen.
  const int warmPart = m.quickStart && m.frameCounter > 0 && !m.quickOnly && m.warmPart < Impl::kWarmParts
                           ? ++m.warmPart
                           : 0;
  if (warmPart == 1) {
    // The full set; without it the frames stay quick.
    if (auto linked = m.programs.LinkFull(m.gles); !linked) {
      Log::Error("Renderer: " + linked.message() + "; drawing quick frames");
      m.quickOnly = true;
    }
  }
  if (m.frameCounter == 1) m.programs.LinkRest(m.gles);
  int w = std::max(window_.width(), 1), h = std::max(window_.height(), 1);
  Screen::Of(world).Set(w, h);
  RenderRegistry& reg = world.System<RenderRegistry>();
  RenderTextures& textures = RenderTexture::Of(world);
  m.renderTextures.Serve(textures);
  m.profile = m.ProfileOf(reg.environment.quality);
  m.EnsureShadowMap();
  int samples = m.profile.msaaSamples > 1 ? m.profile.msaaSamples : 0;
  if (samples) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    if (samples < 2) samples = 0;
  }
  // The 3D scene at the render scale; the post pass brings it to the window's
  // size (and smooths its edges when FXAA is on). The UI is always drawn at
  // the window's own resolution.
  gl::FramePlan plan{samples, false, false,
                     std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * m.profile.renderScale))),
                     std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * m.profile.renderScale)))};
  plan.post = m.profile.fxaa || plan.sceneWidth != w || plan.sceneHeight != h;
  // A quick frame draws the scene at the window's size without the post pass.
  // Until the render-texture cameras are drawn in full (warm-up part 3) it
  // shows their pictures by drawing them in place, into the frame itself (see
  // UiPass::SetPictureDrawer): the pictures and the main view share one
  // surface pipeline, and the UI needs no picture pipeline.
  const bool quick = m.quickStart && (m.frameCounter == 0 || m.quickOnly || m.warmPart < Impl::kWarmParts || warmPart > 0);
  const bool picturesInPlace = quick && (m.quickOnly || m.warmPart < 3);
  if (quick) plan = {0, false, false, w, h};
  // A software rasteriser drawing without multisampling into a window draws
  // its finished frame straight into the window's back buffer: no frame-sized
  // buffers of our own (but the post pass's input) and no copy per frame (a
  // quick frame would otherwise pay a pipeline for that copy).
  plan.direct = m.software && !window_.offscreen() && window_.hasDepth() && samples == 0;
  Impl::TargetKey key{w, h, plan};
  if (!(key == m.targetKey)) {
    // A framebuffer that cannot be made is reported, and the frame falls back
    // to a plainer plan (see gl::FallBack) instead of drawing into nothing.
    for (;;) {
      const gl::TargetFailure failed = m.MakeTargets(plan, w, h);
      if (failed == gl::TargetFailure::None) break;
      const std::string size = std::to_string(failed == gl::TargetFailure::Frame ? w : plan.sceneWidth) + "x" +
                               std::to_string(failed == gl::TargetFailure::Frame ? h : plan.sceneHeight);
      auto next = gl::FallBack(plan, failed, !window_.offscreen(), w, h);
      if (failed == gl::TargetFailure::Multisampled) {
        Log::Warning("Renderer: no multisampled framebuffer; drawing without it");
      } else if (failed == gl::TargetFailure::PostInput) {
        Log::Error("Renderer: no framebuffer for the post pass (" + size + "); drawing the scene at the window's size");
      } else if (next) {
        Log::Error("Renderer: no framebuffer for the frame (" + size + "); drawing into the window");
      }
      if (!next) {
        Log::Error("Renderer: no framebuffer to draw into (" + size + "); frames are not drawn");
        break;
      }
      plan = *next;
    }
    m.plan = plan;
    m.targetKey = key;
  }
  plan = m.plan;
  if (!m.targetsOk) {
    m.haveFrame = false;
    return;
  }
  samples = plan.samples;
  const int rw = plan.sceneWidth, rh = plan.sceneHeight;
  const bool post = plan.post, direct = plan.direct;
  m.direct = direct;
  width_ = w;
  height_ = h;
  double buildSeconds = 0;

  Camera* main = nullptr;
  for (Camera* c : reg.cameras) {
    if (!c->isActiveAndEnabled() || !c->CompareTag("MainCamera") || c->targetTexture) continue;
    if (!main || c->gameObject().instanceId() < main->gameObject().instanceId()) main = c;
  }
  if (!main)  // any screen camera will do
    for (Camera* c : reg.cameras)
      if (c->isActiveAndEnabled() && !c->targetTexture) {
        main = c;
        break;
      }
  if (main) {
    auto b0 = std::chrono::steady_clock::now();
    m.builder.Build(world, *main, rw, rh, true, m.packet);
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
  }

  // Cameras drawing into render textures first, so the main view and the UI
  // can show them. The very first frame draws only the textures it shows: the
  // rest (the shop's and the pet lists' pictures) wait until it is on screen,
  // so a first start does not wait for their shader pipelines.
  const bool firstFrame = m.frameCounter == 0;
  auto shown = [&](int id) {
    for (const DrawBatch& b : m.packet.opaque)
      if (b.texture == id) return true;
    for (const DrawBatch& b : m.packet.transparent)
      if (b.texture == id) return true;
    if (ui)
      for (const UiDrawBatch& b : ui->batches)
        if (static_cast<int>(b.texture.id()) == id && textures.Holds(b.texture)) return true;
    return false;
  };
  m.scenePass->SetQuick(false);  // the pictures are full from part 3 (before it they are drawn in place)
  for (Camera* cam : reg.cameras) {
    if (picturesInPlace) break;
    if (!cam->isActiveAndEnabled() || !cam->targetTexture) continue;
    if (firstFrame && !shown(cam->targetTexture.id())) continue;
    int tw = 0, th = 0;
    if (!textures.Size(cam->targetTexture, tw, th)) continue;
    gl::GpuRenderTexture& rt = m.renderTextures[cam->targetTexture.id()];
    std::uint64_t gen = textures.Generation(cam->targetTexture.id());
    if (rt.generation != gen) {  // new, or resized
      rt.generation = gen;
      rt.failed = !rt.target.Make(tw, th, 0, true);
      if (rt.failed) {
        rt.target.Release();
        rt.drawn = false;
        Log::Error("Renderer: no framebuffer for render texture " + std::to_string(cam->targetTexture.id()) + " (" +
                   std::to_string(tw) + "x" + std::to_string(th) + "); its camera is skipped");
      }
    }
    if (rt.failed) continue;
    auto b0 = std::chrono::steady_clock::now();
    m.builder.Build(world, *cam, tw, th, false, m.texturePacket);
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
    m.scenePass->Scene(m.texturePacket, rt.target.fbo.get(), tw, th, false, rt.target.color(), false);
    rt.drawn = true;
  }
  // Textures whose ids were released.
  m.renderTextures.PurgeReleased(textures);

  const GLuint frameFbo = direct ? 0 : m.resolve.fbo.get();  // where the finished frame (UI included) ends up
  const GLuint afterScene = post ? m.postIn.fbo.get() : frameFbo;  // the single-sampled scene
  GLuint sceneFbo = m.scene.fbo ? m.scene.fbo.get() : afterScene;
  if (main && warmPart >= 2) m.WarmUp(warmPart, ui, atlas, rw, rh, &stats_);
  if (m.surfaceWarmer.running()) {
    // While the worker compiles the scene's pipeline, this thread compiles
    // the UI's (one triangle outside the frame), then takes the scene's from
    // the shader cache.
    if (ui && atlas) {
      glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
      m.uiPass->Draw(OutOfSight(*ui), atlas, w, h, false, gl::UiPass::Part::ScreenSpace);
    }
    m.surfaceWarmer.Finish();
  }
  m.scenePass->SetQuick(quick);
  if (main) {
    const bool shadows = !quick && m.packet.shadows && m.shadowMap.complete;
    if (shadows) m.scenePass->Shadows(m.packet);
    m.scenePass->Scene(m.packet, sceneFbo, rw, rh, shadows, 0, shadows);
    stats_.instances = 0;
    for (auto& b : m.packet.opaque) stats_.instances += static_cast<int>(b.instanceCount);
    for (auto& b : m.packet.transparent) stats_.instances += static_cast<int>(b.instanceCount);
    for (auto& b : m.packet.shadowCasters) stats_.shadowCasters += static_cast<int>(b.instanceCount);
    stats_.particles = static_cast<int>(m.packet.particleVertices.size() / 4);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, rw, rh);
    glClearColor(0.19f, 0.30f, 0.47f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (m.scene.fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scene.fbo.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, afterScene);
    const GLbitfield what = post ? GLbitfield(GL_COLOR_BUFFER_BIT) : GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlitFramebuffer(0, 0, rw, rh, 0, 0, rw, rh, what, GL_NEAREST);
  }
  // With a post pass the world-space UI joins the scene before it, tested
  // against the scene's own depth at the render scale (and smoothed with it);
  // the rest of the UI is drawn over the finished frame.
  const bool worldUiInScene = ui && post && m.postIn.hasDepth();
  if (worldUiInScene) {
    glBindFramebuffer(GL_FRAMEBUFFER, m.postIn.fbo.get());
    m.uiPass->Draw(*ui, atlas, rw, rh, true, gl::UiPass::Part::WorldSpace);
  }
  if (post) m.scenePass->Post(m.postIn, frameFbo, w, h, m.profile.fxaa);
  // The scene's depth under the UI. At another render scale there is none to
  // copy (depth blits cannot scale everywhere): the world-space UI is then
  // drawn over the scene.
  const bool frameHasDepth = direct ? window_.hasDepth() : m.resolve.hasDepth();
  bool uiDepth = !post && frameHasDepth;
  // (Only into our own frame buffer: a window's depth format need not match.)
  if (post && !direct && frameHasDepth && rw == w && rh == h) {
    const GLuint depthFrom = m.scene.fbo ? (m.scene.hasDepth() ? m.scene.fbo.get() : 0) : (m.postIn.hasDepth() ? m.postIn.fbo.get() : 0);
    if (depthFrom) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, depthFrom);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
      uiDepth = true;
    }
  }
  m.scenePass->SetQuick(false);
  if (ui) {
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    const bool screenOnly = worldUiInScene || quick;  // a quick frame leaves out the world-space UI
    if (picturesInPlace) {
      // Each picture is its camera's quick view, drawn where the UI shows it
      // (the first active camera drawing into the texture, as its packet is
      // built for the background).
      gl::UiPass::PictureDrawer drawer;
      drawer.background = [&](const TextureRef& texture, Color& background) {
        if (!textures.Holds(texture)) return false;
        for (Camera* cam : reg.cameras) {
          if (!cam->isActiveAndEnabled() || static_cast<std::uint32_t>(cam->targetTexture.id()) != texture.id()) continue;
          int tw = 0, th = 0;
          if (!textures.Size(cam->targetTexture, tw, th)) continue;
          auto b0 = std::chrono::steady_clock::now();
          m.builder.Build(world, *cam, tw, th, false, m.texturePacket);
          buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
          background = gl::ScenePass::ClearColor(m.texturePacket);
          return true;
        }
        return false;
      };
      drawer.draw = [&](const TextureRef&, const gl::DrawArea& area) {
        m.scenePass->SetQuick(true);
        m.scenePass->Scene(m.texturePacket, frameFbo, 1, 1, false, 0, false, &area);
        m.scenePass->SetQuick(false);
      };
      m.uiPass->SetPictureDrawer(std::move(drawer));
    }
    m.uiPass->Draw(*ui, atlas, w, h, uiDepth, screenOnly ? gl::UiPass::Part::ScreenSpace : gl::UiPass::Part::All);
    m.uiPass->SetPictureDrawer({});
  }
  if (!window_.offscreen() && !direct) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolve.fbo.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, window_.width(), window_.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glBindVertexArray(0);
  m.haveFrame = true;
  if (++m.frameCounter % 120 == 0) m.meshes.Purge();
  stats_.buildMs = buildSeconds * 1000.0;
}

void Renderer::Finish() {
  window_.MakeCurrent();
  glFinish();
}

long long Renderer::shadowMapBytes() const {
  const Impl& m = *impl_;
  return m.shadowMap.bytes();
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  Impl& m = *impl_;
  if (!m.haveFrame || (!m.direct && !m.resolve.fbo)) return false;
  window_.MakeCurrent();
  width = m.direct ? width_ : m.resolve.width;
  height = m.direct ? height_ : m.resolve.height;
  // Read straight into the caller's buffer and flip it in place: no second
  // copy of the frame.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  rgba.resize(row * static_cast<std::size_t>(height));
  // Drawing straight into the window: its back buffer, which the software
  // driver keeps after a swap (it copies it into the window).
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.direct ? 0 : m.resolve.fbo.get());
  if (m.direct) {
    GLint doubleBuffered = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row));
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window shows frames opaque
  return true;
}

Result<> Renderer::SaveScreenshot(const std::string& path) {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (!ReadPixels(px, w, h)) return Result<>::Fail(path, 0, "no frame drawn yet");
  return WritePng(path, w, h, px.data());
}

}  // namespace sky
