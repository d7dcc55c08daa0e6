/*
 * Answers where an element is by asking the world's UiSystem for its geometry, a local rectangle
 * plus a transform to screen pixels. Screen points are taken back through the inverse transform,
 * so containment is tested in local space, where a rotated element is still a plain rectangle.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

Rect RectTransform::rect() const { return UiSystem::Of(world()).GeometryOf(gameObject()).local; }

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
  UiSystem::Geom g = UiSystem::Of(world()).GeometryOf(gameObject());
  const Rect& r = g.local;
  out[0] = g.toScreen.Apply({r.x, r.y});
  out[1] = g.toScreen.Apply({r.x, r.yMax()});
  out[2] = g.toScreen.Apply({r.xMax(), r.yMax()});
  out[3] = g.toScreen.Apply({r.xMax(), r.y});
}

Rect RectTransform::ScreenRect() const {
  Vec2 c[4];
  GetScreenCorners(c);
  // Under rotation any corner can be the extreme one, so all four take part.
  Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
  Vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  return Rect::MinMax(lo, hi);
}

bool RectTransform::onScreen() const { return UiSystem::Of(world()).GeometryOf(gameObject()).onScreen; }

bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screenPoint, Vec2& local) {
  UiSystem::Geom g = UiSystem::Of(rt.world()).GeometryOf(rt.gameObject());
  // A collapsed element, such as one scaled to zero, has no inverse. On failure `local` is left
  // untouched.
  if (!g.onScreen || std::fabs(g.toScreen.Determinant()) < 1e-12f) return false;
  local = g.toScreen.Inverse().Apply(screenPoint);
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rt, Vec2 screenPoint) {
  UiSystem::Geom g = UiSystem::Of(rt.world()).GeometryOf(rt.gameObject());
  if (!g.onScreen || std::fabs(g.toScreen.Determinant()) < 1e-12f) return false;
  Vec2 p = g.toScreen.Inverse().Apply(screenPoint);
  // Tolerance in canvas units, so that points on the edge survive rounding in the inverse.
  const float eps = 1e-3f;
  return p.x >= g.local.x - eps && p.x <= g.local.xMax() + eps && p.y >= g.local.y - eps && p.y <= g.local.yMax() + eps;
}

}  // namespace sky
