/*
 * Issues the GL draws for one FramePacket. Shadows fills the cascade depth layers, Scene draws
 * opaque surfaces, sky, transparent surfaces and particles in that order, and Post copies a
 * finished scene onto another framebuffer. Shadows and Scene read the same instance buffer, so a
 * Scene that follows Shadows for the same packet can skip the upload. Each pass sets the depth,
 * cull and blend state it depends on and turns depth writes back on at its end, because a later
 * depth clear obeys that mask. In quick mode Scene draws just the opaque batches, with the quick
 * program.
 */
#include "engine/render/gl/scene_pass.h"

#include <algorithm>

namespace sky::gl {
namespace {

// The shaders light in linear space with gamma 2 (see shaders.cpp).
Vec3 ToLinear(const Color& c) { return {c.r * c.r, c.g * c.g, c.b * c.b}; }
// Channels as they are, for the sky uniforms: 0.5 stays 0.5 here, where ToLinear gives 0.25.
Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

ScenePass::ScenePass(Programs& programs, bool gles, MeshCache& meshes, RenderTextureCache& renderTextures,
                     ShadowMap& shadowMap)
    : programs_(programs),
      gles_(gles), meshes_(meshes), renderTextures_(renderTextures), shadowMap_(shadowMap) {
  particleVao_ = NewVertexArray();
  particleVbo_ = NewBuffer();
  particleIbo_ = NewBuffer();
  // The vertex array records the element buffer and the attribute layout set while it is bound, so
  // DrawParticles has only to bind it again. The colour is four bytes read as 0…1, at byte 20
  // after a 12-byte position and an 8-byte uv.
  glBindVertexArray(particleVao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_.get());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_.get());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex), reinterpret_cast<void*>(20));
  glBindVertexArray(0);
}

Color ScenePass::ClearColor(const FramePacket& p) {
  return p.clearToSky ? Color(p.skyHorizon.r, p.skyHorizon.g, p.skyHorizon.b, 1) : p.background;
}

// Draws from the start of the index buffer of the bound vertex array, at least one instance.
// `stats_` must be set before any pass runs. Shadow draws count here and in their own counter.
void ScenePass::Draw(GLsizei count, GLsizei instances) {
  glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, std::max<GLsizei>(instances, 1));
  ++stats_->drawCalls;
}

void ScenePass::Shadows(const FramePacket& p) {
  instances_.Upload(p);
  const ShadowProgram& shadow = programs_.shadow;
  int size = shadowMap_.size;
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Culling is off so that both sides of a caster write depth, and the polygon offset pushes that
  // depth away from the light against self-shadowing.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shadow.program.get());
  // A packet may ask for more cascades than the map has layers: 3 asked with 1 layer draws 1.
  const int cascades = std::min(p.shadowCascades, shadowMap_.layerCount);
  for (int c = 0; c < cascades; ++c) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.layers[c].get());
    glClear(GL_DEPTH_BUFFER_BIT);
    glUniformMatrix4fv(shadow.lightViewProj, 1, GL_FALSE, &p.cascadeViewProjection[c][0][0]);
    for (const DrawBatch& b : p.cascadeCasters[c]) {
      GpuMesh* g = meshes_.Upload(b.mesh);
      if (!g) continue;
      glBindVertexArray(g->vao.get());
      instances_.Bind(b.firstInstance);
      Draw(g->indexCount, static_cast<GLsizei>(b.instanceCount));
      ++stats_->shadowDrawCalls;
    }
  }
  stats_->shadowCascades = cascades;
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Sets what is the same for a whole pass; mode and texture are left to each batch. Leaves the
// program in use and texture unit 0 active.
void ScenePass::SetSurfaceUniforms(const SurfaceProgram& s, const FramePacket& p, bool shadows) {
  glUseProgram(s.program.get());
  glUniformMatrix4fv(s.viewProj, 1, GL_FALSE, &p.viewProjection[0][0]);
  // The matrices lie one after another in the packet, so one call sends all of them, including
  // those of cascades not in use.
  glUniformMatrix4fv(s.lightViewProj, FramePacket::kMaxCascades, GL_FALSE, &p.cascadeViewProjection[0][0][0]);
  // Bias per cascade, in its own texels: the sample point moves a texel out
  // along the normal (no acne on walls facing away from the sun) and the
  // depth reference sits half a texel's slope plus two depth steps nearer
  // the light, so the character's feet still meet their shadow.
  Vec3 normalOffset(0), depthBias(0);
  for (int c = 0; c < FramePacket::kMaxCascades; ++c) {
    normalOffset[c] = p.cascadeTexelWorld[c] * 1.0f;
    // A texel of 0.05 m over a depth range of 100 m gives 0.00025 + 0.00003 = 0.00028. Ranges
    // under 1 m count as 1 m, which also rules out a division by zero.
    depthBias[c] = 0.5f * p.cascadeTexelWorld[c] / std::max(p.cascadeDepthRange[c], 1.0f) + 2.0f / 65535.0f;
  }
  glUniform3fv(s.shadowNormalOffset, 1, &normalOffset[0]);
  glUniform3fv(s.shadowDepthBias, 1, &depthBias[0]);
  // Stays within the layers the map has, while a map without layers counts as one.
  glUniform1i(s.cascades, std::min(p.shadowCascades, std::max(shadowMap_.layerCount, 1)));
  Vec3 sunColor = p.hasSun ? ToLinear(p.sunColor) * (p.sunIntensity * 0.9f) : Vec3(0);
  glUniform3fv(s.sunDir, 1, &p.sunDirection[0]);
  glUniform3fv(s.sunColor, 1, &sunColor[0]);
  Vec3 as = ToLinear(p.ambientSky) * 0.55f, ag = ToLinear(p.ambientGround) * 0.55f;
  glUniform3fv(s.ambientSky, 1, &as[0]);
  glUniform3fv(s.ambientGround, 1, &ag[0]);
  glUniform3fv(s.cameraPos, 1, &p.cameraPosition[0]);
  Vec3 fog = ToLinear(p.fogColor);
  glUniform3fv(s.fogColor, 1, &fog[0]);
  // Fog that is off is sent as zero density; there is no separate switch.
  glUniform1f(s.fogDensity, p.fog ? p.fogDensity : 0.0f);
  Vec3 horizon = ToLinear(p.skyHorizon * std::min(p.skyExposure, 1.5f));
  glUniform3fv(s.skyHorizon, 1, &horizon[0]);
  glUniform1i(s.shadows, shadows ? 1 : 0);
  glUniform1f(s.shadowStrength, p.shadowStrength);
  glUniform1f(s.shadowTexel, 1.0f / static_cast<float>(shadowMap_.size));
  glUniform1i(s.shadowMap, 1);
  glUniform1i(s.mainTex, 0);
  // The shadow array stays on unit 1 for the pass. Unit 0 must be active again afterwards, because
  // DrawSurfaces binds each batch's texture without choosing a unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, shadowMap_.texture.get());
  glActiveTexture(GL_TEXTURE0);
}

