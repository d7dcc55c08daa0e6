#pragma once
// STAND-IN (until the audio module lands on main): the clip's shape only.
#include <memory>
#include <string>
#include <vector>
namespace sky {
class AudioClip {
 public:
  static constexpr int kSampleRate = 48000;
  AudioClip(std::string name, std::vector<float> samples, int frequency = kSampleRate)
      : name_(std::move(name)), samples_(std::move(samples)), frequency_(frequency) {}
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int frequency = kSampleRate) {
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), frequency);
  }
  const std::string& name() const { return name_; }
  float length() const { return static_cast<float>(samples_.size()) / static_cast<float>(frequency_); }
 private:
  std::string name_;
  std::vector<float> samples_;
  int frequency_;
};
}  // namespace sky
