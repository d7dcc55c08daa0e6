#pragma once
// The game's mixer: groups Master > Music and Master > SFX, each with an
// exposed volume in decibels: "MasterVolume", "MusicVolume", "SFXVolume".
// Values are kept within −80 … +20 dB; −80 dB is silence. All start at 0 dB.
// Safe to read from the mixing thread.
#include <atomic>
#include <string_view>

namespace sky {

enum class MixerGroup { Master, Music, SFX };

class AudioMixer {
 public:
  static constexpr float kMinDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;

  static AudioMixer& Main();

  // False for an unknown parameter or a value that is not a number.
  bool SetFloat(std::string_view param, float dB);
  bool GetFloat(std::string_view param, float& dB) const;
  // Back to 0 dB everywhere.
  void Reset();

  // The linear gain a sound in `group` gets (its group's volume times the master's).
  float GroupGain(MixerGroup group) const;

  // 10^(dB / 20), and 0 at or below −80 dB.
  static float DbToGain(float dB);

 private:
  AudioMixer() = default;
  std::atomic<float>* Param(std::string_view name);
  std::atomic<float> master_{0}, music_{0}, sfx_{0};
};

}  // namespace sky
