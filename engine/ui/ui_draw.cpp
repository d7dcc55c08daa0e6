// Turning canvases into the draw list: images (plain, procedural shapes,
// sliced rounded panels, fills, gradients, render textures), text with
// shadows and outlines, and the caret and selection of the focused field.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui_atlas.h"
#include "engine/ui/ui_internal.h"
#include "engine/ui/ui_system.h"

namespace sky {

using ui_detail::AtlasCache;
using ui_detail::AtlasRegion;
using ui_detail::NodeParts;

// What one pass over the canvases carries down the tree. DrawNode changes alpha and the clip for a
// subtree and puts them back afterwards. clipRect means something only while clip is set, and
// depth only while depthTest is.
struct UiSystem::DrawState {
  UiDrawList* list = nullptr;
  AtlasCache* atlas = nullptr;
  bool clip = false;
  Rect clipRect;
  float alpha = 1;
  bool full = false;  // the atlas ran out of room
  Vec2 screen{0};
  bool depthTest = false;  // the canvas being drawn is in the world
  float depth = 0;
};

namespace {
struct Uv {
  float u0, v0, u1, v1;  // v0 at the top of the cell
};

const TextureRef kAtlasTexture{};  // a batch with no texture draws from the UI atlas

// Only the last batch can be extended, because joining an earlier one would change what is drawn
// over what. Clip rectangle and depth are compared only when in use. Call it before adding
// indices, since a new batch starts at the current end of the index list. The reference is good
// until the next batch is added.
UiDrawBatch& BatchFor(UiSystem::DrawState& st, const TextureRef& texture) {
  auto& b = st.list->batches;
  if (!b.empty()) {
    UiDrawBatch& last = b.back();
    bool same = last.texture == texture && last.clip == st.clip && last.depthTest == st.depthTest &&
                (!st.depthTest || last.depth == st.depth) &&
                (!st.clip || (last.clipX == st.clipRect.x && last.clipY == st.clipRect.y &&
                              last.clipW == st.clipRect.width && last.clipH == st.clipRect.height));
    if (same) return last;
  }
  UiDrawBatch nb;
  nb.texture = texture;
  nb.firstIndex = static_cast<std::uint32_t>(st.list->indices.size());
  nb.clip = st.clip;
  nb.depthTest = st.depthTest;
  nb.depth = st.depth;
  if (st.clip) {
    nb.clipX = st.clipRect.x;
    nb.clipY = st.clipRect.y;
    nb.clipW = st.clipRect.width;
    nb.clipH = st.clipRect.height;
  }
  b.push_back(nb);
  return b.back();
}

// Tests the bounding box of the points, so a rotated shape near a corner may be kept although it
// is out of sight. Shapes that just touch the edge are kept.
bool Culled(const UiSystem::DrawState& st, const Vec2 p[], int n) {
  Vec2 lo = p[0], hi = p[0];
  for (int i = 1; i < n; ++i) {
    lo = glm::min(lo, p[i]);
    hi = glm::max(hi, p[i]);
  }
  Rect r = st.clip ? st.clipRect : Rect(0, 0, st.screen.x, st.screen.y);
  return hi.x < r.x || lo.x > r.xMax() || hi.y < r.y || lo.y > r.yMax();
}

// Corners go round in order, here bottom left, top left, top right, bottom right when they come
// from Cell; the two triangles share the diagonal from 0 to 2. Culling comes first so that an
// unseen quad does not open an empty batch.
void Quad(UiSystem::DrawState& st, const TextureRef& texture, const Vec2 p[4], const Vec2 uv[4], const std::uint32_t c[4]) {
  if (Culled(st, p, 4)) return;
  UiDrawBatch& b = BatchFor(st, texture);
  auto base = static_cast<std::uint32_t>(st.list->vertices.size());
  for (int i = 0; i < 4; ++i) st.list->vertices.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, c[i]});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) st.list->indices.push_back(base + i);
  b.indexCount += 6;
}

