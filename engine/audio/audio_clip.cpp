/*
 * Builds clips whose length is fixed at creation even when their samples come later. Reads through
 * samples() pass Prepare, which runs the maker once and fits its result to the announced length,
 * so the counts always match the data.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace sky {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency, int channels)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      frequency_(frequency > 0 ? frequency : kSampleRate),
      channels_(channels == 2 ? 2 : 1) {
  // Keeps whole frames: 7 stereo samples become 6, giving 3 frames.
  if (channels_ == 2 && samples_.size() % 2) samples_.pop_back();
  frames_ = static_cast<int>(samples_.size()) / channels_;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int frequency,
                                             int channels) {
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), frequency, channels);
}

std::shared_ptr<AudioClip> AudioClip::CreateDeferred(std::string name, int frames, int channels,
                                                     std::function<std::vector<float>()> make, int frequency) {
  auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<float>{}, frequency, channels);
  clip->frames_ = std::max(0, frames);
  clip->make_ = std::move(make);
  return clip;
}

void AudioClip::Prepare() const {
  // A thread arriving while another makes the samples blocks here until they are done.
  std::call_once(made_, [this] {
    if (make_) {
      samples_ = make_();
      make_ = nullptr;
    }
    samples_.resize(static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_), 0.0f);
    // Set last, so prepared() is true only once the samples are complete.
    ready_.store(true);
  });
}

bool AudioClip::prepared() const { return ready_.load(); }

float AudioClip::peak() const {
  float p = 0;
  for (float s : samples()) p = std::max(p, std::fabs(s));
  return p;
}

}  // namespace sky
