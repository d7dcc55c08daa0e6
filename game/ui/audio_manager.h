#pragma once
// AudioManager: the mixer volumes and the game's named sounds.
//
// Two effect channels (user interface and common effects) play clips by name
// from the scene's sound tables; a third source loops the music through the
// "MusicVolume" group. Volumes are linear factors (1 = full) in the settings
// and the save file and decibels in the mixer: 20·log10(v) for v > 0, −80 dB
// (silence) otherwise; reading back gives 10^(dB/20), so silence reads 0.0001.
//
// PauseAllAudio silences the master volume while an advertisement plays and
// ResumeAllAudio puts it back. Pauses do not stack: the volume is remembered
// on the first pause only, so a second pause before the resume cannot make
// the resume restore silence.
//
// The object survives scene reloads; a copy built by a reloaded scene
// destroys itself.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/singleton.h"
#include "game/save/save_hooks.h"

namespace game {

// One row of a sound table.
struct SoundEffect {
  std::string name;
  std::shared_ptr<sky::AudioClip> clip;
};

// Linear volume factor to mixer decibels and back.
float VolumeToDecibels(float volume);
float DecibelsToVolume(float dB);

class AudioManager : public sky::Component, public sky::Singleton<AudioManager>, public ISaveAudio, public IAdAudio {
 public:
  sky::Ref<sky::AudioSource> commonSfxSource;
  sky::Ref<sky::AudioSource> uiSfxSource;
  std::vector<SoundEffect> uiSounds;
  std::vector<SoundEffect> commonSounds;
  sky::AudioMixer* masterMixer = nullptr;
  std::map<std::string, std::shared_ptr<sky::AudioClip>> soundDictionary;
  static constexpr const char* MUSIC_VOLUME = "MusicVolume";
  static constexpr const char* SFX_VOLUME = "SFXVolume";
  static constexpr const char* MASTER_VOLUME = "MasterVolume";
  float previousMasterVolume = 0;
  // The music loop (routed to the Music group); started before the first frame.
  sky::Ref<sky::AudioSource> musicSource;

  void PlayUISound(const std::string& soundName);
  void PlayCommonSound(const std::string& soundName);
  void SetMusicVolume(float volume) override;
  void SetSFXVolume(float volume) override;
  float GetMusicVolume() const override;
  float GetSFXVolume() const override;
  void PauseAllAudio() override;
  void ResumeAllAudio() override;
  bool audioPaused() const { return paused_; }

  void Awake() override;
  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void Play(sky::AudioSource* source, const std::string& soundName);
  void SetVolume(const char* param, float volume);
  float GetVolume(const char* param) const;
  bool paused_ = false;
};

}  // namespace game