void Tri(UiSystem::DrawState& st, const TextureRef& texture, const Vec2 p[3], const Vec2 uv[3], std::uint32_t c) {
  if (Culled(st, p, 3)) return;
  UiDrawBatch& b = BatchFor(st, texture);
  auto base = static_cast<std::uint32_t>(st.list->vertices.size());
  for (int i = 0; i < 3; ++i) st.list->vertices.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, c});
  for (std::uint32_t i : {0u, 1u, 2u}) st.list->indices.push_back(base + i);
  b.indexCount += 3;
}

// Colour of an image at a local height (vertical gradients).
struct Shade {
  Color bottom, top;
  float y0 = 0, h = 1;
  bool gradient = false;
  std::uint32_t At(float y) const {
    if (!gradient) return bottom.PackedRGBA();
    // y0 and h span the whole image, not one cell, so neighbouring cells get the same colour where
    // they meet. A zero height gives the bottom colour.
    return LerpColor(bottom, top, h > 0 ? (y - y0) / h : 0).PackedRGBA();
  }
};

// One cell of an image: the local rectangle R with texture coordinates uv,
// cut to the local crop rectangle.
void Cell(UiSystem::DrawState& st, const Affine2& m, const TextureRef& tex, const Rect& R, const Uv& uv, const Rect& crop,
          const Shade& shade) {
  if (R.width <= 0 || R.height <= 0) return;
  Rect I = R.Intersect(crop);
  if (I.width <= 0 || I.height <= 0) return;
  // Texture coordinates follow the cut: with R 100 wide and 60 left after cropping, u stops 0.6 of
  // the way from u0 to u1. v runs the other way, as v0 belongs to the top. The size check above
  // keeps the divisions valid.
  auto u = [&](float x) { return uv.u0 + (uv.u1 - uv.u0) * (x - R.x) / R.width; };
  auto v = [&](float y) { return uv.v1 + (uv.v0 - uv.v1) * (y - R.y) / R.height; };
  Vec2 p[4] = {m.Apply({I.x, I.y}), m.Apply({I.x, I.yMax()}), m.Apply({I.xMax(), I.yMax()}), m.Apply({I.xMax(), I.y})};
  Vec2 t[4] = {{u(I.x), v(I.y)}, {u(I.x), v(I.yMax())}, {u(I.xMax()), v(I.yMax())}, {u(I.xMax()), v(I.y)}};
  std::uint32_t c[4] = {shade.At(I.y), shade.At(I.yMax()), shade.At(I.yMax()), shade.At(I.y)};
  Quad(st, tex, p, t, c);
}

Uv RegionUv(const AtlasCache& a, const AtlasRegion& r) {
  Vec2 lo = a.Uv(static_cast<float>(r.x), static_cast<float>(r.y));
  Vec2 hi = a.Uv(static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h));
  return {lo.x, lo.y, hi.x, hi.y};
}

// Draws a fan of triangles from the centre, clockwise from straight up, or the other way when
// counter is set. The fan takes one colour throughout.
void RadialFill(UiSystem::DrawState& st, const Affine2& m, const TextureRef& tex, const Rect& R, const Uv& uv, float fill,
                bool counter, std::uint32_t color) {
  Vec2 c = R.center();
  float hw = R.width * 0.5f, hh = R.height * 0.5f;
  auto pointAt = [&](float a) {  // a: radians clockwise from up
    Vec2 d{std::sin(a), std::cos(a)};
    if (counter) d.x = -d.x;
    // Follows the ray to the nearer of the side and the top or bottom edge. A component close to
    // zero never reaches its edge and is left out, which avoids dividing by it.
    float t = 1e9f;
    if (std::fabs(d.x) > 1e-6f) t = std::min(t, hw / std::fabs(d.x));
    if (std::fabs(d.y) > 1e-6f) t = std::min(t, hh / std::fabs(d.y));
    return c + d * t;
  };
  float end = fill * 2 * kPi;
  // The angle at which the ray meets the top right corner. The sweep is split at each corner it
  // passes, or a triangle would cut the corner off. For a square with fill 0.25 the angles are 0,
  // 45 and 90 degrees, giving two triangles. Start, four corners and end fill the array of six.
  float corner = std::atan2(hw, hh);
  float angles[6] = {0};
  std::size_t count = 1;
  for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
    if (a < end) angles[count++] = a;
  angles[count++] = end;
  auto uvAt = [&](Vec2 p) {
    return Vec2(uv.u0 + (uv.u1 - uv.u0) * (p.x - R.x) / R.width, uv.v1 + (uv.v0 - uv.v1) * (p.y - R.y) / R.height);
  };
  for (std::size_t i = 0; i + 1 < count; ++i) {
    Vec2 a = pointAt(angles[i]), b = pointAt(angles[i + 1]);
    Vec2 p[3] = {m.Apply(c), m.Apply(a), m.Apply(b)};
    Vec2 t[3] = {uvAt(c), uvAt(a), uvAt(b)};
    Tri(st, tex, p, t, color);
  }
}

