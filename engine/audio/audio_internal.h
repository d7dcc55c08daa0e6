#pragma once
// Shared between the sources and the mixing code; not for game code.
//
// Each world keeps its sounds in its own WorldVoices. The frame loop's thread
// owns the records (clip, source link, published state) and sends commands
// (start, stop) through a single-producer single-consumer queue; the mixing
// side (the device's thread, or the frame loop itself while silent) applies
// them to its own fixed list of voices and publishes each voice's position and
// end back through the voice's state. A record, and with it the last reference
// to its clip, is freed on the frame loop's thread once the mixing side has
// let go of it, never on the device's thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/spsc_queue.h"

namespace sky::detail {

// What a source tells its playing sounds; read by the mixing side.
struct AudioSourceLink {
  std::atomic<float> volume{1};
  std::atomic<float> pitch{1};
  std::atomic<bool> loop{false};  // the sound Play() started
  std::atomic<bool> paused{false};
  std::atomic<int> group{static_cast<int>(MixerGroup::SFX)};
};

// Written by the mixing side, read by the frame loop.
struct VoiceState {
  std::atomic<double> position{0};  // seconds into the clip
  std::atomic<bool> released{false};  // the mixing side will never touch the voice again
};

struct VoiceStart {
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<AudioSourceLink> link;
  float scale = 1;
  bool oneShot = false;
};

class WorldVoices {
 public:
  static constexpr std::size_t kMaxVoices = 64;

  WorldVoices();
  ~WorldVoices();
  WorldVoices(const WorldVoices&) = delete;
  WorldVoices& operator=(const WorldVoices&) = delete;

  // The world's mixer: its volumes are set on the frame loop, read while mixing.
  AudioMixer mixer;

  // The frame loop's side --------------------------------------------------------
  std::uint64_t Start(VoiceStart v);
  void Stop(std::uint64_t id);
  void StopLink(const AudioSourceLink* link);
  void StopAll();
  bool AnyPlaying(const AudioSourceLink* link) const;
  // Seconds into its clip, or -1 when the voice has ended.
  double Position(std::uint64_t id) const;
  int playing() const;
  // Frees the records the mixing side has let go of.
  void Collect();
  // Makes every deferred clip still playing (silent mixing for tests and tools).
  void PrepareClips() const;
  // Adds the deferred clips still playing and not made yet.
  void UnpreparedClips(std::vector<std::shared_ptr<const AudioClip>>& out) const;
  // Silent mode (the frame loop is the mixing side): moves the sounds on.
  void Advance(double frames, int rate);

  // The mixing side -------------------------------------------------------------------
  // Applies the queued commands, then adds `frames` stereo frames of this world's sounds to `out`.
  void MixInto(float* out, int frames, int rate);

 private:
  struct Record {
    std::uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<AudioSourceLink> link;
    std::unique_ptr<VoiceState> state;
    bool stopped = false;  // asked to stop; its release follows
  };
  struct Voice {
    std::uint64_t id = 0;
    const AudioClip* clip = nullptr;
    const AudioSourceLink* link = nullptr;
    VoiceState* state = nullptr;
    double pos = 0;  // in clip frames
    float scale = 1;
    float lastGain = -1;  // gain at the end of the last buffer; -1 before the first
    bool oneShot = false;
  };
  struct Command {
    enum class Kind { Start, Stop, StopLink, StopAll } kind = Kind::Start;
    Voice voice;  // Start
    std::uint64_t id = 0;  // Stop
    const AudioSourceLink* link = nullptr;  // StopLink
  };

  void Send(const Command& c);
  void Flush();
  void Apply();
  void Release(std::size_t i);
  bool Live(const Record& r) const { return !r.stopped && !r.state->released.load(std::memory_order_acquire); }

  // The frame loop's.
  std::vector<Record> records_;
  std::vector<Command> waiting_;  // commands that found the queue full
  std::uint64_t nextId_ = 1;
  // Between the two.
  SpscQueue<Command, 256> queue_;
  // The mixing side's (no allocation there: reserved once).
  std::vector<Voice> voices_;
};

// Makes deferred clips on a worker thread, so neither the frame loop nor the
// device's thread waits for a long generated piece; until one is made its
// sounds wait, silent, at their start.
void PrepareInBackground(std::vector<std::shared_ptr<const AudioClip>> clips);
// Waits for every clip being made in the background (Audio::Close).
void JoinPreparers();

// Adds a started sound to its world's AudioLog.
void LogPlay(World& world, AudioLogEntry entry);

}  // namespace sky::detail
