#pragma once
// The renderer's GL programs. Each is linked once and every uniform location
// it uses is resolved right after the link, so a draw never looks a name up.
// Internal to the renderer: needs a current GL context.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/render/gl/gl_handle.h"
#include "engine/render/shaders.h"
#include "engine/render/surface_variant.h"

namespace sky::gl {

// Compiles and links `source` (with the GLSL 3.30 or ES 3.00 header). A
// failure names what failed (`shader "sky" (fragment)`, `program "sky"`) and
// gives the compiler's or linker's log as the reason.
Result<Program> LinkProgram(const shaders::Program& source, bool gles);

// Lit, unlit, façade and transparent objects (one program, a mode switch).
struct SurfaceProgram {
  Program program;
  GLint viewProj = -1, lightViewProj = -1, shadowNormalOffset = -1, shadowDepthBias = -1, cascades = -1;
  GLint sunDir = -1, sunColor = -1, ambientSky = -1, ambientGround = -1, cameraPos = -1;
  GLint fogColor = -1, fogDensity = -1, skyHorizon = -1;
  GLint shadows = -1, shadowStrength = -1, shadowTexel = -1, shadowMap = -1;
  GLint mainTex = -1, mode = -1, hasTexture = -1;
  // The plain program, or a surface variant's (its detail compiled in).
  Result<> Link(bool gles, const SurfaceVariant* variant = nullptr);
  // The plain program without shadows and textures, for the quick frames.
  Result<> LinkQuick(bool gles);

 private:
  void Resolve();  // the uniform locations
};

// The surface programs of the variants drawn so far, each linked when first
// drawn; a variant that does not link is logged once and drawn plain lit.
class VariantPrograms {
 public:
  // Null when the variant's program could not be made.
  const SurfaceProgram* Get(const std::shared_ptr<const SurfaceVariant>& variant, bool gles);

 private:
  struct Slot {
    std::shared_ptr<const SurfaceVariant> variant;  // kept alive with its program
    SurfaceProgram program;
    bool ok = false;
  };
  std::vector<std::unique_ptr<Slot>> slots_;
};

struct ShadowProgram {
  Program program;
  GLint lightViewProj = -1;
  Result<> Link(bool gles);
};

struct SkyProgram {
  Program program;
  GLint invViewProj = -1, top = -1, horizon = -1, bottom = -1, exposure = -1;
  GLint sunDir = -1, sunColor = -1, hasSun = -1;
  Result<> Link(bool gles);
};

struct ParticleProgram {
  Program program;
  GLint viewProj = -1;
  Result<> Link(bool gles);
};

struct UiProgram {
  Program program;
  GLint screen = -1, texture = -1, atlasVScale = -1, depth = -1, mode = -1;
  Result<> Link(bool gles);
};

struct PostProgram {
  Program program;
  GLint frame = -1, texel = -1, fxaa = -1;
  Result<> Link(bool gles);
};

struct Programs {
  SurfaceProgram surface;
  SurfaceProgram quick;  // linked only for a quick start
  ShadowProgram shadow;
  SkyProgram sky;
  ParticleProgram particle;
  UiProgram ui;
  PostProgram post;
  VariantPrograms variants;
  // What a first frame draws: the full set but the particles, or with
  // `quick` only the quick surface program and the UI's; the first failure.
  Result<> LinkFirst(bool gles, bool quick);
  // The full set's surface, shadow, sky and post programs (after a quick
  // first frame); the first failure. Linked once.
  Result<> LinkFull(bool gles);
  // The rest, once the first frame is on screen; a failure is logged and
  // leaves that program unlinked (its pass is then skipped).
  void LinkRest(bool gles);
  // The particle program, linked now if it is not yet; false when it cannot be.
  bool EnsureParticle(bool gles);

 private:
  bool particleTried_ = false;
  bool fullLinked_ = false;
};

}  // namespace sky::gl