void DrawImage(UiSystem::DrawState& st, const Image& img, const UiSystem::Geom& g) {
  Rect r = g.local;
  if (r.width <= 0 || r.height <= 0) return;
  float fill = Clamp01(img.fillAmount);
  if (fill <= 0) return;
  Color base = img.color * img.transitionTint;
  base.a *= st.alpha;
  Color top = img.gradientTop * img.transitionTint;
  top.a *= st.alpha;
  // With a gradient the top may still be visible when the bottom is fully transparent.
  if (base.a <= 0 && (!img.gradient || top.a <= 0)) return;
  const Sprite& s = img.sprite;
  const bool sliced = s.shape == Shape::RoundedRect || s.shape == Shape::RoundedRectOutline;
  // These shapes are drawn in a square cell, so the largest centred square is used: a box of 200 x
  // 100 gives 100 x 100. Sliced panels stretch by their middle instead.
  if (img.preserveAspect && !sliced && img.renderTexture.empty() && s.shape != Shape::None) {
    float side = std::min(r.width, r.height);
    r = {r.center().x - side * 0.5f, r.center().y - side * 0.5f, side, side};
  }
  Shade shade{base, top, r.y, r.height, img.gradient};
  // Big enough to cut nothing. The sliced branch below tells by its width whether a fill has
  // replaced it.
  Rect crop(-1e9f, -1e9f, 2e9f, 2e9f);
  if (fill < 1 && img.fillMethod == Image::FillMethod::Horizontal) {
    crop = r;
    crop.width = r.width * fill;
    if (img.fillFromEnd) crop.x = r.xMax() - crop.width;
  } else if (fill < 1 && img.fillMethod == Image::FillMethod::Vertical) {
    crop = r;
    crop.height = r.height * fill;
    if (img.fillFromEnd) crop.y = r.yMax() - crop.height;
  }
  const bool radial = fill < 1 && img.fillMethod == Image::FillMethod::Radial360;
  AtlasCache& atlas = *st.atlas;

  if (!img.renderTexture.empty()) {
    if (img.renderTexture.released()) return;  // nothing rather than a stale picture
    Uv uv{0, 0, 1, 1};
    if (radial) RadialFill(st, g.toScreen, img.renderTexture, r, uv, fill, img.fillFromEnd, base.PackedRGBA());
    else Cell(st, g.toScreen, img.renderTexture, r, uv, crop, shade);
    return;
  }
  float px = g.toScreen.UniformScale();
  // Nothing is visible at this scale, and the sliced branch divides by px.
  if (px <= 0) return;
  // A corner under half a pixel with no softness looks square, so the white block will do. The
  // outline shape is not included, as its middle must stay empty. All four corners sample one
  // point, the centre of the block.
  if (s.shape == Shape::None || (sliced && s.cornerRadius * px < 0.5f && s.softness <= 0 &&
                                 s.shape == Shape::RoundedRect)) {
    const AtlasRegion& w = atlas.White();
    Vec2 c = atlas.Uv(w.x + w.w * 0.5f, w.y + w.h * 0.5f);
    Uv uv{c.x, c.y, c.x, c.y};
    if (radial) RadialFill(st, g.toScreen, kAtlasTexture, r, uv, fill, img.fillFromEnd, base.PackedRGBA());
    else Cell(st, g.toScreen, kAtlasTexture, r, uv, crop, shade);
    return;
  }
  if (sliced) {
    // A radius over half the shorter side would make opposite corners overlap.
    float radius = std::clamp(s.cornerRadius, 0.0f, std::min(r.width, r.height) * 0.5f);
    float radiusPx = radius * px;
    const AtlasRegion* reg = atlas.ShapeRegion(s, 0, radiusPx, s.thickness * px, s.softness * px);
    if (!reg) {
      // The region is needed at once, so drawing stops here; DrawOnce sees the flag and
      // BuildDrawList starts again with an empty atlas.
      st.full = true;
      return;
    }
    // Must match k in ShapeRegion, or the corners come out at the wrong size. Radius 10 at px = 2
    // is 20 screen pixels: bucket 24, k = 0.83. With a hard edge the margin is 1 and the border
    // 25, so m = 0.42 and b = 10.42, which is the margin plus the radius of 10.
    float k = std::max(radiusPx, 0.5f) / reg->radius;  // screen pixels per texture pixel
    float m = reg->offX * k / px;                      // margin outside the shape, local units
    float b = reg->border * k / px;
    // Grown by the margin, so that the edge of the shape itself, not of its texture, falls on r.
    Rect o(r.x - m, r.y - m, r.width + 2 * m, r.height + 2 * m);
    // When two borders do not fit side by side, each is cut to half the size, and the texture
    // border is cut by the same share so that the picture is not squeezed.
    float bx = std::min(b, o.width * 0.5f), by = std::min(b, o.height * 0.5f);
    float tbx = reg->border * (bx / b), tby = reg->border * (by / b);
    float xs[4] = {o.x, o.x + bx, o.xMax() - bx, o.xMax()};
    float ys[4] = {o.y, o.y + by, o.yMax() - by, o.yMax()};
    float n = static_cast<float>(reg->w);
    float tx[4] = {0, tbx, n - tbx, n};
    float ty[4] = {n, n - tby, tby, 0};  // texture rows for ys (row 0 at the top)
    if (crop.width < 1e9f) {
      // Fills cut the margin too at their open end only.
      if (img.fillMethod == Image::FillMethod::Horizontal) {
        // The crop was measured on r, without the margin. At the closed end it is widened by m to
        // keep the edge's outer half; at the open end it stays, so the cut is still at the fill
        // amount. Across the fill direction it takes the full outer height or width.
        if (img.fillFromEnd) crop.width += m;
        else crop.x -= m, crop.width += m;
        crop.y = o.y, crop.height = o.height;
      } else {
        if (img.fillFromEnd) crop.height += m;
        else crop.y -= m, crop.height += m;
        crop.x = o.x, crop.width = o.width;
      }
    }
    shade.y0 = r.y;
    // Corners keep their size while edges and middle stretch. Cells without width or height are
    // dropped in Cell.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        Vec2 lo = atlas.Uv(reg->x + tx[i], reg->y + ty[j + 1]);
        Vec2 hi = atlas.Uv(reg->x + tx[i + 1], reg->y + ty[j]);
        Cell(st, g.toScreen, kAtlasTexture, Rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]),
             Uv{lo.x, lo.y, hi.x, hi.y}, crop, shade);
      }
    return;
  }
  // Resolution follows the larger side in screen pixels. The zeros are for values only sliced
  // shapes use; a ring's thickness is read from the sprite.
  const AtlasRegion* reg = atlas.ShapeRegion(s, std::max(r.width, r.height) * px, 0, 0, 0);
  if (!reg) {
    st.full = true;
    return;
  }
  Uv uv = RegionUv(atlas, *reg);
  if (radial) RadialFill(st, g.toScreen, kAtlasTexture, r, uv, fill, img.fillFromEnd, base.PackedRGBA());
  else Cell(st, g.toScreen, kAtlasTexture, r, uv, crop, shade);
}

