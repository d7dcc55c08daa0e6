/*
 * Each source owns one link that carries its settings to all the sounds it started, and takes hold
 * of its world's voices when it first plays. Playing checks that the source is active, syncs the
 * settings, starts a voice with the clip and link, then logs it. mainVoice_ tracks just the sound
 * from Play(), for restarting and time(); Stop, Pause and isPlaying work through the link and so
 * cover one-shots too.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/audio/audio_internal.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sky {

AudioSource::AudioSource() : link_(std::make_shared<detail::AudioSourceLink>()) {}

// A copy gets its own link and starts with no voices and unpaused, so stopping or pausing it
// leaves the original's sounds alone.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      group(o.group),
      link_(std::make_shared<detail::AudioSourceLink>()) {}

AudioSource::~AudioSource() {
  if (voices_) voices_->StopLink(link_.get());
}

detail::WorldVoices* AudioSource::Voices() {
  if (!voices_) voices_ = world().System<AudioSystem>().voices();
  return voices_.get();
}

void AudioSource::SyncToMixer() {
  link_->volume.store(std::max(0.0f, volume), std::memory_order_relaxed);
  link_->pitch.store(pitch, std::memory_order_relaxed);
  link_->loop.store(loop, std::memory_order_relaxed);
  link_->group.store(static_cast<int>(group), std::memory_order_relaxed);
  link_->paused.store(paused_, std::memory_order_relaxed);
}

namespace {
// Enabled on an active object (also while the scene is still being built,
// before OnEnable has reached it).
bool CanPlay(AudioSource& s) {
  if (s.enabled() && s.gameObject().activeInHierarchy()) {
    s.world().System<AudioSystem>().Add(&s);
    return true;
  }
  Log::Warning("AudioSource: cannot play a disabled audio source on \"" + s.gameObject().name() + "\"");
  return false;
}

// Starts the making without waiting for it. With silent output nothing is queued, and a deferred
// clip stays unmade until its samples are asked for.
std::shared_ptr<const AudioClip> Ready(const std::shared_ptr<AudioClip>& clip) {
  // The device's thread must never be the one that makes a deferred clip.
  if (Audio::output() != AudioOutput::Silent && !clip->prepared()) detail::PrepareInBackground({clip});
  return clip;
}
}  // namespace

void AudioSource::Play() {
  if (!clip || !CanPlay(*this)) return;
  // Cuts only the earlier Play() sound; one-shots go on.
  if (mainVoice_) Voices()->Stop(mainVoice_);
  // Cleared before the sync, or the new voice would start under a paused link.
  paused_ = false;
  SyncToMixer();
  mainVoice_ = Voices()->Start({Ready(clip), link_, 1.0f, false});
  detail::LogPlay(world(), {clip->name(), group, volume, pitch, loop, false, world().time().time, world().time().frameCount});
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  if (!c || !CanPlay(*this)) return;
  // paused_ is left as it is, so a one-shot on a paused source starts paused.
  SyncToMixer();
  float scale = std::max(0.0f, volumeScale);
  Voices()->Start({Ready(c), link_, scale, true});
  detail::LogPlay(world(), {c->name(), group, volume * scale, pitch, false, true, world().time().time, world().time().frameCount});
}

void AudioSource::Stop() {
  if (voices_) voices_->StopLink(link_.get());
  mainVoice_ = 0;
  paused_ = false;
  link_->paused.store(false);
}

void AudioSource::Pause() {
  paused_ = true;
  // Written straight to the link, so it takes effect without waiting for the next sync.
  link_->paused.store(true);
}

void AudioSource::UnPause() {
  paused_ = false;
  link_->paused.store(false);
}

bool AudioSource::isPlaying() const { return !paused_ && voices_ && voices_->AnyPlaying(link_.get()); }

float AudioSource::time() const {
  if (!mainVoice_ || !voices_) return 0;
  double t = voices_->Position(mainVoice_);
  return t < 0 ? 0.0f : static_cast<float>(t);
}

void AudioSource::OnEnable() {
  world().System<AudioSystem>().Add(this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy(bool) {
  Stop();
  if (auto* sys = world().FindSystem<AudioSystem>()) sys->Remove(this);
}

}  // namespace sky
