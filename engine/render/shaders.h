#pragma once
// GLSL sources of the renderer. Each body is written once and compiles both as
// GLSL 3.30 core and as GLSL ES 3.00 (WebGL 2): only the header differs.
#include <string>

namespace sky::shaders {

struct Program {
  const char* name;
  const char* vertex;
  const char* fragment;
};

// Scene objects (Lit, Unlit, Transparent share one program with a mode switch;
// each surface variant is this program with its detail compiled in).
extern const Program kSurface;
extern const Program kShadow;
extern const Program kSky;
extern const Program kParticle;
extern const Program kUi;
// The scene onto the window: render-scale upsampling and FXAA-class smoothing.
extern const Program kPost;

// The body with the version line and default precisions in front.
std::string WithHeader(const char* body, bool gles, bool fragment);
// kSurface's fragment body with a surface variant's detail function compiled in.
std::string SurfaceFragmentWithDetail(const std::string& detailGlsl);
// kSurface's fragment body for the frames drawn before the full programs are
// ready: no shadow lookup and no texture (a fraction of the compile time on a
// software rasteriser).
std::string QuickSurfaceFragment();
const char* QuickSurfaceVertex();

}  // namespace sky::shaders