// Draws the layout once, moved by offset. An override colour replaces the glyph's own colour and
// ignores face, so callers put the face's alpha into alpha. If the atlas fills up it stops part
// way, and the pass is repeated.
void DrawGlyphs(UiSystem::DrawState& st, const TextLayout& lay, const UiSystem::Geom& g, Vec2 origin, Vec2 offset,
                const Color* override, const Color& face, float alpha) {
  AtlasCache& atlas = *st.atlas;
  float px = g.toScreen.UniformScale();
  // Whole-pixel placement makes sense only without rotation or mirroring.
  bool snap = g.toScreen.IsAxisAligned() && g.toScreen.a > 0 && g.toScreen.d > 0;
  Shade shade;
  for (const PlacedGlyph& gl : lay.glyphs) {
    if (gl.cp == ' ' || gl.cp == 0xA0) continue;
    float pixel = gl.size * px;
    int q = AtlasCache::QuantizeGlyphSize(pixel);
    if (q == 0) continue;
    const AtlasRegion* reg = atlas.Glyph(gl.face, gl.cp, q);
    if (!reg) {
      st.full = true;
      return;
    }
    if (!reg->valid) continue;
    Color c = override ? *override : gl.color * face;
    c.a *= alpha;
    if (c.a <= 0) continue;
    shade.bottom = c;
    Uv uv = RegionUv(atlas, *reg);
    float f = gl.size / static_cast<float>(q);  // local units per glyph texture pixel
    Vec2 pen = origin + Vec2(gl.x, gl.y) + offset;
    if (snap) {
      // Axis-aligned: put the bitmap on whole pixels at the size it was drawn.
      Vec2 sp = g.toScreen.Apply(pen);
      // Near 1 for most sizes: 45.3 pixels use the 46 bitmap at 0.985. Above 256 it grows, so 300
      // pixels give 1.17.
      float sc = pixel / static_cast<float>(q);
      float x0 = std::round(sp.x + reg->offX * sc);
      // offY counts downwards from the baseline and the screen has y up, so subtracting it gives
      // the top edge. The corner is already in screen space, hence the identity transform below.
      float y1 = std::round(sp.y - reg->offY * sc);
      float w = reg->w * sc, h = reg->h * sc;
      Cell(st, Affine2{}, kAtlasTexture, Rect(x0, y1 - h, w, h), uv, Rect(-1e9f, -1e9f, 2e9f, 2e9f), shade);
    } else {
      float x0 = pen.x + reg->offX * f;
      float yTop = pen.y - reg->offY * f;
      float w = reg->w * f, h = reg->h * f;
      Cell(st, g.toScreen, kAtlasTexture, Rect(x0, yTop - h, w, h), uv, Rect(-1e9f, -1e9f, 2e9f, 2e9f), shade);
    }
  }
}

