#include "engine/render/gl/programs.h"

#include "engine/core/log.h"

namespace sky::gl {
namespace {

Shader Compile(GLenum type, const std::string& src, const char* name, std::string* error) {
  Shader s(glCreateShader(type));
  const char* p = src.c_str();
  glShaderSource(s.get(), 1, &p, nullptr);
  glCompileShader(s.get());
  GLint ok = 0;
  glGetShaderiv(s.get(), GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s.get(), sizeof log, nullptr, log);
    if (error)
      *error = std::string("shader \"") + name + (type == GL_VERTEX_SHADER ? "\" (vertex): " : "\" (fragment): ") + log;
    return {};
  }
  return s;
}

GLint U(const Program& p, const char* name) { return glGetUniformLocation(p.get(), name); }

}  // namespace

bool LinkProgram(Program& out, const shaders::Program& p, bool gles, std::string* error) {
  Shader vs = Compile(GL_VERTEX_SHADER, shaders::WithHeader(p.vertex, gles, false), p.name, error);
  if (!vs) return false;
  Shader fs = Compile(GL_FRAGMENT_SHADER, shaders::WithHeader(p.fragment, gles, true), p.name, error);
  if (!fs) return false;
  Program prog(glCreateProgram());
  glAttachShader(prog.get(), vs.get());
  glAttachShader(prog.get(), fs.get());
  glLinkProgram(prog.get());
  GLint ok = 0;
  glGetProgramiv(prog.get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(prog.get(), sizeof log, nullptr, log);
    if (error) *error = std::string("program \"") + p.name + "\": " + log;
    return false;
  }
  out = std::move(prog);
  return true;
}

bool SurfaceProgram::Link(bool gles, std::string* error, const SurfaceVariant* variant) {
  if (variant) {
    const std::string fragment = shaders::SurfaceFragmentWithDetail(variant->detailGlsl);
    const std::string name = "surface/" + variant->name;
    if (!LinkProgram(program, {name.c_str(), shaders::kSurface.vertex, fragment.c_str()}, gles, error)) return false;
  } else if (!LinkProgram(program, shaders::kSurface, gles, error)) {
    return false;
  }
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
  return true;
}

const SurfaceProgram* VariantPrograms::Get(const std::shared_ptr<const SurfaceVariant>& variant, bool gles) {
  for (const auto& slot : slots_)
    if (slot->variant == variant) return slot->ok ? &slot->program : nullptr;
  auto slot = std::make_unique<Slot>();
  slot->variant = variant;
  std::string error;
  slot->ok = slot->program.Link(gles, &error, variant.get());
  if (!slot->ok) Log::Error("Renderer: " + error + "; drawn plain lit");
  slots_.push_back(std::move(slot));
  return slots_.back()->ok ? &slots_.back()->program : nullptr;
}

bool ShadowProgram::Link(bool gles, std::string* error) {
  if (!LinkProgram(program, shaders::kShadow, gles, error)) return false;
  lightViewProj = U(program, "uLightViewProj");
  return true;
}

bool SkyProgram::Link(bool gles, std::string* error) {
  if (!LinkProgram(program, shaders::kSky, gles, error)) return false;
  invViewProj = U(program, "uInvViewProj");
  top = U(program, "uTop");
  horizon = U(program, "uHorizon");
  bottom = U(program, "uBottom");
  exposure = U(program, "uExposure");
  sunDir = U(program, "uSunDir");
  sunColor = U(program, "uSunColor");
  hasSun = U(program, "uHasSun");
  return true;
}

bool ParticleProgram::Link(bool gles, std::string* error) {
  if (!LinkProgram(program, shaders::kParticle, gles, error)) return false;
  viewProj = U(program, "uViewProj");
  return true;
}

bool UiProgram::Link(bool gles, std::string* error) {
  if (!LinkProgram(program, shaders::kUi, gles, error)) return false;
  screen = U(program, "uScreen");
  texture = U(program, "uTexture");
  atlasVScale = U(program, "uAtlasVScale");
  depth = U(program, "uDepth");
  mode = U(program, "uMode");
  return true;
}

bool PostProgram::Link(bool gles, std::string* error) {
  if (!LinkProgram(program, shaders::kPost, gles, error)) return false;
  frame = U(program, "uFrame");
  texel = U(program, "uTexel");
  fxaa = U(program, "uFxaa");
  return true;
}

bool Programs::LinkFirst(bool gles, std::string* error) {
  return surface.Link(gles, error) && shadow.Link(gles, error) && sky.Link(gles, error) && ui.Link(gles, error) &&
         post.Link(gles, error);
}

void Programs::LinkRest(bool gles) { EnsureParticle(gles); }

bool Programs::EnsureParticle(bool gles) {
  if (!particleTried_) {
    particleTried_ = true;
    std::string error;
    if (!particle.Link(gles, &error)) Log::Error("Renderer: " + error + "; particles are not drawn");
  }
  return static_cast<bool>(particle.program);
}

}  // namespace sky::gl
