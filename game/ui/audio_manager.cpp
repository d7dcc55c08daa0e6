#include "game/ui/audio_manager.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/cas_manager.h"

namespace game {

float VolumeToDecibels(float volume) { return volume > 0 ? 20.0f * std::log10(volume) : -80.0f; }
float DecibelsToVolume(float dB) { return std::pow(10.0f, dB / 20.0f); }

void AudioManager::Awake() {
  if (!ClaimInstance(*this)) return;
  world().DontDestroyOnLoad(gameObject());
  soundDictionary.clear();
  for (const SoundEffect& s : uiSounds) soundDictionary[s.name] = s.clip;
  for (const SoundEffect& s : commonSounds) soundDictionary[s.name] = s.clip;
  Link<ISaveAudio>::Bind(this, *this);
  // The advertisement service silences the game while an ad is shown.
  Link<IAdAudio>::Bind(this, *this);
}

void AudioManager::Start() {
  if (musicSource && musicSource->clip && !musicSource->isPlaying()) {
    musicSource->loop = true;
    musicSource->group = sky::MixerGroup::Music;
    musicSource->Play();
  }
}

void AudioManager::OnDestroy(bool) { Link<ISaveAudio>::Unbind(this); }

void AudioManager::Play(sky::AudioSource* source, const std::string& soundName) {
  auto it = soundDictionary.find(soundName);
  if (it == soundDictionary.end() || !it->second || !source) return;
  source->PlayOneShot(it->second);
}

void AudioManager::PlayUISound(const std::string& soundName) { Play(uiSfxSource.get(), soundName); }
void AudioManager::PlayCommonSound(const std::string& soundName) { Play(commonSfxSource.get(), soundName); }

void AudioManager::SetVolume(const char* param, float volume) {
  if (masterMixer) masterMixer->SetFloat(param, VolumeToDecibels(volume));
}

float AudioManager::GetVolume(const char* param) const {
  float dB = 0;
  if (!masterMixer || !masterMixer->GetFloat(param, dB)) return 1;
  return DecibelsToVolume(dB);
}

void AudioManager::SetMusicVolume(float volume) { SetVolume(MUSIC_VOLUME, volume); }
void AudioManager::SetSFXVolume(float volume) { SetVolume(SFX_VOLUME, volume); }
float AudioManager::GetMusicVolume() const { return GetVolume(MUSIC_VOLUME); }
float AudioManager::GetSFXVolume() const { return GetVolume(SFX_VOLUME); }

void AudioManager::PauseAllAudio() {
  if (!masterMixer) return;
  if (!paused_) {
    float dB = 0;
    if (masterMixer->GetFloat(MASTER_VOLUME, dB)) previousMasterVolume = dB;
    paused_ = true;
  }
  masterMixer->SetFloat(MASTER_VOLUME, -80.0f);
}

void AudioManager::ResumeAllAudio() {
  if (!masterMixer) return;
  masterMixer->SetFloat(MASTER_VOLUME, previousMasterVolume);
  paused_ = false;
}

}  // namespace game