void SolidRect(UiSystem::DrawState& st, const Affine2& m, const Rect& r, const Color& c) {
  const AtlasRegion& w = st.atlas->White();
  Vec2 uvc = st.atlas->Uv(w.x + w.w * 0.5f, w.y + w.h * 0.5f);
  Shade shade{c, c};
  Cell(st, m, kAtlasTexture, r, Uv{uvc.x, uvc.y, uvc.x, uvc.y}, Rect(-1e9f, -1e9f, 2e9f, 2e9f), shade);
}

// Paints from back to front: selection, shadow, outline, text, caret. The layout measures from the
// box's top left with y up, so origin is that corner, moved left by the scroll.
void DrawLabel(UiSystem::DrawState& st, const Label& label, const UiSystem::Geom& g, const InputField* field,
               double now, float scroll) {
  const Rect& r = g.local;
  const TextLayout& lay = label.LayoutFor(r.width, r.height);
  Vec2 origin{r.x - scroll, r.yMax()};
  const FontMaterial& mat = label.material();
  float alpha = st.alpha;
  if (field && field->hasSelection()) {
    // The anchor may lie after the caret, so the two are sorted. Each line then takes its own
    // share: a selection of 3 to 7 on a line holding 0 to 5 covers 3 to 5.
    int a = std::min(field->selectionAnchor(), field->caretPosition());
    int b = std::max(field->selectionAnchor(), field->caretPosition());
    Color sc = field->selectionColor;
    sc.a *= alpha;
    for (const TextLine& line : lay.lines) {
      int la = std::max<int>(a, static_cast<int>(line.firstSource));
      int lb = std::min<int>(b, static_cast<int>(line.endSource));
      if (la >= lb) continue;
      float x0 = lay.CaretPosition(static_cast<std::uint32_t>(la)).x;
      float x1 = lay.CaretPosition(static_cast<std::uint32_t>(lb)).x;
      // The line's end index can also be the start of the next line, so the right edge comes from
      // the line's width and not from a caret position.
      if (lb == static_cast<int>(line.endSource)) x1 = line.x + line.width;
      SolidRect(st, g.toScreen,
                Rect(origin.x + x0, origin.y + line.baseline - line.descent, x1 - x0, line.ascent + line.descent), sc);
    }
  }
  if (label.shadow) {
    Color sc = label.shadowColor;
    DrawGlyphs(st, lay, g, origin, label.shadowOffset, &sc, mat.faceColor, alpha * mat.faceColor.a);
  }
  if (mat.outlineWidth > 0) {
    Color oc = mat.outlineColor;
    float w = mat.outlineWidth;
    static const Vec2 dirs[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f},
                                 {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
    // Eight copies of the text around the real one form the outline. The diagonals use 0.7071 so
    // that they too move by w.
    for (const Vec2& d : dirs) DrawGlyphs(st, lay, g, origin, d * w, &oc, mat.faceColor, alpha * mat.faceColor.a);
  }
  DrawGlyphs(st, lay, g, origin, Vec2(0), nullptr, mat.faceColor, alpha);
  if (field && field->isFocused() && !field->hasSelection()) {
    // Blinking caret.
    double t = std::fmod(now - field->caretBlinkStart(), 1.06);
    // Shown for the first half of each 1.06 second period, so a new blink start makes the caret
    // visible at once.
    if (t < 0.53) {
      float lh = 0;
      Vec2 c = lay.CaretPosition(static_cast<std::uint32_t>(field->caretPosition()), &lh);
      float px = g.toScreen.UniformScale();
      // Two screen pixels wide whatever the scale.
      float w = px > 0 ? 2.0f / px : 2.0f;
      Color cc = field->caretColor;
      cc.a *= alpha;
      SolidRect(st, g.toScreen, Rect(origin.x + c.x - w * 0.5f, origin.y + c.y, w, lh), cc);
    }
  }
}
}  // namespace

