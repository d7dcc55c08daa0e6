#include "engine/physics/capsule_sweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sky::detail {

namespace {

constexpr float kParallel = 1e-9f;
// Bullet's convex cast counts a move as going into a shape only above this
// speed along the normal (per unit of motion).
constexpr float kApproach = 1e-6f;

// Entry of the ray o + t d into the sphere (centre c, radius r); t may be negative
// when o is inside. False when the line misses it.
bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float& t) {
  Vec3 m = o - c;
  float b = glm::dot(m, d), cc = glm::dot(m, m) - r * r;
  float disc = b * b - cc;  // d is unit length
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return true;
}

// Entry of the ray into the capsule around the segment from a to a + axis * len
// (`axis` unit), origin outside it.
bool RayCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& axis, float len, float r, float& t) {
  Vec3 m = o - a;
  float md = glm::dot(m, axis), dd = glm::dot(d, axis);
  Vec3 mp = m - axis * md, dp = d - axis * dd;  // across the axis
  float A = glm::dot(dp, dp), B = glm::dot(mp, dp), C = glm::dot(mp, mp) - r * r;
  float along;
  if (C <= 0) {
    along = md;  // already within the infinite cylinder: only an end cap can be entered
  } else {
    if (A < kParallel) return false;
    float disc = B * B - A * C;
    if (disc < 0) return false;
    t = (-B - std::sqrt(disc)) / A;
    along = md + t * dd;
    if (along >= 0 && along <= len) return true;
  }
  return RaySphere(o, d, along < 0 ? a : a + axis * len, r, t);
}

// The box's closest point to p, the direction from it to p and the distance.
// Inside the box the direction is the face of least depth and the distance negative.
void Closest(const Vec3& p, const Vec3& e, Vec3& c, Vec3& n, float& dist) {
  c = glm::clamp(p, -e, e);
  Vec3 v = p - c;
  float l = glm::length(v);
  if (l > 1e-7f) {
    n = v / l;
    dist = l;
    return;
  }
  int axis = 0;
  float depth = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    float di = e[i] - std::fabs(p[i]);
    if (di < depth) depth = di, axis = i;
  }
  n = Vec3(0);
  n[axis] = p[axis] < 0 ? -1.0f : 1.0f;
  dist = -depth;
}

// First touch of the ray (o, unit d, up to len) with the box of half extents e
// rounded by r, the ray starting outside the rounded box. False when missed.
bool RayRoundedBox(const Vec3& o, const Vec3& d, const Vec3& e, float r, float len, float& tHit) {
  const Vec3 E = e + Vec3(r);
  float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < kParallel) {
      if (std::fabs(o[i]) > E[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float a = (-E[i] - o[i]) * inv, b = (E[i] - o[i]) * inv;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (t0 > t1 || t1 < 0 || t0 > len) return false;
  const float tIn = std::max(t0, 0.0f), tOut = std::min(t1, len);
  const Vec3 p = o + d * tIn;
  int outside = 0;
  for (int i = 0; i < 3; ++i) outside += std::fabs(p[i]) > e[i];
  if (outside <= 1 && t0 >= 0) {
    tHit = t0;  // through a face: the grown box and the rounded one share it
    return true;
  }
  // Through an edge or corner region: the rounded box there is the capsules
  // around the box's edges. Try those the ray passes near.
  const Vec3 q = o + d * tOut;
  const Vec3 lo = glm::min(p, q), hi = glm::max(p, q);
  float best = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    Vec3 dirAxis(0);
    dirAxis[axis] = 1;
    for (int su = -1; su <= 1; su += 2) {
      const float cu = static_cast<float>(su) * e[u];
      if (hi[u] < cu - r || lo[u] > cu + r) continue;
      for (int sv = -1; sv <= 1; sv += 2) {
        const float cv = static_cast<float>(sv) * e[v];
        if (hi[v] < cv - r || lo[v] > cv + r) continue;
        Vec3 a(0);
        a[axis] = -e[axis], a[u] = cu, a[v] = cv;
        float t;
        if (RayCapsule(o, d, a, dirAxis, 2 * e[axis], r, t) && t >= 0 && t < best) best = t;
      }
    }
  }
  if (best > len) return false;
  tHit = best;
  return true;
}

}  // namespace

int UprightAxis(const glm::mat3& axes) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(axes[i].y) > 1 - 1e-6f) return i;
  return -1;
}

