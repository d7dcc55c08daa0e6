#pragma once
// A sound: mono float samples (−1 … 1), normally at 48 kHz. Immutable once
// made, so the mixing thread reads it without locks.
#include <memory>
#include <string>
#include <vector>

namespace sky {

class AudioClip {
 public:
  static constexpr int kSampleRate = 48000;

  AudioClip(std::string name, std::vector<float> samples, int frequency = kSampleRate);
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples,
                                           int frequency = kSampleRate);

  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const { return samples_; }
  int frequency() const { return frequency_; }
  int sampleCount() const { return static_cast<int>(samples_.size()); }
  float length() const { return static_cast<float>(samples_.size()) / static_cast<float>(frequency_); }
  // Largest absolute sample.
  float peak() const;

 private:
  std::string name_;
  std::vector<float> samples_;
  int frequency_;
};

}  // namespace sky