// Draws a node's image, then its label, then its children in order, so later ones cover earlier
// ones. Alpha and clip are changed only for this subtree.
void UiSystem::DrawNode(const GameObject& go, const Geom& parent, DrawState& st) {
  if (!go.activeInHierarchy()) return;
  const NodeParts p = PartsOf(go);
  float savedAlpha = st.alpha;
  bool savedClip = st.clip;
  Rect savedRect = st.clipRect;
  if (p.group) {
    // Groups multiply: 0.5 inside 0.5 gives 0.25. A group that ignores its parents starts again
    // from 1.
    st.alpha = (p.group->ignoreParentGroups ? 1.0f : st.alpha) * Clamp01(p.group->alpha);
  }
  if (st.alpha > 0.001f) {
    // The canvas's own object gets the geometry DrawOnce worked out for it; nodes below derive
    // theirs from the parent.
    Geom g = p.canvas == parent.canvas ? parent : ChildGeom(parent, p.rt, go.transform());
    if (g.onScreen) {
      bool clips = p.mask || (p.scroll && p.rt && p.scroll->viewRect() == p.rt);
      // A viewport may be a child of its scroll view, so the parent is asked whether this node is
      // the one.
      if (!clips && p.rt)
        if (Transform* pt = go.transform().parent())
          if (const ScrollRect* sr = PartsOf(pt->gameObject()).scroll; sr && sr->viewport.get() == p.rt)
            clips = true;
      if (clips) {
        // Clipping is by upright rectangles, so a rotated mask clips to the bounding box of its
        // four corners.
        Vec2 c[4] = {g.toScreen.Apply(g.local.min()), g.toScreen.Apply(g.local.max()),
                     g.toScreen.Apply({g.local.x, g.local.yMax()}), g.toScreen.Apply({g.local.xMax(), g.local.y})};
        Rect r = Rect::MinMax(glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])),
                              glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3])));
        // Whole pixels, so the scissor and the hit test agree.
        r = Rect::MinMax(glm::floor(r.min() + Vec2(0.5f)), glm::floor(r.max() + Vec2(0.5f)));
        // A nested clip can only shrink the area. If nothing is left, the whole subtree is skipped
        // below.
        st.clipRect = st.clip ? st.clipRect.Intersect(r) : r;
        st.clip = true;
      }
      if (!(st.clip && (st.clipRect.width <= 0 || st.clipRect.height <= 0))) {
        if (p.image) DrawImage(st, *p.image, g);
        if (p.label) {
          // The text of an input field: clipped to its box, scrolled to keep the caret in view.
          InputField* field = nullptr;
          if (InputField* f = focused_.get(); f && f->textComponent.get() == p.label) field = f;
          if (!field)
            if (Transform* pt = go.transform().parent())
              if (InputField* f = PartsOf(pt->gameObject()).field; f && f->textComponent.get() == p.label) field = f;
          if (field) {
            bool c = st.clip;
            Rect cr = st.clipRect;
            Vec2 a = g.toScreen.Apply(g.local.min()), b = g.toScreen.Apply(g.local.max());
            Rect own = Rect::MinMax(glm::floor(glm::min(a, b) + Vec2(0.5f)), glm::floor(glm::max(a, b) + Vec2(0.5f)));
            // This tighter clip is for the text alone and is undone before the children are drawn.
            st.clipRect = st.clip ? st.clipRect.Intersect(own) : own;
            st.clip = true;
            const TextLayout& lay = p.label->LayoutFor(g.local.width, g.local.height);
            float& scroll = field->scroll_;
            // Scrolling is only for the focused single-line field whose text is wider than its
            // box.
            if (!field->isFocused() || field->multiLine || lay.width <= g.local.width) {
              scroll = 0;
            } else {
              float caretX = lay.CaretPosition(static_cast<std::uint32_t>(field->caretPosition())).x;
              float pad = 2;
              // Scroll is kept from one draw to the next and moves only when the caret leaves the
              // box. In a box of 100, a caret at 130 gives 32, which leaves it 2 units inside the
              // right edge; going back to 20 then gives 20.
              if (caretX - scroll > g.local.width - pad) scroll = caretX - g.local.width + pad;
              if (caretX - scroll < 0) scroll = caretX;
            }
            DrawLabel(st, *p.label, g, field, world_.time().unscaledTime, scroll);
            st.clip = c;
            st.clipRect = cr;
          } else {
            DrawLabel(st, *p.label, g, nullptr, 0, 0);
          }
        }
        for (Transform* ct : go.transform().children()) DrawNode(ct->gameObject(), g, st);
      }
    }
  }
  st.alpha = savedAlpha;
  st.clip = savedClip;
  st.clipRect = savedRect;
}

