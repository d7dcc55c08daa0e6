#pragma once
// The mixer: groups Master > Music and Master > SFX, each with an exposed
// volume in decibels: "MasterVolume", "MusicVolume", "SFXVolume". Values are
// kept within −80 … +20 dB; −80 dB is silence. All start at 0 dB. Safe to
// read from the mixing thread.
//
// Each world has its own (AudioMixer::Of): a world's sounds play through its
// mixer alone, so two worlds side by side never change each other's volumes.
#include <atomic>
#include <string_view>

namespace sky {

class World;

enum class MixerGroup { Master, Music, SFX };

class AudioMixer {
 public:
  static constexpr float kMinDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;

  // The world's mixer.
  static AudioMixer& Of(World& world);
  // The current world's; with no world, a mixer that no sound plays through.
  static AudioMixer& Main();

  // A mixer of one's own (tools, tests); sounds hear only their world's.
  AudioMixer() = default;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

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
  std::atomic<float>* Param(std::string_view name);
  std::atomic<float> master_{0}, music_{0}, sfx_{0};
};

}  // namespace sky
