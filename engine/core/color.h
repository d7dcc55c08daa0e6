/*
 * Defines the float RGBA colour value, its conversions from and to bytes and vectors, and its
 * blending. Arithmetic leaves channels unclamped, so emission above 1 survives until PackedRGBA
 * cuts it to bytes.
 */
#pragma once
#include <cstdint>

#include "engine/core/math.h"

namespace sky {

// Linear RGBA in [0, 1] (values above 1 allowed for emission).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  // From 0xRRGGBB (alpha 1) or bytes.
  static constexpr Color Hex(std::uint32_t rgb, float alpha = 1) {
    // Each channel is masked to 8 bits, so bits above the lower 24 are ignored: 0xFF8000 gives r
    // 1, g 128/255 = 0.502, b 0. The bytes are only scaled, with no gamma conversion.
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
  }
  static constexpr Color Bytes(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  Vec4 vec() const { return {r, g, b, a}; }
  static Color FromVec(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
  // 0xAABBGGRR, the byte order of an RGBA8 vertex attribute on little-endian machines.
  std::uint32_t PackedRGBA() const {
    // Clamping first keeps an emission value from spilling into the neighbouring byte; adding 0.5
    // rounds to nearest, so 0.5 becomes 128.
    auto b8 = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return b8(r) | (b8(g) << 8) | (b8(b) << 16) | (b8(a) << 24);
  }
  bool operator==(const Color&) const = default;
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is scaled along with the colour channels.
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
};

inline Color LerpColor(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// A t outside [0, 1] extrapolates: from 0 to 1 at t = 1.5 gives 1.5.
inline Color LerpColorUnclamped(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace sky