// One full pass over the canvases in sorted order. It returns false as soon as the atlas is full,
// leaving the list incomplete.
bool UiSystem::DrawOnce() {
  list_.Clear();
  list_.screenWidth = static_cast<int>(screen_.x);
  list_.screenHeight = static_cast<int>(screen_.y);
  DrawState st;
  st.list = &list_;
  st.atlas = &atlasCache();
  st.screen = screen_;
  SortedCanvases(drawOrder_);
  for (Canvas* c : drawOrder_) {
    Geom root = RootGeom(*c);
    if (!root.onScreen) continue;
    st.depthTest = c->renderMode == Canvas::Mode::WorldSpace && !c->drawOverScene;
    // Depth counts only for world canvases that are not drawn over the scene. Others keep 0, so
    // they can share batches.
    st.depth = st.depthTest ? CanvasDepth(*c) : 0.0f;
    DrawNode(c->gameObject(), root, st);
    if (st.full) return false;
  }
  return true;
}

// Layout must come first, since drawing reads the resulting geometry. The returned list is reused
// and overwritten by the next call.
const UiDrawList& UiSystem::BuildDrawList() {
  UpdateLayout();
  if (!DrawOnce()) {
    // The atlas filled up: start it afresh and draw again.
    atlasCache().Clear();
    // Clearing voids the texture coordinates already written, so the list is rebuilt from the
    // start. The empty atlas now takes in only what this pass draws.
    DrawOnce();
  }
  return list_;
}

}  // namespace sky
