#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/gl.h"
#include "engine/platform/window.h"
#include "engine/render/components.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"
#include "engine/render/shaders.h"

namespace sky {
namespace {

// The shaders light in linear space with gamma 2 (see shaders.cpp).
Vec3 ToLinear(const Color& c) { return {c.r * c.r, c.g * c.g, c.b * c.b}; }
Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

struct ProgramGl {
  GLuint id = 0;
  std::unordered_map<std::string, GLint> uniforms;
  GLint U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    GLint loc = glGetUniformLocation(id, name);
    uniforms.emplace(name, loc);
    return loc;
  }
};

GLuint CompileShader(GLenum type, const std::string& src, const char* name, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error)
      *error = std::string("shader \"") + name + (type == GL_VERTEX_SHADER ? "\" (vertex): " : "\" (fragment): ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool Link(ProgramGl& out, const shaders::Program& p, bool gles, std::string* error) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, shaders::WithHeader(p.vertex, gles, false), p.name, error);
  if (!vs) return false;
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, shaders::WithHeader(p.fragment, gles, true), p.name, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(prog, sizeof log, nullptr, log);
    if (error) *error = std::string("program \"") + p.name + "\": " + log;
    glDeleteProgram(prog);
    return false;
  }
  out.id = prog;
  return true;
}

struct GpuMesh {
  std::weak_ptr<Mesh> mesh;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::uint64_t version = 0;
  GLsizei indexCount = 0;
};

