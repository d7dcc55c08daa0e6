/*
 * Draws a UI draw list over the frame: indexed triangles textured from a glyph atlas or from a
 * render texture. Draw uploads the atlas and the list's geometry, Begin sets the shared state, and
 * the batches follow in list order, since blending depends on it. A batch with a render texture
 * samples it or, when the picture callback is set, goes to DrawPicture, which has the picture
 * drawn straight into place. The atlas texture is kept between calls and updated by version.
 * UploadAtlas has to run before Begin, whose v scale comes from the height of that texture.
 */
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
  // The atlas's own count is clamped, so it can't lead to rows beyond the pixels.
  if (HasRowVersions(a)) return std::clamp(a.usedRows, 0, a.height);
  const std::size_t w = static_cast<std::size_t>(a.width);
  // Scans from the last row up and stops at the first one with a non-zero texel; if row 40 is the
  // last such row, the result is 41. An empty atlas is scanned in full and gives 0.
  for (int y = a.height - 1; y >= 0; --y) {
    const std::uint8_t* row = a.pixels.data() + static_cast<std::size_t>(y) * w;
    if (std::any_of(row, row + w, [](std::uint8_t v) { return v != 0; })) return y + 1;
  }
  return 0;
}

// Where a render texture's whole picture lands when `b` draws it as one
// upright rectangle, untinted and opaque (framebuffer pixels; `sx`, `sy`
// scale the list's coordinates to them); false for any other batch.
bool PictureArea(const UiDrawList& list, const UiDrawBatch& b, float sx, float sy, DrawArea& out) {
  // Collects the distinct vertices of the batch: two triangles sharing a diagonal have six indices
  // but four corners. A fifth vertex, or fewer than four, means it is no single rectangle. The
  // indices are read unchecked here, so Draw must have validated the batch first.
  std::uint32_t corners[4];
  int n = 0;
  for (std::size_t i = b.firstIndex; i < static_cast<std::size_t>(b.firstIndex) + b.indexCount; ++i) {
    const std::uint32_t v = list.indices[i];
    if (std::find(corners, corners + n, v) != corners + n) continue;
    if (n == 4) return false;
    corners[n++] = v;
  }
  if (n != 4) return false;
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (std::uint32_t c : corners) {
    const UiVertex& v = list.vertices[c];
    for (int k = 0; k < 4; ++k)
      if (((v.rgba >> (8 * k)) & 0xFFu) < 250) return false;  // tinted or see-through
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  }
  if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) return false;
  // Texture coordinates at the rectangle's sides (t = 1 - v: rows bottom up).
  float u0 = 0, u1 = 0, t0 = 0, t1 = 0;
  // Tolerance in list units for a corner to count as lying on a side.
  const float eps = 0.01f;
  for (std::uint32_t c : corners) {
    const UiVertex& v = list.vertices[c];
    const bool left = std::fabs(v.x - x0) < eps, right = std::fabs(v.x - x1) < eps;
    const bool bottom = std::fabs(v.y - y0) < eps, top = std::fabs(v.y - y1) < eps;
    if (!(left || right) || !(bottom || top)) return false;  // not an upright rectangle
    (left ? u0 : u1) = v.u;
    (bottom ? t0 : t1) = 1.0f - v.v;
  }
  if (u1 - u0 < 1e-4f || t1 - t0 < 1e-4f) return false;  // mirrored or degenerate
  // List units per whole picture, which extends the rectangle to where the full picture would lie.
  // A rectangle from x 100 to 200 showing u 0.25 to 0.75 gives kx = 200, so at sx = 1 the view
  // runs from 50 to 250 and the clip below keeps 100 to 200.
  const float kx = (x1 - x0) / (u1 - u0), ky = (y1 - y0) / (t1 - t0);
  const float vx0 = (x0 - u0 * kx) * sx, vx1 = (x0 + (1 - u0) * kx) * sx;
  const float vy0 = (y0 - t0 * ky) * sy, vy1 = (y0 + (1 - t0) * ky) * sy;
  out.x = static_cast<int>(std::lround(vx0));
  out.y = static_cast<int>(std::lround(vy0));
  // The size is the difference of the rounded edges, not a rounded width, so the far edge lands on
  // its own nearest pixel. At least 1, so the viewport is never empty.
  out.w = std::max(1, static_cast<int>(std::lround(vx1)) - out.x);
  out.h = std::max(1, static_cast<int>(std::lround(vy1)) - out.y);
  float cx0 = x0 * sx, cy0 = y0 * sy, cx1 = x1 * sx, cy1 = y1 * sy;
  // The batch's clip can only shrink the rectangle. If nothing is left the size comes out zero or
  // negative, and the function returns false.
  if (b.clip) {
    cx0 = std::max(cx0, b.clipX * sx), cy0 = std::max(cy0, b.clipY * sy);
    cx1 = std::min(cx1, (b.clipX + b.clipW) * sx), cy1 = std::min(cy1, (b.clipY + b.clipH) * sy);
  }
  out.clipX = static_cast<int>(std::lround(cx0));
  out.clipY = static_cast<int>(std::lround(cy0));
  out.clipW = static_cast<int>(std::lround(cx1)) - out.clipX;
  out.clipH = static_cast<int>(std::lround(cy1)) - out.clipY;
  return out.clipW > 0 && out.clipH > 0;
}

