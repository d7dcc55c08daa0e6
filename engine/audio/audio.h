#pragma once
// STAND-IN (gamecore branch only)
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/component.h"
namespace sky {
class AudioClip { public: std::string name; };
namespace Sounds { std::shared_ptr<AudioClip> Get(std::string_view name); }
enum class MixerGroup { Master, Music, SFX };
class AudioLog { public: static const std::vector<std::string>& Played() { return v(); } static void Clear() { v().clear(); }
  static std::vector<std::string>& v() { static std::vector<std::string> s; return s; } };
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip; float volume = 1, pitch = 1; bool loop = false, playOnAwake = false; MixerGroup group = MixerGroup::SFX;
  void Play() { if (clip) AudioLog::v().push_back(clip->name); }
  void PlayOneShot(std::shared_ptr<AudioClip> c, float = 1) { if (c) AudioLog::v().push_back(c->name); }
  void Stop() {} bool isPlaying() const { return false; }
};
}  // namespace sky
