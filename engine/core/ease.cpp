/*
 * Computes eased progress, converts ease names to and from text, and evaluates keyed curves.
 * EaseValue picks a closed formula per ease and hands the four flash eases to Flashes. Curve keeps
 * its keys sorted by time, which the binary searches in AddKey and Evaluate rely on.
 */
#include "engine/core/ease.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace sky {

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kPiF = 3.14159265358979323846f;

// Splits t into n equal half-swings and eases inside the current one. With n = 2 and t = 0.9, x is
// 1.8, step 1 and s 0.8; the linear shape gives 0.8, mirrored to 0.2 because step 1 runs
// backwards.
float Flashes(float t, float param, int shape) {
  int n = std::isnan(param) ? 1 : std::max(1, static_cast<int>(std::lround(param)));
  if (t <= 0) return 0;
  if (t >= 1) return (n % 2) ? 1.0f : 0.0f;
  float x = t * static_cast<float>(n);
  // For t just below 1 the product can round up to n; the cap keeps it in the last half-swing,
  // with s = 1.
  int step = std::min(static_cast<int>(x), n - 1);  // 0-based half-swing
  float s = x - static_cast<float>(step);
  float v;
  switch (shape) {
    case 1: v = s * s; break;                      // in
    case 2: v = s * (2 - s); break;                // out
    case 3: v = s < 0.5f ? 2 * s * s : 1 - 2 * (1 - s) * (1 - s); break;  // in-out
    default: v = s; break;
  }
  return (step % 2 == 0) ? v : 1 - v;  // odd half-swings come back
}

}  // namespace

float EaseValue(Ease e, float t, float p) {
  // NaN marks a parameter that was not given, and it compares unequal to everything, hence the
  // isnan test. The flash eases get the raw p and do their own test.
  const float s = std::isnan(p) ? kBackOvershoot : p;
  switch (e) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(kPiF * t) - 1);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 2 * t - 2;
      return 0.5f * u * u * u + 1;
    }
    // The formula alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to exactly
    // 0. OutExpo and InOutExpo pin their ends for the same reason.
    case Ease::InExpo: return t <= 0 ? 0 : std::exp2(10 * (t - 1));
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5f ? 0.5f * std::exp2(20 * t - 10) : 1 - 0.5f * std::exp2(-20 * t + 10);
    // Dips below 0 before rising: with the default s, t = 0.5 gives 0.25 * (1.351 - 1.702) =
    // -0.088.
    case Ease::InBack: return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
      float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
      float k = s * 1.525f;
      float u = 2 * t;
      if (u < 1) return 0.5f * (u * u * ((k + 1) * u - k));
      u -= 2;
      return 0.5f * (u * u * ((k + 1) * u + k) + 2);
    }
    case Ease::Flash: return Flashes(t, p, 0);
    case Ease::InFlash: return Flashes(t, p, 1);
    case Ease::OutFlash: return Flashes(t, p, 2);
    case Ease::InOutFlash: return Flashes(t, p, 3);
  }
  return t;
}

namespace {
// Indexed by the numeric Ease value in both directions, so the order has to match the enum
// exactly; a new ease needs its name at the same position.
constexpr std::string_view kNames[] = {
    "Unset",  "Linear",   "InSine",   "OutSine", "InOutSine", "InQuad",    "OutQuad",
    "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InExpo", "OutExpo", "InOutExpo",
    "InBack", "OutBack", "InOutBack", "Flash", "InFlash", "OutFlash", "InOutFlash",
};
}  // namespace

std::string_view EaseName(Ease e) {
  auto i = static_cast<std::size_t>(e);
  return i < std::size(kNames) ? kNames[i] : "Unset";
}

// Compares in lower case without '-', '_' and spaces, so "out-back" and "OutBack" both become
// "outback". "Unset" is accepted as a name too, and `out` is left alone when nothing matches.
bool ParseEase(std::string_view name, Ease& out) {
  std::string want;
  for (char c : name)
    if (c != '-' && c != '_' && c != ' ') want += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    std::string have;
    for (char c : kNames[i]) have += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (have == want) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

Curve::Curve(std::vector<Key> keys) : keys_(std::move(keys)) {
  // Stable, so keys with equal times keep their given order; between the outer keys such a pair
  // makes a jump.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) { return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}); }

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so the slope falls back to 0.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void Curve::AddKey(Key key) {
  // upper_bound puts the new key after existing ones of the same time, matching the constructor's
  // order.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const Key& k) { return t < k.time; });
  keys_.insert(it, key);
}

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // For t strictly between the outer key times this finds the first later key, which always has a
  // predecessor, so both *it and *(it - 1) exist.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Key& k) { return x < k.time; });
  const Key& b = *it;
  const Key& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are in value per unit of time, so they are multiplied by dt to fit s in [0, 1]. Flat
  // keys (0, 0) and (2, 10) at t = 0.5 give s = 0.25, h01 = 0.15625 and the value 1.5625.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace sky
