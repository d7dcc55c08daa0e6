#pragma once
// STAND-IN (until the audio module lands on main): the mixer's exposed volumes.
#include <algorithm>
#include <cmath>
#include <string_view>
namespace sky {
enum class MixerGroup { Master, Music, SFX };
class AudioMixer {
 public:
  static constexpr float kMinDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;
  static AudioMixer& Main() { static AudioMixer m; return m; }
  bool SetFloat(std::string_view param, float dB) {
    float* p = Param(param);
    if (!p || std::isnan(dB)) return false;
    *p = std::clamp(dB, kMinDb, kMaxDb);
    return true;
  }
  bool GetFloat(std::string_view param, float& dB) const {
    const float* p = const_cast<AudioMixer*>(this)->Param(param);
    if (!p) return false;
    dB = *p;
    return true;
  }
  void Reset() { master_ = music_ = sfx_ = 0; }
  static float DbToGain(float dB) { return dB <= kMinDb ? 0.0f : std::pow(10.0f, dB / 20.0f); }
 private:
  float* Param(std::string_view n) {
    if (n == "MasterVolume") return &master_;
    if (n == "MusicVolume") return &music_;
    if (n == "SFXVolume") return &sfx_;
    return nullptr;
  }
  float master_ = 0, music_ = 0, sfx_ = 0;
};
}  // namespace sky
