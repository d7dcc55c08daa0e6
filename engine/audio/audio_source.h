#pragma once
// A sound player on a scene object. Play() plays `clip` (looping if `loop`);
// PlayOneShot layers extra sounds on the same source. Changes of volume and
// pitch reach playing sounds by the end of the frame. Disabling the source
// stops it; enabling it plays `clip` again when `playOnAwake` is set.
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace sky {

namespace detail {
struct AudioSourceLink;
class WorldVoices;
}

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;   // 0 … 1
  float pitch = 1;    // playback speed (0 … 4)
  bool loop = false;
  bool playOnAwake = false;
  MixerGroup group = MixerGroup::SFX;

  AudioSource();
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  // Plays `clip` from the start (restarting it if it was playing). Nothing without a clip.
  void Play();
  // Plays `c` once at volume × volumeScale, beside whatever else plays. Nothing without a clip.
  void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1);
  void Stop();        // everything this source plays
  void Pause();
  void UnPause();
  // True while something this source started still sounds (and it is not paused).
  bool isPlaying() const;
  // Seconds into `clip` of the sound Play() started, or 0.
  float time() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy(bool sceneUnloading) override;

  // Pushes volume, pitch and pause to the playing sounds (the audio system does it every frame).
  void SyncToMixer();

 private:
  // Its world's sounds, held so a source outliving its world's audio system stays harmless.
  detail::WorldVoices* Voices();
  std::shared_ptr<detail::WorldVoices> voices_;
  std::shared_ptr<detail::AudioSourceLink> link_;
  std::uint64_t mainVoice_ = 0;  // the sound Play() started
  bool paused_ = false;
};

}  // namespace sky
