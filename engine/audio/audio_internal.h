#pragma once
// Shared between the sources and the mixing code; not for game code.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

namespace sky::detail {

// What a source tells its playing sounds; read by the mixing thread.
struct AudioSourceLink {
  std::atomic<float> volume{1};
  std::atomic<float> pitch{1};
  std::atomic<bool> loop{false};  // the sound Play() started
  std::atomic<bool> paused{false};
  std::atomic<int> group{static_cast<int>(MixerGroup::SFX)};
};

struct VoiceStart {
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<AudioSourceLink> link;
  float scale = 1;
  bool oneShot = false;
};

std::uint64_t StartVoice(VoiceStart v);
void StopVoice(std::uint64_t id);
void StopVoices(const AudioSourceLink* link);
bool AnyVoice(const AudioSourceLink* link);
// Seconds into its clip, or -1 when the voice has ended.
double VoicePosition(std::uint64_t id);
// Adds a started sound to AudioLog.
void LogPlay(AudioLogEntry entry);

}  // namespace sky::detail
