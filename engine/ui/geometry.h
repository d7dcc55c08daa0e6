/*
 * Gives layout its value types: Rect for boxes with a bottom-left origin, and Affine2 for moving
 * points between spaces. Maps are chained with operator*, applied with Apply or ApplyVector, and
 * undone with Inverse. Neither type checks its input.
 */
#pragma once
// 2D rectangles and affine maps used by UI layout.
#include <cmath>

#include "engine/core/math.h"

namespace sky {

// An axis-aligned rectangle: x, y is the bottom-left corner (y up).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  // lo must be the bottom-left corner; swapped corners give a negative size.
  static Rect MinMax(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  // Edges included.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // Strict, unlike Contains: boxes spanning 0 to 10 and 10 to 20 only touch and do not overlap.
  bool Overlaps(const Rect& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
  Rect Intersect(const Rect& o) const {
    float lx = std::max(x, o.x), ly = std::max(y, o.y);
    float hx = std::min(xMax(), o.xMax()), hy = std::min(yMax(), o.yMax());
    // Boxes that do not meet give size 0, not a negative one.
    return {lx, ly, std::max(0.0f, hx - lx), std::max(0.0f, hy - ly)};
  }
  bool operator==(const Rect&) const = default;
};

// p' = (a·x + c·y + tx, b·x + d·y + ty)
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2 Rotate(float degrees) {
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out the translation, as directions and sizes have no position.
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // The right-hand map acts first: Translate(10, 0) * Scale(2, 2) takes (1, 0) to (12, 0), the
  // other order to (22, 0).
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  float Determinant() const { return a * d - b * c; }
  Affine2 Inverse() const {
    float det = Determinant();
    // A flattened map, such as a scale of 0, has no inverse; the zero map returned instead sends
    // all points to the origin.
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // Average length of the axes: the scale a size in this space takes on screen.
  float UniformScale() const { return 0.5f * (std::hypot(a, b) + std::hypot(c, d)); }
  // A half turn or a mirroring passes, a quarter turn does not.
  bool IsAxisAligned() const { return std::fabs(b) < 1e-5f && std::fabs(c) < 1e-5f; }
};

}  // namespace sky