bool SweepCapsuleBox(const Vec3& from, float halfSegment, float radius, const Vec3& dir, float length,
                     const SweepBox& box, CapsuleHit& hit) {
  const int k = box.upAxis;
  if (k < 0) return false;
  Vec3 o = from - box.center, d = dir;
  if (!box.aligned) {
    const glm::mat3 toLocal = glm::transpose(box.axes);
    o = toLocal * o;
    d = toLocal * d;
  }
  Vec3 e = box.half;
  e[k] += halfSegment;  // the box grown by the capsule's segment (along its vertical axis)

  Vec3 c, n;
  float dist;
  Closest(o, e, c, n, dist);
  float t;
  if (dist <= radius) {
    if (glm::dot(d, n) >= -kApproach) return false;  // touching, moving along or away
    t = 0;
  } else {
    if (!RayRoundedBox(o, d, e, radius, length, t)) return false;
    Closest(o + d * t, e, c, n, dist);
  }
  // The touched point on the box itself: across the vertical axis it is the
  // grown box's; along it, the middle of where the segment and the box overlap.
  const float centreK = o[k] + d[k] * t, h = box.half[k];
  const float segLo = centreK - halfSegment, segHi = centreK + halfSegment;
  const float lo = std::max(segLo, -h), hi = std::min(segHi, h);
  c[k] = lo <= hi ? (lo + hi) * 0.5f : (segLo > h ? h : -h);
  hit.distance = t;
  hit.normal = box.aligned ? n : box.axes * n;
  hit.point = box.center + (box.aligned ? c : box.axes * c);
  return true;
}

float UprightSegmentBoxDistance(const Vec3& centre, float halfSegment, const SweepBox& box) {
  const Vec3 o = box.aligned ? centre - box.center : glm::transpose(box.axes) * (centre - box.center);
  Vec3 e = box.half;
  e[box.upAxis] += halfSegment;  // the box grown by the segment, as in the sweep
  Vec3 c, n;
  float dist;
  Closest(o, e, c, n, dist);
  return dist;
}

float UprightSegmentPointDistance(const Vec3& centre, float halfSegment, const Vec3& p) {
  const float y = centre.y + std::clamp(p.y - centre.y, -halfSegment, halfSegment);
  return glm::length(p - Vec3(centre.x, y, centre.z));
}

float UprightSegmentsDistance(const Vec3& a, float halfA, const Vec3& b, float halfB) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  const float gap = std::max(0.0f, std::fabs(a.y - b.y) - halfA - halfB);
  return std::sqrt(dx * dx + dz * dz + gap * gap);
}

bool SweepCapsuleCapsule(const Vec3& from, float halfSegment, float radius, const Vec3& dir, float length,
                         const Vec3& otherCenter, float otherHalfSegment, float otherRadius, CapsuleHit& hit) {
  // The other capsule grown by this one: a vertical segment and the summed radius.
  const float hs = halfSegment + otherHalfSegment, r = radius + otherRadius;
  const Vec3 a = otherCenter - kUp * hs;
  auto closestOnAxis = [&](const Vec3& p) { return a + kUp * std::clamp(p.y - a.y, 0.0f, 2 * hs); };
  Vec3 axisPoint = closestOnAxis(from);
  Vec3 v = from - axisPoint;
  float dist = glm::length(v);
  float t;
  if (dist <= r) {
    Vec3 n = dist > 1e-7f ? v / dist : Vec3(1, 0, 0);
    if (glm::dot(dir, n) >= -kApproach) return false;
    t = 0;
  } else {
    if (!RayCapsule(from, dir, a, kUp, 2 * hs, r, t) || t < 0 || t > length) return false;
  }
  const Vec3 centre = from + dir * t;
  axisPoint = closestOnAxis(centre);
  v = centre - axisPoint;
  dist = glm::length(v);
  const Vec3 n = dist > 1e-7f ? v / dist : Vec3(1, 0, 0);
  // The touched point on the other capsule: its own segment's point nearest this
  // one's (the middle of their vertical overlap), pushed out by its radius.
  const float lo = std::max(centre.y - halfSegment, otherCenter.y - otherHalfSegment);
  const float hi = std::min(centre.y + halfSegment, otherCenter.y + otherHalfSegment);
  const float y = lo <= hi ? (lo + hi) * 0.5f
                           : (centre.y > otherCenter.y ? otherCenter.y + otherHalfSegment : otherCenter.y - otherHalfSegment);
  hit.distance = t;
  hit.normal = n;
  hit.point = Vec3(otherCenter.x, y, otherCenter.z) + n * otherRadius;
  return true;
}

}  // namespace sky::detail