struct Target {
  GLuint fbo = 0, color = 0, depth = 0;  // color: texture (or renderbuffer when multisampled)
  int width = 0, height = 0, samples = 0;
  bool colorIsTexture = true;
  void Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colorIsTexture && color) glDeleteTextures(1, &color);
    if (!colorIsTexture && color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    width = height = 0;
  }
  bool Make(int w, int h, int msaa, bool withDepth) {
    Release();
    width = w;
    height = h;
    samples = msaa > 1 ? msaa : 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (samples) {
      colorIsTexture = false;
      glGenRenderbuffers(1, &color);
      glBindRenderbuffer(GL_RENDERBUFFER, color);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    } else {
      colorIsTexture = true;
      glGenTextures(1, &color);
      glBindTexture(GL_TEXTURE_2D, color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    }
    if (withDepth) {
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      if (samples)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
      else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
};

struct RenderTextureGl {
  Target target;
  std::uint64_t generation = 0;
  bool drawn = false;
};

}  // namespace

struct Renderer::Impl {
  RendererOptions options;
  bool gles = false;
  bool software = false;  // llvmpipe and the like
  bool direct = false;    // drawing straight into the window (see Render)
  ProgramGl surface, shadow, sky, particle, ui, post;
  QualityProfile profile;  // what this frame draws with (quality level and options)
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  GLuint instanceVbo = 0;
  GLuint emptyVao = 0;
  GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
  std::size_t particleIndexQuads = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  GLuint atlasTex = 0;
  std::uint64_t atlasVersion = ~0ull;
  int atlasW = 0, atlasH = 0;
  int atlasTexH = 0;  // rows of the atlas texture (the used part of atlasH)
  GLuint shadowFbo[FramePacket::kMaxCascades] = {}, shadowTex = 0;  // one layer per cascade
  int shadowLayers = 0;
  Target scene;    // multisampled when asked
  Target postIn;   // the scene at the render scale, read by the post pass
  Target resolve;  // single-sampled: the finished frame (UI included)
  struct TargetKey {
    int w = 0, h = 0, rw = 0, rh = 0, samples = -1;
    bool post = false, direct = false;
    bool operator==(const TargetKey&) const = default;
  } targetKey;
  std::unordered_map<int, RenderTextureGl> renderTextures;
  FrameBuilder builder;
  FramePacket packet;
  bool haveFrame = false;
  int frameCounter = 0;
  RenderStats* stats = nullptr;

  void Draw(GLenum mode, GLsizei count, GLenum type, const void* offset, GLsizei instances) {
    glDrawElementsInstanced(mode, count, type, offset, std::max<GLsizei>(instances, 1));
    ++stats->drawCalls;
  }

  GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->indices().empty()) return nullptr;
    GpuMesh& g = meshes[mesh->id()];
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      for (GLuint a = 3; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
      g.mesh = mesh;
    }
    if (g.version != mesh->version()) {
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(MeshVertex)),
                   mesh->vertices().data(), GL_STATIC_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                   mesh->indices().data(), GL_STATIC_DRAW);
      g.version = mesh->version();
      g.indexCount = static_cast<GLsizei>(mesh->indices().size());
    }
    return &g;
  }

  void PurgeMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.mesh.expired()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  void BindInstances(std::uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const GLsizei stride = sizeof(InstanceData);
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(InstanceData);
    for (GLuint a = 0; a < 8; ++a)
      glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 16));
  }

  void UploadInstances(const FramePacket& p) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(p.instances.size(), 1) * sizeof(InstanceData)),
                 p.instances.empty() ? nullptr : p.instances.data(), GL_STREAM_DRAW);
  }

  GLuint TextureOf(int id) {
    auto it = renderTextures.find(id);
    if (it == renderTextures.end() || !it->second.drawn) return 0;
    return it->second.target.color;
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

  void ReleaseShadowMap() {
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    for (GLuint& f : shadowFbo)
      if (f) glDeleteFramebuffers(1, &f);
    shadowTex = 0;
    for (GLuint& f : shadowFbo) f = 0;
    shadowLayers = 0;
  }

  // One 16-bit depth layer per cascade, compared in the texture unit.
  void EnsureShadowMap() {
    int size = std::clamp(profile.shadowMapSize, 256, 4096);
    int layers = std::clamp(profile.shadowCascades, 1, FramePacket::kMaxCascades);
    if (shadowTex && size == builder.shadowMapSize && layers == shadowLayers) return;
    ReleaseShadowMap();
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTex);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT16, size, size, layers, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    for (int i = 0; i < layers; ++i) {
      glGenFramebuffers(1, &shadowFbo[i]);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo[i]);
      glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTex, 0, i);
      GLenum none = GL_NONE;
      glDrawBuffers(1, &none);
      glReadBuffer(GL_NONE);
    }
    shadowLayers = layers;
    builder.shadowMapSize = size;
    builder.shadowCascades = layers;
  }

  void ShadowPass(const FramePacket& p) {
    UploadInstances(p);
    int size = builder.shadowMapSize;
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadow.id);
    for (int c = 0; c < std::min(p.shadowCascades, shadowLayers); ++c) {
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo[c]);
      glClear(GL_DEPTH_BUFFER_BIT);
      glUniformMatrix4fv(shadow.U("uLightViewProj"), 1, GL_FALSE, &p.cascadeViewProjection[c][0][0]);
      for (const DrawBatch& b : p.cascadeCasters[c]) {
        GpuMesh* g = Upload(b.mesh);
        if (!g) continue;
        glBindVertexArray(g->vao);
        BindInstances(b.firstInstance);
        Draw(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instanceCount));
        ++stats->shadowDrawCalls;
      }
    }
    stats->shadowCascades = std::min(p.shadowCascades, shadowLayers);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  void SetSurfaceUniforms(const FramePacket& p, bool shadows) {
    glUseProgram(surface.id);
    glUniformMatrix4fv(surface.U("uViewProj"), 1, GL_FALSE, &p.viewProjection[0][0]);
    glUniformMatrix4fv(surface.U("uLightViewProj"), FramePacket::kMaxCascades, GL_FALSE,
                       &p.cascadeViewProjection[0][0][0]);
    // Bias per cascade, in its own texels: the sample point moves a texel out
    // along the normal (no acne on walls facing away from the sun) and the
    // depth reference sits half a texel's slope plus two depth steps nearer
    // the light, so the character's feet still meet their shadow.
    Vec3 normalOffset(0), depthBias(0);
    for (int c = 0; c < FramePacket::kMaxCascades; ++c) {
      normalOffset[c] = p.cascadeTexelWorld[c] * 1.0f;
      depthBias[c] = 0.5f * p.cascadeTexelWorld[c] / std::max(p.cascadeDepthRange[c], 1.0f) + 2.0f / 65535.0f;
    }
    glUniform3fv(surface.U("uShadowNormalOffset"), 1, &normalOffset[0]);
    glUniform3fv(surface.U("uShadowDepthBias"), 1, &depthBias[0]);
    glUniform1i(surface.U("uCascades"), std::min(p.shadowCascades, std::max(shadowLayers, 1)));
    Vec3 sunColor = p.hasSun ? ToLinear(p.sunColor) * (p.sunIntensity * 0.9f) : Vec3(0);
    glUniform3fv(surface.U("uSunDir"), 1, &p.sunDirection[0]);
    glUniform3fv(surface.U("uSunColor"), 1, &sunColor[0]);
    Vec3 as = ToLinear(p.ambientSky) * 0.55f, ag = ToLinear(p.ambientGround) * 0.55f;
    glUniform3fv(surface.U("uAmbientSky"), 1, &as[0]);
    glUniform3fv(surface.U("uAmbientGround"), 1, &ag[0]);
    glUniform3fv(surface.U("uCameraPos"), 1, &p.cameraPosition[0]);
    Vec3 fog = ToLinear(p.fogColor);
    glUniform3fv(surface.U("uFogColor"), 1, &fog[0]);
    glUniform1f(surface.U("uFogDensity"), p.fog ? p.fogDensity : 0.0f);
    Vec3 horizon = ToLinear(p.skyHorizon * std::min(p.skyExposure, 1.5f));
    glUniform3fv(surface.U("uSkyHorizon"), 1, &horizon[0]);
    glUniform1i(surface.U("uShadows"), shadows ? 1 : 0);
    glUniform1f(surface.U("uShadowStrength"), p.shadowStrength);
    glUniform1f(surface.U("uShadowTexel"), 1.0f / static_cast<float>(builder.shadowMapSize));
    glUniform1i(surface.U("uShadowMap"), 1);
    glUniform1i(surface.U("uMainTex"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTex);
    glActiveTexture(GL_TEXTURE0);
  }

  void DrawSurfaces(const std::vector<DrawBatch>& batches, GLuint ownTexture) {
    for (const DrawBatch& b : batches) {
      GpuMesh* g = Upload(b.mesh);
      if (!g) continue;
      int mode = 0;
      switch (b.kind) {
        case ShaderKind::Unlit: mode = 1; break;
        case ShaderKind::Facade: mode = 2; break;
        case ShaderKind::Transparent: mode = 3; break;
        default: mode = 0; break;
      }
      glUniform1i(surface.U("uMode"), mode);
      GLuint tex = b.texture ? TextureOf(b.texture) : 0;
      if (tex == ownTexture) tex = 0;  // a camera never samples what it is drawing into
      glUniform1i(surface.U("uHasTexture"), tex ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, tex);
      glBindVertexArray(g->vao);
      BindInstances(b.firstInstance);
      Draw(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instanceCount));
    }
  }

  void DrawSky(const FramePacket& p) {
    glUseProgram(sky.id);
    Mat4 inv = glm::inverse(p.viewProjection);
    glUniformMatrix4fv(sky.U("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    Vec3 top = Rgb(p.skyTop), hor = Rgb(p.skyHorizon), bot = Rgb(p.skyBottom);
    glUniform3fv(sky.U("uTop"), 1, &top[0]);
    glUniform3fv(sky.U("uHorizon"), 1, &hor[0]);
    glUniform3fv(sky.U("uBottom"), 1, &bot[0]);
    glUniform1f(sky.U("uExposure"), p.skyExposure);
    glUniform3fv(sky.U("uSunDir"), 1, &p.sunDirection[0]);
    Vec3 sc = Rgb(p.sunColor) * p.sunIntensity;
    glUniform3fv(sky.U("uSunColor"), 1, &sc[0]);
    glUniform1i(sky.U("uHasSun"), p.hasSun ? 1 : 0);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
  }

  void DrawParticles(const FramePacket& p) {
    std::size_t quads = p.particleVertices.size() / 4;
    if (!quads) return;
    glBindVertexArray(particleVao);
    if (quads > particleIndexQuads) {
      std::vector<std::uint32_t> idx;
      std::size_t n = std::max<std::size_t>(quads, 1024);
      idx.reserve(n * 6);
      for (std::uint32_t q = 0; q < n; ++q) {
        std::uint32_t b = q * 4;
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
      particleIndexQuads = n;
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.particleVertices.size() * sizeof(ParticleVertex)),
                 p.particleVertices.data(), GL_STREAM_DRAW);
    glUseProgram(particle.id);
    glUniformMatrix4fv(particle.U("uViewProj"), 1, GL_FALSE, &p.viewProjection[0][0]);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (p.alphaParticleQuads) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.alphaParticleQuads * 6), GL_UNSIGNED_INT, nullptr);
      ++stats->drawCalls;
    }
    if (p.additiveParticleQuads) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.additiveParticleQuads * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::size_t>(p.alphaParticleQuads) * 6 * 4));
      ++stats->drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // Everything of one camera into `fbo`.
  void DrawScene(const FramePacket& p, GLuint fbo, int w, int h, bool shadows, GLuint ownTexture,
                 bool instancesUploaded) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Color bg = p.background;
    if (p.clearToSky) bg = Color(p.skyHorizon.r, p.skyHorizon.g, p.skyHorizon.b, 1);
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    if (!instancesUploaded) UploadInstances(p);
    SetSurfaceUniforms(p, shadows);
    DrawSurfaces(p.opaque, ownTexture);
    if (p.clearToSky) {
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      DrawSky(p);
      glEnable(GL_CULL_FACE);
      glDepthMask(GL_TRUE);
      glDepthFunc(GL_LESS);
    }
    if (!p.transparent.empty()) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      SetSurfaceUniforms(p, shadows);
      DrawSurfaces(p.transparent, ownTexture);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    DrawParticles(p);
  }

  // The scene texture onto `fbo` at the window's size.
  void PostPass(GLuint fbo, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(post.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, postIn.color);
    glUniform1i(post.U("uFrame"), 0);
    glUniform2f(post.U("uTexel"), 1.0f / static_cast<float>(postIn.width), 1.0f / static_cast<float>(postIn.height));
    glUniform1i(post.U("uFxaa"), profile.fxaa ? 1 : 0);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
    glDepthMask(GL_TRUE);
  }

  // Only the atlas rows that hold glyphs go to the GPU (rounded up, with at
  // least one empty row below them for the filter): a big atlas is mostly
  // empty, and the shader scales v by atlasVScale to match.
  static int UsedAtlasRows(const UiAtlas& a) {
    const std::size_t w = static_cast<std::size_t>(a.width);
    for (int y = a.height - 1; y >= 0; --y) {
      const std::uint8_t* row = a.pixels.data() + static_cast<std::size_t>(y) * w;
      if (std::any_of(row, row + w, [](std::uint8_t v) { return v != 0; })) return y + 1;
    }
    return 0;
  }

  void UploadAtlas(const UiAtlas* atlas) {
    if (!atlasTex) {
      glGenTextures(1, &atlasTex);
      glBindTexture(GL_TEXTURE_2D, atlasTex);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool valid = atlas && atlas->width > 0 && atlas->height > 0 &&
                 atlas->pixels.size() >= static_cast<std::size_t>(atlas->width) * static_cast<std::size_t>(atlas->height);
    if (!valid) {
      if (atlasW != 1) {
        const std::uint8_t white = 255;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
        atlasW = atlasH = atlasTexH = 1;
        atlasVersion = ~0ull;
      }
      return;
    }
    if (atlas->version == atlasVersion && atlas->width == atlasW && atlas->height == atlasH) return;
    if (atlas->width != atlasW || atlas->height != atlasH) atlasTexH = 0;  // a new atlas: start again
    const int kStep = 128;
    int rows = std::min(atlas->height, (UsedAtlasRows(*atlas) + 1 + kStep - 1) / kStep * kStep);
    if (rows > atlasTexH) {
      atlasTexH = rows;
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width, atlasTexH, 0, GL_RED, GL_UNSIGNED_BYTE, atlas->pixels.data());
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas->width, atlasTexH, GL_RED, GL_UNSIGNED_BYTE, atlas->pixels.data());
    }
    atlasW = atlas->width;
    atlasH = atlas->height;
    atlasVersion = atlas->version;
  }

  float AtlasVScale() const { return atlasTexH > 0 ? static_cast<float>(atlasH) / static_cast<float>(atlasTexH) : 1.0f; }

  // Whether the target the UI is drawn into holds the scene's depth.
  bool depthForUi = true;

  // Which batches a UI pass draws: all of them, only the world-space ones (into
  // the scene before the post pass, against its depth), or only the rest.
  enum class UiPart { All, WorldSpace, ScreenSpace };

  // `w`×`h` is the target's size; the list's coordinates scale to it.
  void DrawUi(const UiDrawList& list, const UiAtlas* atlas, int w, int h, UiPart part = UiPart::All) {
    if (list.batches.empty() || list.vertices.empty() || list.indices.empty()) return;
    // A batch pointing past the lists, or an index past the vertices, is skipped
    // rather than handed to the GPU.
    const std::size_t nv = list.vertices.size();
    UploadAtlas(atlas);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nv * sizeof(UiVertex)), list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * 4), list.indices.data(),
                 GL_STREAM_DRAW);
    glUseProgram(ui.id);
    float sw = list.screenWidth > 0 ? static_cast<float>(list.screenWidth) : static_cast<float>(w);
    float shh = list.screenHeight > 0 ? static_cast<float>(list.screenHeight) : static_cast<float>(h);
    glUniform2f(ui.U("uScreen"), sw, shh);
    glUniform1i(ui.U("uTexture"), 0);
    glUniform1f(ui.U("uAtlasVScale"), AtlasVScale());
    float sx = w / sw, sy = h / shh;
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawBatch& b : list.batches) {
      if (b.indexCount == 0) continue;
      if ((part == UiPart::WorldSpace && !b.depthTest) || (part == UiPart::ScreenSpace && b.depthTest)) continue;
      std::size_t end = static_cast<std::size_t>(b.firstIndex) + b.indexCount;
      if (end > list.indices.size()) continue;
      bool bad = false;
      for (std::size_t i = b.firstIndex; i < end && !bad; ++i) bad = list.indices[i] >= nv;
      if (bad) continue;
      GLuint tex = atlasTex;
      int mode = 0;
      if (b.texture != 0) {
        tex = TextureOf(static_cast<int>(b.texture));
        if (!tex) continue;
        mode = 1;
      }
      if (b.clip) {
        if (b.clipW <= 0 || b.clipH <= 0) continue;
        glEnable(GL_SCISSOR_TEST);
        int x0 = static_cast<int>(std::floor(b.clipX * sx)), y0 = static_cast<int>(std::floor(b.clipY * sy));
        int x1 = static_cast<int>(std::ceil((b.clipX + b.clipW) * sx)), y1 = static_cast<int>(std::ceil((b.clipY + b.clipH) * sy));
        glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      // World-space canvases are hidden by the scene in front of them; the
      // rest of the UI is drawn over everything.
      if (b.depthTest && depthForUi) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUniform1f(ui.U("uDepth"), std::clamp(b.depth, -1.0f, 1.0f));
      } else {
        glDisable(GL_DEPTH_TEST);
        glUniform1f(ui.U("uDepth"), 0.0f);
      }
      glBindTexture(GL_TEXTURE_2D, tex);
      glUniform1i(ui.U("uMode"), mode);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::size_t>(b.firstIndex) * 4));
      ++stats->drawCalls;
      ++stats->uiBatches;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }
};

