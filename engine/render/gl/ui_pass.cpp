#include "engine/render/gl/ui_pass.h"

#include <algorithm>
#include <cmath>

namespace sky::gl {
namespace {

// Only the atlas rows that hold glyphs go to the GPU (rounded up, with at
// least one empty row below them for the filter): a big atlas is mostly
// empty, and the shader scales v by the atlas's v scale to match. An atlas
// that keeps per-row versions says how far it is used; others are scanned.
bool HasRowVersions(const UiAtlas& a) { return a.rowVersions.size() == static_cast<std::size_t>(a.height); }

int UsedAtlasRows(const UiAtlas& a) {
  if (HasRowVersions(a)) return std::clamp(a.usedRows, 0, a.height);
  const std::size_t w = static_cast<std::size_t>(a.width);
  for (int y = a.height - 1; y >= 0; --y) {
    const std::uint8_t* row = a.pixels.data() + static_cast<std::size_t>(y) * w;
    if (std::any_of(row, row + w, [](std::uint8_t v) { return v != 0; })) return y + 1;
  }
  return 0;
}

}  // namespace

UiPass::UiPass(const UiProgram& program, const RenderTextureCache& renderTextures)
    : program_(program), renderTextures_(renderTextures) {
  vao_ = NewVertexArray();
  vbo_ = NewBuffer();
  ibo_ = NewBuffer();
  glBindVertexArray(vao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.get());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(16));
  glBindVertexArray(0);
}

void UiPass::UploadAtlas(const UiAtlas* atlas) {
  if (!atlasTex_) {
    atlasTex_ = NewTexture();
    glBindTexture(GL_TEXTURE_2D, atlasTex_.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, atlasTex_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  bool valid = atlas && atlas->width > 0 && atlas->height > 0 &&
               atlas->pixels.size() >= static_cast<std::size_t>(atlas->width) * static_cast<std::size_t>(atlas->height);
  if (!valid) {
    if (atlasW_ != 1) {
      const std::uint8_t white = 255;
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
      atlasW_ = atlasH_ = atlasTexH_ = 1;
      atlasVersion_ = ~0ull;
      atlasSeen_ = nullptr;
    }
    return;
  }
  const bool same = atlas == atlasSeen_ && atlas->width == atlasW_ && atlas->height == atlasH_;
  if (same && atlas->version == atlasVersion_) return;
  if (!same) atlasTexH_ = 0;  // another atlas: start again
  const int kStep = 128;
  int rows = std::min(atlas->height, (UsedAtlasRows(*atlas) + 1 + kStep - 1) / kStep * kStep);
  long long sent = 0;
  if (rows > atlasTexH_) {
    atlasTexH_ = rows;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width, atlasTexH_, 0, GL_RED, GL_UNSIGNED_BYTE, atlas->pixels.data());
    sent = static_cast<long long>(atlas->width) * atlasTexH_;
  } else {
    // The same atlas, grown no further: only the rows changed since the copy we hold.
    int first = 0, end = atlasTexH_;
    if (HasRowVersions(*atlas)) atlas->ChangedRows(atlasVersion_, first, end);
    end = std::min(end, atlasTexH_);
    if (end > first) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas->width, end - first, GL_RED, GL_UNSIGNED_BYTE,
                      atlas->pixels.data() + static_cast<std::size_t>(first) * static_cast<std::size_t>(atlas->width));
      sent = static_cast<long long>(atlas->width) * (end - first);
    }
  }
  if (stats_) stats_->atlasTexels += sent;
  atlasSeen_ = atlas;
  atlasW_ = atlas->width;
  atlasH_ = atlas->height;
  atlasVersion_ = atlas->version;
}

float UiPass::AtlasVScale() const {
  return atlasTexH_ > 0 ? static_cast<float>(atlasH_) / static_cast<float>(atlasTexH_) : 1.0f;
}

void UiPass::Draw(const UiDrawList& list, const UiAtlas* atlas, int w, int h, bool depth, Part part) {
  if (list.batches.empty() || list.vertices.empty() || list.indices.empty()) return;
  // A batch pointing past the lists, or an index past the vertices, is skipped
  // rather than handed to the GPU.
  const std::size_t nv = list.vertices.size();
  UploadAtlas(atlas);
  glBindVertexArray(vao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nv * sizeof(UiVertex)), list.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * 4), list.indices.data(),
               GL_STREAM_DRAW);
  glUseProgram(program_.program.get());
  float sw = list.screenWidth > 0 ? static_cast<float>(list.screenWidth) : static_cast<float>(w);
  float shh = list.screenHeight > 0 ? static_cast<float>(list.screenHeight) : static_cast<float>(h);
  glUniform2f(program_.screen, sw, shh);
  glUniform1i(program_.texture, 0);
  glUniform1f(program_.atlasVScale, AtlasVScale());
  float sx = static_cast<float>(w) / sw, sy = static_cast<float>(h) / shh;
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  for (const UiDrawBatch& b : list.batches) {
    if (b.indexCount == 0) continue;
    if ((part == Part::WorldSpace && !b.depthTest) || (part == Part::ScreenSpace && b.depthTest)) continue;
    std::size_t end = static_cast<std::size_t>(b.firstIndex) + b.indexCount;
    if (end > list.indices.size()) continue;
    bool bad = false;
    for (std::size_t i = b.firstIndex; i < end && !bad; ++i) bad = list.indices[i] >= nv;
    if (bad) continue;
    GLuint tex = atlasTex_.get();
    int mode = 0;
    if (!b.texture.empty()) {
      tex = renderTextures_.TextureOf(b.texture);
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
    if (b.depthTest && depth) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glUniform1f(program_.depth, std::clamp(b.depth, -1.0f, 1.0f));
    } else {
      glDisable(GL_DEPTH_TEST);
      glUniform1f(program_.depth, 0.0f);
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1i(program_.mode, mode);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(b.firstIndex) * 4));
    ++stats_->drawCalls;
    ++stats_->uiBatches;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

}  // namespace sky::gl