// The UI vertex's position, texture coordinate and colour, for the bound
// vertex array and buffer.
void UiVertexLayout() {
  // Offsets 0, 8 and 16 follow two floats of position, two of texture coordinate and four colour
  // bytes, which are normalised so that 255 reads as 1.0. A change to UiVertex has to be matched
  // here.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(16));
}

}  // namespace

UiPass::UiPass(const UiProgram& program, const RenderTextureCache& renderTextures)
    : program_(program), renderTextures_(renderTextures) {
  vao_ = NewVertexArray();
  vbo_ = NewBuffer();
  ibo_ = NewBuffer();
  glBindVertexArray(vao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
  // The vertex array remembers its index buffer, so this has to be bound while vao_ is. Draw later
  // refills both buffers under the same names, which keeps this layout valid.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.get());
  UiVertexLayout();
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
  // Rows are tightly packed single bytes; with GL's default alignment of 4, a width that isn't a
  // multiple of 4 would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  bool valid = atlas && atlas->width > 0 && atlas->height > 0 &&
               atlas->pixels.size() >= static_cast<std::size_t>(atlas->width) * static_cast<std::size_t>(atlas->height);
  // Without a usable atlas a single white texel takes its place. The version and pointer are reset
  // so that the next real atlas is uploaded in full.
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
  // Pointer and size identify the atlas and the version its content; when all match, the texture
  // is current and nothing is sent.
  const bool same = atlas == atlasSeen_ && atlas->width == atlasW_ && atlas->height == atlasH_;
  if (same && atlas->version == atlasVersion_) return;
  if (!same) atlasTexH_ = 0;  // another atlas: start again
  const int rows = TextureRows(*atlas);
  long long sent = 0;
  // Growth reallocates the texture and sends all its rows. With another atlas the held height was
  // just set to 0, so this branch is taken, as TextureRows gives at least 1 for a valid atlas.
  if (rows > atlasTexH_) {
    atlasTexH_ = rows;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width, atlasTexH_, 0, GL_RED, GL_UNSIGNED_BYTE, atlas->pixels.data());
    sent = static_cast<long long>(atlas->width) * atlasTexH_;
  } else {
    // The same atlas, grown no further: only the rows changed since the copy we hold.
    int first = 0, end = atlasTexH_;
    // ChangedRows narrows the range; an atlas without row versions keeps the full one and resends
    // every row held. The end is then cut to the texture's height, as glTexSubImage2D can't write
    // beyond it.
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

// Rounds the used rows plus one spare up to a multiple of 128, capped at the atlas's height, so
// that a few new glyph rows seldom force a reallocation. 127 used rows give 128, while 128 give
// 256.
int UiPass::TextureRows(const UiAtlas& atlas) {
  const int kStep = 128;
  return std::min(atlas.height, (UsedAtlasRows(atlas) + 1 + kStep - 1) / kStep * kStep);
}

// Converts v over the whole atlas to v over the shorter texture. With 256 rows held of 1024 the
// scale is 4: row 128 has v = 0.125, which becomes 0.5, row 128 of 256.
float UiPass::AtlasVScale() const {
  return atlasTexH_ > 0 ? static_cast<float>(atlasH_) / static_cast<float>(atlasTexH_) : 1.0f;
}

// Sets the program, vertex array, viewport and blending the batches rely on. Draw calls it again
// after each picture, so state that holds for all batches belongs here; scissor, texture, mode and
// depth are set per batch.
void UiPass::Begin(float screenW, float screenH, int w, int h) {
  glBindVertexArray(vao_.get());
  glUseProgram(program_.program.get());
  glUniform2f(program_.screen, screenW, screenH);
  glUniform1i(program_.texture, 0);
  glUniform1f(program_.atlasVScale, AtlasVScale());
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour is blended by source alpha, but alpha itself accumulates with a factor of one: 0.5 over
  // an opaque 1.0 stays 1.0 instead of dropping to 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
}

// Finds a texel whose eight neighbours are also 255, so linear filtering at its centre can't mix
// in anything less. The search is limited to rows the texture holds.
bool UiPass::SolidTexel(const UiAtlas& a, int& x, int& y) {
  const int rows = std::min(a.height, atlasTexH_);
  auto solid = [&](int cx, int cy) {
    if (cx < 1 || cy < 1 || cx + 1 >= a.width || cy + 1 >= rows) return false;
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        if (a.pixels[static_cast<std::size_t>(cy + j) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(cx + i)] != 255)
          return false;
    return true;
  };
  // The last hit is tried first but tested against the pixels again, as the atlas may have changed
  // since; this usually avoids the full scan.
  if (solid(solidX_, solidY_)) {
    x = solidX_, y = solidY_;
    return true;
  }
  for (int cy = 1; cy + 1 < rows; ++cy)
    for (int cx = 1; cx + 1 < a.width; ++cx)
      if (solid(cx, cy)) {
        x = solidX_ = cx, y = solidY_ = cy;
        return true;
      }
  return false;
}

// Fills the visible rectangle with the picture's background, clears depth and lets the callback
// draw on top. Expects the UI program bound by Begin, and returns without drawing when the batch
// is no plain rectangle or there is no background for it.
void UiPass::DrawPicture(const UiDrawList& list, const UiDrawBatch& b, const UiAtlas* atlas, float sx, float sy) {
  DrawArea area;
  Color background;
  if (!PictureArea(list, b, sx, sy, area) || !drawPicture_.background || !drawPicture_.background(b.texture, background))
    return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(area.clipX, area.clipY, area.clipW, area.clipH);
  int tx = 0, ty = 0;
  // A matching atlasSeen_ means UploadAtlas has accepted this atlas, so the texel found in its
  // pixels is also in the texture.
  const bool valid = atlas && atlas->width > 0 && atlas->height > 0 && atlasSeen_ == atlas;
  if (valid && SolidTexel(*atlas, tx, ty)) {
    // The picture's own rectangle, in the atlas's solid colour times the background.
    if (!fillVao_) {
      fillVao_ = NewVertexArray();
      fillVbo_ = NewBuffer();
      fillIbo_ = NewBuffer();
      glBindVertexArray(fillVao_.get());
      glBindBuffer(GL_ARRAY_BUFFER, fillVbo_.get());
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fillIbo_.get());
      const std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
      UiVertexLayout();
    }
    // The texel's centre, as a fraction of the full atlas height and not the texture's: the shader
    // applies the v scale to it as to any glyph.
    const float u = (static_cast<float>(tx) + 0.5f) / static_cast<float>(atlas->width);
    const float v = (static_cast<float>(ty) + 0.5f) / static_cast<float>(atlas->height);
    const std::uint32_t rgba = background.PackedRGBA();
    // Back from framebuffer pixels to list units, which the shader expects, so the quad covers the
    // rounded clip rectangle.
    const float x0 = static_cast<float>(area.clipX) / sx, y0 = static_cast<float>(area.clipY) / sy;
    const float x1 = static_cast<float>(area.clipX + area.clipW) / sx, y1 = static_cast<float>(area.clipY + area.clipH) / sy;
    const UiVertex quad[4] = {{x0, y0, u, v, rgba}, {x0, y1, u, v, rgba}, {x1, y1, u, v, rgba}, {x1, y0, u, v, rgba}};
    glBindVertexArray(fillVao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, fillVbo_.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, atlasTex_.get());
    glUniform1i(program_.mode, 0);
    glUniform1f(program_.depth, 0.0f);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++stats_->drawCalls;
  } else {
    // No solid texel to fill with: a clip-limited clear (one more pipeline on a software rasteriser).
    glClearColor(background.r, background.g, background.b, background.a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The whole depth buffer: a quick frame draws nothing after its UI that
  // reads the scene's depth, and a full clear needs no pipeline.
  glDisable(GL_SCISSOR_TEST);
  // glClear obeys the depth mask, and an earlier world-space batch may have left it off.
  glDepthMask(GL_TRUE);
  glClearDepthf(1.0f);
  glClear(GL_DEPTH_BUFFER_BIT);
  drawPicture_.draw(b.texture, area);
  glDisable(GL_SCISSOR_TEST);
}

void UiPass::Draw(const UiDrawList& list, const UiAtlas* atlas, int w, int h, bool depth, Part part) {
  if (list.batches.empty() || list.vertices.empty() || list.indices.empty()) return;
  // A batch pointing past the lists, or an index past the vertices, is skipped
  // rather than handed to the GPU.
  const std::size_t nv = list.vertices.size();
  // Has to come before Begin, which reads the v scale from the texture height set here.
  UploadAtlas(atlas);
  glBindVertexArray(vao_.get());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nv * sizeof(UiVertex)), list.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * 4), list.indices.data(),
               GL_STREAM_DRAW);
  // A list without a screen size is taken to be in framebuffer pixels, giving a scale of 1; an 800
  // wide list on a 1600 wide framebuffer gives sx = 2.
  float sw = list.screenWidth > 0 ? static_cast<float>(list.screenWidth) : static_cast<float>(w);
  float shh = list.screenHeight > 0 ? static_cast<float>(list.screenHeight) : static_cast<float>(h);
  float sx = static_cast<float>(w) / sw, sy = static_cast<float>(h) / shh;
  Begin(sw, shh, w, h);
  for (const UiDrawBatch& b : list.batches) {
    if (b.indexCount == 0) continue;
    // Each named part keeps only its own kind of batch; another value of part lets both through.
    if ((part == Part::WorldSpace && !b.depthTest) || (part == Part::ScreenSpace && b.depthTest)) continue;
    std::size_t end = static_cast<std::size_t>(b.firstIndex) + b.indexCount;
    if (end > list.indices.size()) continue;
    bool bad = false;
    // Stops at the first index out of range. DrawPicture relies on this check too, as PictureArea
    // looks up vertices by these indices.
    for (std::size_t i = b.firstIndex; i < end && !bad; ++i) bad = list.indices[i] >= nv;
    if (bad) continue;
    if (!b.texture.empty() && drawPicture_.draw) {
      DrawPicture(list, b, atlas, sx, sy);
      // The fill and the callback change the vertex array and other state, so the UI's own is set
      // again before the next batch.
      Begin(sw, shh, w, h);
      continue;
    }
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
      // Rounded outward, so pixels the clip only partly covers are kept: clipX 10.3 and clipW 5 at
      // scale 1 give 10 to 16, a width of 6.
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
      // Tested but not written, so overlapping world-space batches don't hide one another and list
      // order decides.
      glDepthMask(GL_FALSE);
      glUniform1f(program_.depth, std::clamp(b.depth, -1.0f, 1.0f));
    } else {
      glDisable(GL_DEPTH_TEST);
      glUniform1f(program_.depth, 0.0f);
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1i(program_.mode, mode);
    // The offset is in bytes and the indices are 32-bit: firstIndex 6 starts at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(b.firstIndex) * 4));
    ++stats_->drawCalls;
    ++stats_->uiBatches;
  }
  // Puts these states back to GL's defaults, so that a batch's scissor or its disabled depth
  // writes don't leak into later drawing or clears.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

}  // namespace sky::gl
