/*
 * Turns GLSL sources into linked programs and caches their uniform locations. Every program type
 * goes through LinkInto, which replaces the old program only after the new one has linked, and
 * looks its uniforms up after that. Programs decides when each one is linked: the set for the
 * first frame, the full set once, and the particles on demand. Failures of the main programs are
 * returned to the caller, while a failed variant or particle program is logged, remembered and
 * done without.
 */
#include "engine/render/gl/programs.h"

#include "engine/core/log.h"

namespace sky::gl {
namespace {

// The compiled shader, or the compiler's log as the failure's reason (its
// path names the shader: `shader "sky" (fragment)`).
Result<Shader> Compile(GLenum type, const std::string& src, const char* name) {
  // The handle owns the shader from here on, so the failure return below deletes it too.
  Shader s(glCreateShader(type));
  const char* p = src.c_str();
  glShaderSource(s.get(), 1, &p, nullptr);
  glCompileShader(s.get());
  GLint ok = 0;
  glGetShaderiv(s.get(), GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zero-filled, so an empty log still reads as an empty string; a log longer than 2047
    // characters is cut off.
    char log[2048] = {};
    glGetShaderInfoLog(s.get(), sizeof log, nullptr, log);
    return Result<Shader>::Fail(std::string("shader \"") + name + (type == GL_VERTEX_SHADER ? "\" (vertex)" : "\" (fragment)"),
                                0, log);
  }
  return Result<Shader>::Ok(std::move(s));
}

GLint U(const Program& p, const char* name) { return glGetUniformLocation(p.get(), name); }

}  // namespace

Result<Program> LinkProgram(const shaders::Program& p, bool gles) {
  auto vs = Compile(GL_VERTEX_SHADER, shaders::WithHeader(p.vertex, gles, false), p.name);
  if (!vs) return Result<Program>::From(std::move(vs));
  auto fs = Compile(GL_FRAGMENT_SHADER, shaders::WithHeader(p.fragment, gles, true), p.name);
  if (!fs) return Result<Program>::From(std::move(fs));
  Program prog(glCreateProgram());
  // Both shader handles delete their objects when this function returns. GL keeps an attached
  // shader alive until its program is deleted, so the linked program is not affected.
  glAttachShader(prog.get(), vs.value.get());
  glAttachShader(prog.get(), fs.value.get());
  glLinkProgram(prog.get());
  GLint ok = 0;
  glGetProgramiv(prog.get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(prog.get(), sizeof log, nullptr, log);
    return Result<Program>::Fail(std::string("program \"") + p.name + "\"", 0, log);
  }
  return Result<Program>::Ok(std::move(prog));
}

namespace {

// Links `source` into `out`; a failure leaves `out` as it was.
Result<> LinkInto(Program& out, const shaders::Program& source, bool gles) {
  auto linked = LinkProgram(source, gles);
  if (!linked) return Result<>::From(std::move(linked));
  out = std::move(linked.value);
  return Result<>::Ok();
}

}  // namespace

Result<> SurfaceProgram::Link(bool gles, const SurfaceVariant* variant) {
  Result<> r;
  if (variant) {
    // These strings are named locals because the source struct is given only their character
    // pointers, which must stay valid until LinkInto returns.
    const std::string fragment = shaders::SurfaceFragmentWithDetail(variant->detailGlsl);
    const std::string name = "surface/" + variant->name;
    r = LinkInto(program, {name.c_str(), shaders::kSurface.vertex, fragment.c_str()}, gles);
  } else {
    r = LinkInto(program, shaders::kSurface, gles);
  }
  // Resolved only on success: after a failed link the old program, if any, is still held, and its
  // locations still match it.
  if (r) Resolve();
  return r;
}

Result<> SurfaceProgram::LinkQuick(bool gles) {
  const std::string fragment = shaders::QuickSurfaceFragment();
  auto r = LinkInto(program, {"surface/quick", shaders::QuickSurfaceVertex(), fragment.c_str()}, gles);
  if (r) Resolve();
  return r;
}

// A name that is not active in the program resolves to -1, and GL ignores uniform calls on -1.
// That is why the plain, variant and quick programs can share this list and one function that sets
// it.
void SurfaceProgram::Resolve() {
  viewProj = U(program, "uViewProj");
  lightViewProj = U(program, "uLightViewProj");
  shadowNormalOffset = U(program, "uShadowNormalOffset");
  shadowDepthBias = U(program, "uShadowDepthBias");
  cascades = U(program, "uCascades");
  sunDir = U(program, "uSunDir");
  sunColor = U(program, "uSunColor");
  ambientSky = U(program, "uAmbientSky");
  ambientGround = U(program, "uAmbientGround");
  cameraPos = U(program, "uCameraPos");
  fogColor = U(program, "uFogColor");
  fogDensity = U(program, "uFogDensity");
  skyHorizon = U(program, "uSkyHorizon");
  shadows = U(program, "uShadows");
  shadowStrength = U(program, "uShadowStrength");
  shadowTexel = U(program, "uShadowTexel");
  shadowMap = U(program, "uShadowMap");
  mainTex = U(program, "uMainTex");
  mode = U(program, "uMode");
  hasTexture = U(program, "uHasTexture");
}

// Searches by pointer, so two variants with equal contents get a program each. A slot shares
// ownership of its variant, which keeps the address from being reused by a different one. Slots
// are allocated singly, so a returned program pointer survives the list growing.
const SurfaceProgram* VariantPrograms::Get(const std::shared_ptr<const SurfaceVariant>& variant, bool gles) {
  for (const auto& slot : slots_)
    if (slot->variant == variant) return slot->ok ? &slot->program : nullptr;
  auto slot = std::make_unique<Slot>();
  slot->variant = variant;
  auto linked = slot->program.Link(gles, variant.get());
  slot->ok = linked.ok;
  if (!linked) Log::Error("Renderer: " + linked.message() + "; drawn plain lit");
  // A failed variant is stored as well; otherwise it would be compiled and logged again at each
  // draw.
  slots_.push_back(std::move(slot));
  return slots_.back()->ok ? &slots_.back()->program : nullptr;
}

Result<> ShadowProgram::Link(bool gles) {
  if (auto r = LinkInto(program, shaders::kShadow, gles); !r) return r;
  lightViewProj = U(program, "uLightViewProj");
  return Result<>::Ok();
}

Result<> SkyProgram::Link(bool gles) {
  if (auto r = LinkInto(program, shaders::kSky, gles); !r) return r;
  invViewProj = U(program, "uInvViewProj");
  top = U(program, "uTop");
  horizon = U(program, "uHorizon");
  bottom = U(program, "uBottom");
  exposure = U(program, "uExposure");
  sunDir = U(program, "uSunDir");
  sunColor = U(program, "uSunColor");
  hasSun = U(program, "uHasSun");
  return Result<>::Ok();
}

Result<> ParticleProgram::Link(bool gles) {
  if (auto r = LinkInto(program, shaders::kParticle, gles); !r) return r;
  viewProj = U(program, "uViewProj");
  return Result<>::Ok();
}

Result<> UiProgram::Link(bool gles) {
  if (auto r = LinkInto(program, shaders::kUi, gles); !r) return r;
  screen = U(program, "uScreen");
  texture = U(program, "uTexture");
  atlasVScale = U(program, "uAtlasVScale");
  depth = U(program, "uDepth");
  mode = U(program, "uMode");
  return Result<>::Ok();
}

Result<> PostProgram::Link(bool gles) {
  if (auto r = LinkInto(program, shaders::kPost, gles); !r) return r;
  frame = U(program, "uFrame");
  texel = U(program, "uTexel");
  fxaa = U(program, "uFxaa");
  return Result<>::Ok();
}

// Stops at the first failure, so later programs stay unlinked. The quick path leaves the full set
// to a later LinkFull.
Result<> Programs::LinkFirst(bool gles, bool quick) {
  if (quick) {
    Result<> r = this->quick.LinkQuick(gles);
    if (r) r = ui.Link(gles);
    return r;
  }
  Result<> r = ui.Link(gles);
  if (r) r = LinkFull(gles);
  return r;
}

Result<> Programs::LinkFull(bool gles) {
  if (fullLinked_) return Result<>::Ok();
  Result<> r = surface.Link(gles);
  if (r) r = shadow.Link(gles);
  if (r) r = sky.Link(gles);
  if (r) r = post.Link(gles);
  // Set only when all four have linked. If the sky fails, for example, the next call starts again
  // from the surface program and links that and the shadow program a second time.
  fullLinked_ = r.ok;
  return r;
}

void Programs::LinkRest(bool gles) { EnsureParticle(gles); }

bool Programs::EnsureParticle(bool gles) {
  // Marked as tried before the link, so a failure is logged once and not repeated by each frame
  // with particles. Later calls answer from whether a program is held.
  if (!particleTried_) {
    particleTried_ = true;
    if (auto r = particle.Link(gles); !r) Log::Error("Renderer: " + r.message() + "; particles are not drawn");
  }
  return static_cast<bool>(particle.program);
}

}  // namespace sky::gl
