#pragma once
// The audio device and the log of played sounds.
//
// Audio::Open tries the default audio driver, then SDL's dummy driver, and
// otherwise (or with Options::silent, as --headless asks) runs silent. Silent
// audio mixes nothing: each frame the world moves the playing sounds on by the
// frame's real step, so sounds still end, loop and report isPlaying as they
// would with a device. Before Open (tests) audio is silent.
//
// Each world's AudioLog keeps the name of every clip started there, in any
// mode, for tests and replays (the last 4096).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/world.h"

namespace sky {

class AudioSource;
class StateDump;

enum class AudioOutput { Silent, Dummy, Device };

class Audio {
 public:
  struct Options {
    bool silent = false;
    int sampleRate = AudioClip::kSampleRate;
    int bufferFrames = 1024;
  };
  // Returns what it got. Opening again first closes the device.
  static AudioOutput Open(const Options& options);
  static AudioOutput Open() { return Open(Options{}); }
  // Fades the master out (FadeOut), waits for the device to play the fade, then
  // closes it. Silent audio just stays silent.
  static void Close();
  // The master falls linearly to silence over kFadeOutSeconds and stays silent
  // until the next Open; the sounds themselves go on.
  static constexpr double kFadeOutSeconds = 0.04;
  static void FadeOut();
  static AudioOutput output();
  static const char* OutputName(AudioOutput o);  // "silent", "dummy", "device"
  // Pauses or resumes the device (a minimised window); silent audio ignores it.
  static void SetDevicePaused(bool paused);

  // Silent mode: moves playing sounds on by `seconds` (the world does this each frame).
  static void Advance(double seconds);
  // Mixes `frames` stereo frames into `out` (2 × frames floats) as the device
  // would, moving the sounds on. For tests and tools; silent mode only.
  static void MixForTesting(float* out, int frames);
  static int activeVoices();
  // The largest absolute sample of the mixed sum before the soft limiter, since
  // the last reset (the headroom the game's loudest moments leave).
  static float PeakBeforeLimiter();
  static void ResetPeakBeforeLimiter();
  // Stops every sound.
  static void StopAll();

  // Adds the key "audio" to the state dump: {"output": "silent", "MasterVolume": dB,
  // "MusicVolume": dB, "SFXVolume": dB, "playing": sounds now, "played": {clip: times started}}.
  static void RegisterStateDump(StateDump& dump);
};

struct AudioLogEntry {
  std::string clip;
  MixerGroup group = MixerGroup::SFX;
  float volume = 1;      // the source's volume × the one-shot's scale
  float pitch = 1;
  bool loop = false;
  bool oneShot = false;
  double time = 0;       // game time of the source's world when it started
  std::int64_t frame = 0;
};

// What one world played (AudioLog::Of(world)); the static calls read the
// current world's (nothing with no world).
class AudioLog {
 public:
  static constexpr std::size_t kLimit = 4096;  // the oldest quarter goes when full

  static AudioLog& Of(World& world);
  const std::vector<std::string>& played() const { return played_; }
  const std::vector<AudioLogEntry>& entries() const { return entries_; }
  int count(std::string_view clip) const;
  void clear();
  void Add(AudioLogEntry entry);

  static const std::vector<std::string>& Played();
  static const std::vector<AudioLogEntry>& Entries();
  static int Count(std::string_view clip);
  static void Clear();

 private:
  std::vector<std::string> played_;
  std::vector<AudioLogEntry> entries_;
};

namespace detail {
class WorldVoices;
}

// The per-world part: the world's own sounds (two worlds never hear, stop or
// move on each other's), its sources kept in step with the mixer at the end of
// every frame and, when silent, its sounds moved on by its own frame's real
// step. The device mixes every world's sounds together.
class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  void Add(AudioSource* s);
  void Remove(AudioSource* s);
  // Sounds playing in this world.
  int activeVoices() const;
  const std::shared_ptr<detail::WorldVoices>& voices() const { return voices_; }
  // This world's mixer (the mixing side reads it) and log of played sounds.
  AudioMixer& mixer();
  AudioLog& log() { return log_; }
  void OnPhase(FramePhase phase) override;
  int order() const override { return 1000; }

 private:
  World& world_;
  std::vector<Ref<AudioSource>> sources_;
  std::shared_ptr<detail::WorldVoices> voices_;
  AudioLog log_;
  double silentCarry_ = 0;  // fraction of an output frame left from the last step
};

}  // namespace sky