Renderer::Renderer(Window& window) : window_(window), impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  if (!impl_) return;
  window_.MakeCurrent();
  Impl& m = *impl_;
  for (auto& [id, g] : m.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [id, rt] : m.renderTextures) rt.target.Release();
  m.scene.Release();
  m.postIn.Release();
  m.resolve.Release();
  GLuint buffers[] = {m.instanceVbo, m.particleVbo, m.particleIbo, m.uiVbo, m.uiIbo};
  glDeleteBuffers(5, buffers);
  GLuint vaos[] = {m.emptyVao, m.particleVao, m.uiVao};
  glDeleteVertexArrays(3, vaos);
  if (m.atlasTex) glDeleteTextures(1, &m.atlasTex);
  m.ReleaseShadowMap();
  for (ProgramGl* p : {&m.surface, &m.shadow, &m.sky, &m.particle, &m.ui, &m.post})
    if (p->id) glDeleteProgram(p->id);
}

std::unique_ptr<Renderer> Renderer::Create(Window& window, const RendererOptions& options, std::string* error) {
  window.MakeCurrent();
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  bool ok = window.gles() ? major >= 3 : (major > 3 || (major == 3 && minor >= 3));
  if (!ok) {
    if (error) *error = "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is too old";
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer(window));
  Impl& m = *r->impl_;
  m.options = options;
  const GLubyte* name = glGetString(GL_RENDERER);
  std::string rendererName = name ? reinterpret_cast<const char*>(name) : "";
  m.software = rendererName.find("llvmpipe") != std::string::npos || rendererName.find("softpipe") != std::string::npos ||
               rendererName.find("SwiftShader") != std::string::npos;
  m.gles = window.gles();
  m.stats = &r->stats_;
  if (!Link(m.surface, shaders::kSurface, m.gles, error) || !Link(m.shadow, shaders::kShadow, m.gles, error) ||
      !Link(m.sky, shaders::kSky, m.gles, error) || !Link(m.particle, shaders::kParticle, m.gles, error) ||
      !Link(m.ui, shaders::kUi, m.gles, error) || !Link(m.post, shaders::kPost, m.gles, error))
    return nullptr;
  glGenBuffers(1, &m.instanceVbo);
  glGenVertexArrays(1, &m.emptyVao);

  glGenVertexArrays(1, &m.particleVao);
  glGenBuffers(1, &m.particleVbo);
  glGenBuffers(1, &m.particleIbo);
  glBindVertexArray(m.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.particleVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.particleIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex), reinterpret_cast<void*>(20));

  glGenVertexArrays(1, &m.uiVao);
  glGenBuffers(1, &m.uiVbo);
  glGenBuffers(1, &m.uiIbo);
  glBindVertexArray(m.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.uiIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(16));
  glBindVertexArray(0);
  m.profile = m.ProfileOf(RenderQuality::Medium);
  m.EnsureShadowMap();
  return r;
}

