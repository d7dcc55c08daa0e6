#pragma once
// Vector maths for the whole engine. The world is Y-up with +Z forward and +X
// right; Euler angles are degrees applied Z, then X, then Y (yaw last), so
// Euler(pitch, yaw, 0) turns the forward axis by yaw around Y after tilting it
// by pitch around X.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kUp{0, 1, 0};

inline Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

inline Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

// Rotation from Euler angles in degrees (Z first, then X, then Y).
inline Quat Euler(const Vec3& deg) {
  return AngleAxis(deg.y, kUp) * AngleAxis(deg.x, kRight) * AngleAxis(deg.z, kForward);
}
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

inline float Repeat360(float a) {
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

// Euler angles in degrees, each in [0, 360), such that Euler(result) == q.
inline Vec3 ToEuler(const Quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  float r12 = m[2][1];
  float x, y, z;
  if (std::fabs(r12) < 0.99999f) {
    x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = r12 < 0 ? kPi / 2 : -kPi / 2;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Repeat360(x * kRad2Deg), Repeat360(y * kRad2Deg), Repeat360(z * kRad2Deg)};
}

// Rotation whose forward axis points along `forward` with `up` as close to up as possible.
inline Quat LookRotation(const Vec3& forward, const Vec3& up = kUp) {
  Vec3 f = glm::length(forward) > 1e-7f ? glm::normalize(forward) : kForward;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // forward parallel to up: pick any perpendicular right axis
    r = glm::cross(std::fabs(f.y) < 0.99f ? kUp : kRight, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The largest absolute component: how much a scale stretches a round shape.
inline float MaxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float d = Repeat360(target - current);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

// Spherical interpolation of rotations, t clamped to [0, 1].
inline Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

// Rotate `from` towards `to` by at most maxDegrees.
inline Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float d = glm::dot(from, to);
  float angle = std::acos(std::min(std::fabs(d), 1.0f)) * 2.0f * kRad2Deg;
  if (angle <= maxDegrees || angle == 0.0f) return to;
  return glm::slerp(from, to, maxDegrees / angle);
}

inline float Angle(const Quat& a, const Quat& b) {
  float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

inline Vec3 SafeNormalize(const Vec3& v) {
  float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec3(0);
}

// Axis-aligned bounds by centre and half extents.
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool Contains(const Vec3& p) const {
    return glm::all(glm::greaterThanEqual(p, min())) && glm::all(glm::lessThanEqual(p, max()));
  }
  void Encapsulate(const Bounds& b) {
    Vec3 lo = glm::min(min(), b.min()), hi = glm::max(max(), b.max());
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
};

}  // namespace sky
