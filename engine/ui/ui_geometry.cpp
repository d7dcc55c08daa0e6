/*
 * Works out where UI rectangles land on the screen. A Geom holds a rectangle in local units around
 * its pivot and an affine map from there to pixels. RootGeom makes the first one from a canvas and
 * ChildGeom derives each child from its parent, so geometry has to be computed from the root down.
 * World canvases are reduced to a projected centre and one uniform scale, so their own rotation
 * has no effect.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui_internal.h"

namespace sky {

using ui_detail::RectOf;

// Geometry ---------------------------------------------------------------------

UiSystem::Geom UiSystem::RootGeom(const Canvas& canvas) const {
  Geom g;
  g.canvas = &canvas;
  if (canvas.renderMode == Canvas::Mode::ScreenSpace) {
    float sf = canvas.ScaleFactorFor(screen_);
    Vec2 size = screen_ / sf;
    // A 1920 by 1080 screen with a scale factor of 2 gives a 960 by 540 canvas; its x range of
    // -480 to 480 maps back to pixels 0 to 1920.
    g.toScreen = Affine2::Translate(screen_ * 0.5f) * Affine2::Scale(Vec2(sf));
    g.local = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    return g;
  }
  const Transform& t = canvas.transform();
  const RectTransform* rt = RectOf(canvas.gameObject());
  Vec2 size = rt ? rt->sizeDelta : Vec2(100);
  Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
  g.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  Vec3 p = t.position();
  Vec4 clip = viewProj_ * Vec4(p, 1);
  // At or behind the camera plane the divide by w would blow up or mirror the position, so the
  // canvas collapses to zero scale.
  if (clip.w <= 1e-5f) {
    g.onScreen = false;
    g.toScreen = Affine2::Scale(Vec2(0));
    return g;
  }
  auto project = [&](const Vec3& q) {
    Vec4 c = viewProj_ * Vec4(q, 1);
    float w = std::fabs(c.w) > 1e-6f ? c.w : 1e-6f;
    return Vec2((c.x / w + 1) * 0.5f * screen_.x, (c.y / w + 1) * 0.5f * screen_.y);
  };
  Vec2 center = project(p);
  // The camera's right axis in the world: no change in clip y or depth.
  Vec3 row1(viewProj_[0][1], viewProj_[1][1], viewProj_[2][1]);
  Vec3 row2(viewProj_[0][2], viewProj_[1][2], viewProj_[2][2]);
  // The cross product is perpendicular to both rows, so a step along it moves the point only
  // sideways on screen.
  Vec3 right = glm::cross(row1, row2);
  float len = glm::length(right);
  float ppu = 0;  // pixels per world unit at the canvas
  if (len > 1e-9f) {
    // With unit length, the two half steps below span exactly one world unit.
    right /= len;
    ppu = glm::length(project(p + right * 0.5f) - project(p - right * 0.5f));
  }
  Vec3 s = t.lossyScale();
  // At 50 pixels per world unit and 0.01 world units per canvas unit, a 200 unit wide canvas
  // covers 100 pixels.
  float scale = ppu * std::fabs(s.x) * canvas.worldUnitsPerCanvasUnit;
  if (canvas.sizeReferenceDistance > 0) {
    float lo = std::max(canvas.sizeMinDistanceScale, 1e-3f), hi = std::max(canvas.sizeMaxDistanceScale, lo);
    // Multiplying by distance cancels the perspective shrink between the limits. With a reference
    // of 10 and a maximum of 2, a w of 15 gives 1.5, while 40 is held at 2. Raising hi to at least
    // lo matters because std::clamp is undefined otherwise.
    scale *= std::clamp(clip.w / canvas.sizeReferenceDistance, lo, hi);
  }
  g.toScreen = Affine2::Translate(center) * Affine2::Scale(Vec2(scale));
  float ndcZ = clip.z / clip.w;
  g.onScreen = ndcZ >= -1.0f && ndcZ <= 1.0f;
  return g;
}

float UiSystem::CanvasDepth(const Canvas& canvas) const {
  Vec4 clip = viewProj_ * Vec4(canvas.transform().position(), 1);
  if (clip.w <= 1e-5f) return 1;
  return std::clamp(clip.z / clip.w, -1.0f, 1.0f);
}

UiSystem::Geom UiSystem::ChildGeom(const Geom& parent, const RectTransform* rt, const Transform& t) {
  Geom g = parent;
  if (!rt) return g;
  const Rect& P = parent.local;
  // Anchors are fractions of the parent's rectangle. In a parent 400 wide, anchors 0.25 and 0.75
  // give -100 and 100, and a sizeDelta of 20 makes the width 220. With equal anchors sizeDelta is
  // the whole size.
  Vec2 amin = P.min() + rt->anchorMin * P.size();
  Vec2 amax = P.min() + rt->anchorMax * P.size();
  Vec2 size = (amax - amin) + rt->sizeDelta;
  // The Transform's local position adds to the anchored position, so tweens
  // that move or shake an element's transform move it on screen.
  Vec2 pivotPos = amin + (amax - amin) * rt->pivot + rt->anchoredPosition + Vec2(t.localPosition());
  g.local = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  float rot = rt->localRotationZ;
  const Quat& q = t.localRotation();
  // Keeps only the turn about z: z and w both 0.7071 give 90 degrees.
  if (q.x != 0 || q.y != 0 || q.z != 0) rot += 2 * std::atan2(q.z, q.w) * kRad2Deg;
  Vec3 s = t.localScale();
  Affine2 local = Affine2::Translate(pivotPos);
  if (rot != 0) local = local * Affine2::Rotate(rot);
  if (s.x != 1 || s.y != 1) local = local * Affine2::Scale({s.x, s.y});
  g.toScreen = parent.toScreen * local;
  return g;
}

UiSystem::Geom UiSystem::GeometryOf(const GameObject& go) const {
  thread_local std::vector<const GameObject*> chain;
  chain.clear();
  std::size_t rootIndex = std::string::npos;
  const Canvas* root = nullptr;
  // The climb goes on past the first canvas, so the outermost enabled one becomes the root.
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    const GameObject& o = t->gameObject();
    chain.push_back(&o);
    for (const auto& c : o.components())
      if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv->enabled()) {
        root = cv;
        rootIndex = chain.size() - 1;
      }
  }
  Geom g;
  std::size_t start;
  if (root) {
    g = RootGeom(*root);
    start = rootIndex;  // the canvas object itself is the root rectangle
  } else {
    g.toScreen = Affine2::Translate(screen_ * 0.5f);
    g.local = {-screen_.x * 0.5f, -screen_.y * 0.5f, screen_.x, screen_.y};
    start = chain.size();
  }
  // The chain runs from the object up to the top, so it is applied backwards. For leaf, panel,
  // canvas the root index is 2, and the panel is applied before the leaf.
  for (std::size_t i = start; i-- > 0;) g = ChildGeom(g, RectOf(*chain[i]), chain[i]->transform());
  return g;
}

}  // namespace sky
