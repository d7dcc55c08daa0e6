/*
 * Finds a volume by its exact name, stores it as clamped decibels in an atomic, and converts to
 * linear gain only when GroupGain is asked.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace sky {

std::atomic<float>* AudioMixer::Param(std::string_view name) {
  if (name == "MasterVolume") return &master_;
  if (name == "MusicVolume") return &music_;
  if (name == "SFXVolume") return &sfx_;
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view param, float dB) {
  std::atomic<float>* p = Param(param);
  // NaN is refused first because the clamp would let it through.
  if (!p || std::isnan(dB)) return false;
  p->store(std::clamp(dB, kMinDb, kMaxDb));
  return true;
}

bool AudioMixer::GetFloat(std::string_view param, float& dB) const {
  auto* p = const_cast<AudioMixer*>(this)->Param(param);
  if (!p) return false;
  dB = p->load();
  return true;
}

void AudioMixer::Reset() {
  master_ = 0;
  music_ = 0;
  sfx_ = 0;
}

float AudioMixer::DbToGain(float dB) {
  if (!(dB > kMinDb)) return 0;
  return std::pow(10.0f, dB / 20.0f);
}

// Gains multiply, so decibels add: master −20 and music −20 give 0.1 × 0.1 = 0.01.
float AudioMixer::GroupGain(MixerGroup group) const {
  float g = DbToGain(master_.load());
  if (group == MixerGroup::Music) g *= DbToGain(music_.load());
  if (group == MixerGroup::SFX) g *= DbToGain(sfx_.load());
  return g;
}

}  // namespace sky