void Renderer::Render(World& world, const UiDrawList* ui, const UiAtlas* atlas) {
  window_.MakeCurrent();
  Impl& m = *impl_;
  stats_ = RenderStats{};
  m.stats = &stats_;
  int w = std::max(window_.width(), 1), h = std::max(window_.height(), 1);
  Screen::SetSize(w, h);
  RenderRegistry& reg = world.System<RenderRegistry>();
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
  const int rw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * m.profile.renderScale)));
  const int rh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * m.profile.renderScale)));
  const bool post = m.profile.fxaa || rw != w || rh != h;
  // A software rasteriser drawing without multisampling into a window draws
  // its finished frame straight into the window's back buffer: no frame-sized
  // buffers of our own (but the post pass's input) and no copy per frame.
  const bool direct = m.software && !window_.offscreen() && window_.hasDepth() && samples == 0;
  Impl::TargetKey key{w, h, rw, rh, samples, post, direct};
  if (!(key == m.targetKey)) {
    m.scene.Release();
    m.postIn.Release();
    m.resolve.Release();
    if (samples && !m.scene.Make(rw, rh, samples, true)) {
      Log::Warning("Renderer: no multisampled framebuffer; drawing without it");
      m.scene.Release();
      samples = 0;
    }
    if (post) m.postIn.Make(rw, rh, 0, samples == 0);
    // The frame holds the scene's depth whenever the scene is drawn at the
    // frame's size (blitted from the multisampled scene or the post pass's
    // input): world-space UI is tested against it.
    if (!direct) m.resolve.Make(w, h, 0, rw == w && rh == h);
    m.targetKey = key;
  }
  m.direct = direct;
  width_ = w;
  height_ = h;
  double buildSeconds = 0;

  // Cameras drawing into render textures first, so the main view and the UI can show them.
  for (Camera* cam : reg.cameras) {
    if (!cam->isActiveAndEnabled() || cam->targetTexture == 0) continue;
    int tw = 0, th = 0;
    if (!RenderTexture::Size(cam->targetTexture, tw, th)) continue;
    RenderTextureGl& rt = m.renderTextures[cam->targetTexture];
    std::uint64_t gen = RenderTexture::Generation(cam->targetTexture);
    if (rt.generation != gen || !rt.target.fbo) {
      rt.target.Make(tw, th, 0, true);
      rt.generation = gen;
    }
    auto b0 = std::chrono::steady_clock::now();
    m.builder.Build(world, *cam, tw, th, false, m.packet);
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
    m.DrawScene(m.packet, rt.target.fbo, tw, th, false, rt.target.color, false);
    rt.drawn = true;
  }
  // Textures whose ids were released.
  for (auto it = m.renderTextures.begin(); it != m.renderTextures.end();) {
    if (!RenderTexture::Exists(it->first)) {
      it->second.target.Release();
      it = m.renderTextures.erase(it);
    } else {
      ++it;
    }
  }

  Camera* main = nullptr;
  for (Camera* c : reg.cameras) {
    if (!c->isActiveAndEnabled() || !c->CompareTag("MainCamera") || c->targetTexture != 0) continue;
    if (!main || c->gameObject().instanceId() < main->gameObject().instanceId()) main = c;
  }
  if (!main)  // any screen camera will do
    for (Camera* c : reg.cameras)
      if (c->isActiveAndEnabled() && c->targetTexture == 0) {
        main = c;
        break;
      }

  const GLuint frameFbo = direct ? 0 : m.resolve.fbo;  // where the finished frame (UI included) ends up
  const GLuint afterScene = post ? m.postIn.fbo : frameFbo;  // the single-sampled scene
  GLuint sceneFbo = m.scene.fbo ? m.scene.fbo : afterScene;
  if (main) {
    auto b0 = std::chrono::steady_clock::now();
    m.builder.Build(world, *main, rw, rh, true, m.packet);
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
    if (m.packet.shadows) m.ShadowPass(m.packet);
    m.DrawScene(m.packet, sceneFbo, rw, rh, m.packet.shadows, 0, m.packet.shadows);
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
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, afterScene);
    const GLbitfield what = post ? GLbitfield(GL_COLOR_BUFFER_BIT) : GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlitFramebuffer(0, 0, rw, rh, 0, 0, rw, rh, what, GL_NEAREST);
  }
  // With a post pass the world-space UI joins the scene before it, tested
  // against the scene's own depth at the render scale (and smoothed with it);
  // the rest of the UI is drawn over the finished frame.
  const bool worldUiInScene = ui && post && m.postIn.depth != 0;
  if (worldUiInScene) {
    glBindFramebuffer(GL_FRAMEBUFFER, m.postIn.fbo);
    m.depthForUi = true;
    m.DrawUi(*ui, atlas, rw, rh, Impl::UiPart::WorldSpace);
  }
  if (post) m.PostPass(frameFbo, w, h);
  // The scene's depth under the UI. At another render scale there is none to
  // copy (depth blits cannot scale everywhere): the world-space UI is then
  // drawn over the scene.
  const bool frameHasDepth = direct ? window_.hasDepth() : m.resolve.depth != 0;
  bool uiDepth = !post && frameHasDepth;
  // (Only into our own frame buffer: a window's depth format need not match.)
  if (post && !direct && frameHasDepth && rw == w && rh == h) {
    const GLuint depthFrom = m.scene.fbo ? (m.scene.depth ? m.scene.fbo : 0) : (m.postIn.depth ? m.postIn.fbo : 0);
    if (depthFrom) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, depthFrom);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
      uiDepth = true;
    }
  }
  m.depthForUi = uiDepth;
  if (ui) {
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    m.DrawUi(*ui, atlas, w, h, worldUiInScene ? Impl::UiPart::ScreenSpace : Impl::UiPart::All);
  }
  if (!window_.offscreen() && !direct) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolve.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, window_.width(), window_.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glBindVertexArray(0);
  m.haveFrame = true;
  if (++m.frameCounter % 120 == 0) m.PurgeMeshes();
  stats_.buildMs = buildSeconds * 1000.0;
}

void Renderer::Finish() {
  window_.MakeCurrent();
  glFinish();
}

long long Renderer::shadowMapBytes() const {
  const Impl& m = *impl_;
  return static_cast<long long>(m.builder.shadowMapSize) * m.builder.shadowMapSize * m.shadowLayers * 2;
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
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.direct ? 0 : m.resolve.fbo);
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

bool Renderer::SaveScreenshot(const std::string& path) {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (!ReadPixels(px, w, h)) {
    Log::Error("Renderer: no frame to save as \"" + path + "\"");
    return false;
  }
  return WritePng(path, w, h, px.data());
}

}  // namespace sky