// Keeps the order of `batches`, which back-to-front blending relies on, and changes program only
// when the next batch needs another one.
void ScenePass::DrawSurfaces(const FramePacket& p, const std::vector<DrawBatch>& batches, bool shadows,
                             GLuint ownTexture) {
  const SurfaceProgram* current = nullptr;
  const SurfaceProgram* ready[8] = {};  // programs whose frame uniforms this pass has set
  int readyCount = 0;
  for (const DrawBatch& b : batches) {
    GpuMesh* g = meshes_.Upload(b.mesh);
    if (!g) continue;
    const SurfaceProgram* s = quick_ ? &programs_.quick : &programs_.surface;
    // Only lit batches use their variant; if its program could not be made, the plain surface
    // program chosen above stays.
    if (!quick_ && b.variant && b.kind == ShaderKind::Lit)
      if (const SurfaceProgram* v = programs_.variants.Get(b.variant, gles_)) s = v;
    if (s != current) {
      current = s;
      bool set = std::find(ready, ready + readyCount, s) != ready + readyCount;
      if (!set) {
        SetSurfaceUniforms(*s, p, shadows);
        // A ninth program in one pass is not remembered. It still draws correctly, but its
        // uniforms are sent again each time the pass switches back to it.
        if (readyCount < 8) ready[readyCount++] = s;
      } else {
        glUseProgram(s->program.get());
      }
    }
    int mode = 0;
    switch (b.kind) {
      case ShaderKind::Unlit: mode = 1; break;
      case ShaderKind::Transparent: mode = 3; break;
      default: mode = 0; break;
    }
    glUniform1i(s->mode, mode);
    // A render texture that has not been drawn yet gives 0, and the batch is then drawn
    // untextured.
    GLuint tex = b.texture ? renderTextures_.TextureOf(b.texture) : 0;
    if (tex == ownTexture) tex = 0;  // a camera never samples what it is drawing into
    glUniform1i(s->hasTexture, tex ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(g->vao.get());
    instances_.Bind(b.firstInstance);
    Draw(g->indexCount, static_cast<GLsizei>(b.instanceCount));
  }
}

void ScenePass::DrawSky(const FramePacket& p) {
  const SkyProgram& sky = programs_.sky;
  glUseProgram(sky.program.get());
  Mat4 inv = glm::inverse(p.viewProjection);
  glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, &inv[0][0]);
  Vec3 top = Rgb(p.skyTop), hor = Rgb(p.skyHorizon), bot = Rgb(p.skyBottom);
  glUniform3fv(sky.top, 1, &top[0]);
  glUniform3fv(sky.horizon, 1, &hor[0]);
  glUniform3fv(sky.bottom, 1, &bot[0]);
  glUniform1f(sky.exposure, p.skyExposure);
  glUniform3fv(sky.sunDir, 1, &p.sunDirection[0]);
  Vec3 sc = Rgb(p.sunColor) * p.sunIntensity;
  glUniform3fv(sky.sunColor, 1, &sc[0]);
  glUniform1i(sky.hasSun, p.hasSun ? 1 : 0);
  // Three vertices are drawn without any attributes, but a core profile still needs a vertex array
  // bound.
  glBindVertexArray(emptyVao_.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_->drawCalls;
}

void ScenePass::DrawParticles(const FramePacket& p) {
  std::size_t quads = p.particleVertices.size() / 4;
  // The count is tested first, so the particle program is not linked until a frame has particles.
  if (!quads || !programs_.EnsureParticle(gles_)) return;
  glBindVertexArray(particleVao_.get());
  // The indices depend only on the number of quads, so the buffer is rebuilt only when that grows,
  // with room for at least 1024 quads. Quad 2 becomes 8, 9, 10 and 8, 10, 11.
  if (quads > particleIndexQuads_) {
    std::vector<std::uint32_t> idx;
    std::size_t n = std::max<std::size_t>(quads, 1024);
    idx.reserve(n * 6);
    for (std::uint32_t q = 0; q < n; ++q) {
      std::uint32_t b = q * 4;
      idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    particleIndexQuads_ = n;
  }
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.particleVertices.size() * sizeof(ParticleVertex)),
               p.particleVertices.data(), GL_STREAM_DRAW);
  glUseProgram(programs_.particle.program.get());
  glUniformMatrix4fv(programs_.particle.viewProj, 1, GL_FALSE, &p.viewProjection[0][0]);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // Particles are still tested against the scene's depth but write none, so they do not hide one
  // another.
  glDepthMask(GL_FALSE);
  if (p.alphaParticleQuads) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.alphaParticleQuads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_->drawCalls;
  }
  // The additive quads follow the alpha ones in the same buffers, so their indices start 24 bytes
  // further per alpha quad: after 10 of them, at byte 240. The blend leaves the target's alpha
  // unchanged.
  if (p.additiveParticleQuads) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.additiveParticleQuads * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(p.alphaParticleQuads) * 6 * 4));
    ++stats_->drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// With `area` the viewport and the clip rectangle come from it, `w` and `h` are not used, and
