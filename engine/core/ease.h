#pragma once
// Easing functions and curves for tweens.
//
// EaseValue(e, t) maps progress t in [0, 1] to eased progress; every ease
// gives 0 at t = 0. Every ease except the flashes gives 1 at t = 1; the back
// eases overshoot (by the parameter, 1.70158 unless given).
//
// Flash eases swing back and forth: with n flashes (the parameter, rounded,
// at least 1; 1 unless given) the value goes 0 -> 1 -> 0 -> ... in n equal
// half-swings, so it ends at 1 for an odd n and at 0 for an even n. Each
// half-swing is linear (Flash), in-quad (InFlash), out-quad (OutFlash) or
// in-out-quad (InOutFlash). With one flash OutFlash equals OutQuad.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace sky {

enum class Ease : std::uint8_t {
  Unset,  // the tween library's default (Tweens::defaultEase, out-quad unless changed)
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  Flash, InFlash, OutFlash, InOutFlash,
};

constexpr float kBackOvershoot = 1.70158f;
inline constexpr float kEaseDefaultParam = std::numeric_limits<float>::quiet_NaN();

// Unset evaluates as Linear here; tweens resolve Unset to their default first.
float EaseValue(Ease ease, float t, float param = kEaseDefaultParam);
std::string_view EaseName(Ease ease);
// "OutBack", "outBack", "out-back", "InOutSine"...; false for an unknown name.
bool ParseEase(std::string_view name, Ease& out);

// A curve through keys with tangents (cubic Hermite between keys), like the
// editable curves of the game's components. Outside its keys it holds the
// first or last value; an empty curve is 0.
class Curve {
 public:
  struct Key {
    float time = 0, value = 0;
    float inTangent = 0, outTangent = 0;
  };
  Curve() = default;
  explicit Curve(std::vector<Key> keys);

  // Smooth from (t0, v0) to (t1, v1) with flat ends (3s^2 - 2s^3).
  static Curve EaseInOut(float t0, float v0, float t1, float v1);
  static Curve Linear(float t0, float v0, float t1, float v1);

  void AddKey(Key key);  // kept sorted by time
  const std::vector<Key>& keys() const { return keys_; }
  float Evaluate(float t) const;

 private:
  std::vector<Key> keys_;
};

}  // namespace sky
