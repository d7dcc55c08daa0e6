#pragma once
// A sound: float samples (−1 … 1), normally at 48 kHz, mono or stereo (two
// channels interleaved left, right). Immutable once made, so the mixing thread
// reads it without locks.
//
// A deferred clip knows its length at once and makes its samples on first
// need (Prepare, or the first samples() call): silent audio never needs them,
// so a long generated piece costs nothing until something is heard. With a
// device a worker thread makes it, and its sounds wait silent at their start
// until it is made; the device's thread never makes one.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sky {

class AudioClip {
 public:
  static constexpr int kSampleRate = 48000;

  // `channels` is 1 or 2 (anything else counts as 1); a stereo clip's sample
  // count is twice its frame count (a trailing odd sample is dropped).
  AudioClip(std::string name, std::vector<float> samples, int frequency = kSampleRate, int channels = 1);
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples,
                                           int frequency = kSampleRate, int channels = 1);
  // `make` must return frames × channels samples (more are cut, fewer padded with silence).
  static std::shared_ptr<AudioClip> CreateDeferred(std::string name, int frames, int channels,
                                                   std::function<std::vector<float>()> make,
                                                   int frequency = kSampleRate);

  const std::string& name() const { return name_; }
  // Interleaved when stereo (makes a deferred clip's samples first).
  const std::vector<float>& samples() const {
    Prepare();
    return samples_;
  }
  // Makes a deferred clip's samples now (once; later calls return at once).
  void Prepare() const;
  bool prepared() const;
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  // Every sample of every channel.
  int sampleCount() const { return frames_ * channels_; }
  // Samples per channel.
  int frameCount() const { return frames_; }
  float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
  // Largest absolute sample.
  float peak() const;

 private:
  std::string name_;
  mutable std::vector<float> samples_;
  int frequency_;
  int channels_;
  int frames_;
  mutable std::function<std::vector<float>()> make_;  // empty once made
  mutable std::once_flag made_;
  mutable std::atomic<bool> ready_{false};
};

}  // namespace sky