// nothing is cleared, so the target keeps its contents outside the clip and its depth inside. Pass
// `instancesUploaded` only when the buffer already holds this packet's instances.
void ScenePass::Scene(const FramePacket& p, GLuint fbo, int w, int h, bool shadows, GLuint ownTexture,
                      bool instancesUploaded, const DrawArea* area) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (area) {
    glViewport(area->x, area->y, area->w, area->h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area->clipX, area->clipY, area->clipW, area->clipH);
  } else {
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
  }
  // Clears obey the write masks, so these have to be on before the clear below.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (!area) {
    const Color bg = ClearColor(p);
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  if (!instancesUploaded) instances_.Upload(p);
  DrawSurfaces(p, p.opaque, shadows, ownTexture);
  if (p.clearToSky && !quick_) {
    // Coming after the opaque surfaces, the sky is rejected where they are nearer. LEQUAL lets a
    // fragment at depth 1.0 pass against the cleared 1.0, which LESS would refuse.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    DrawSky(p);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }
  if (!p.transparent.empty() && !quick_) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are hidden by opaque ones but write no depth, so one cannot cut away
    // another drawn after it.
    glDepthMask(GL_FALSE);
    DrawSurfaces(p, p.transparent, shadows, ownTexture);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  if (!quick_) DrawParticles(p);
  if (area) glDisable(GL_SCISSOR_TEST);
}

// Draws one triangle that samples `source`, which must not be attached to `fbo`, since a target
// cannot be read while it is written.
void ScenePass::Post(const RenderTarget& source, GLuint fbo, int w, int h, bool fxaa) {
  const PostProgram& post = programs_.post;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(post.program.get());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.color());
  glUniform1i(post.frame, 0);
  // One texel of the source, not of the target, as their sizes may differ: a source 1280 wide
  // gives 1/1280 whatever `w` is.
  glUniform2f(post.texel, 1.0f / static_cast<float>(source.width), 1.0f / static_cast<float>(source.height));
  glUniform1i(post.fxaa, fxaa ? 1 : 0);
  glBindVertexArray(emptyVao_.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_->drawCalls;
  glDepthMask(GL_TRUE);
}

}  // namespace sky::gl
