#pragma once
// STAND-IN (until the audio module lands on main): records what it plays.
#include <memory>
#include <string>
#include <vector>
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
namespace sky {
struct AudioLogEntry {
  std::string clip;
  MixerGroup group = MixerGroup::SFX;
  float volume = 1;
  bool loop = false;
  bool oneShot = false;
};
class AudioLog {
 public:
  static const std::vector<std::string>& Played() { return names(); }
  static const std::vector<AudioLogEntry>& Entries() { return entries(); }
  static int Count(std::string_view clip) {
    int n = 0;
    for (auto& s : names()) n += s == clip;
    return n;
  }
  static void Clear() { names().clear(); entries().clear(); }
  static void Add(AudioLogEntry e) { names().push_back(e.clip); entries().push_back(std::move(e)); }
 private:
  static std::vector<std::string>& names() { static std::vector<std::string> s; return s; }
  static std::vector<AudioLogEntry>& entries() { static std::vector<AudioLogEntry> s; return s; }
};
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip; float volume = 1, pitch = 1; bool loop = false, playOnAwake = false;
  MixerGroup group = MixerGroup::SFX;
  void Play() { if (clip) { AudioLog::Add({clip->name(), group, volume, loop, false}); playing_ = true; } }
  void PlayOneShot(std::shared_ptr<AudioClip> c, float scale = 1) { if (c) AudioLog::Add({c->name(), group, volume * scale, false, true}); }
  void Stop() { playing_ = false; }
  void Pause() {}
  void UnPause() {}
  bool isPlaying() const { return playing_; }
 private:
  bool playing_ = false;
};
}  // namespace sky
