#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/audio/audio_internal.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"

namespace sky {
namespace {

// The device and the worlds it mixes. The registry's mutex is taken by the
// device once per buffer and by the frame loop only when a world's audio
// system comes or goes; starting, stopping and polling sounds never take it.
struct Engine {
  std::mutex registryMu;
  std::vector<detail::WorldVoices*> worlds;
  SDL_AudioDeviceID device = 0;
  std::atomic<AudioOutput> output{AudioOutput::Silent};
  int rate = AudioClip::kSampleRate;
  // The mixing side's.
  int fadeTotal = 0;  // frames of the closing fade; 0 while not fading
  int fadeLeft = 0;
  std::atomic<bool> fadeRequested{false};
  std::atomic<bool> fadedOut{false};
  std::atomic<float> peakBeforeLimiter{0};

  ~Engine() {
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
  }
};

Engine& E() {
  static Engine e;
  return e;
}

// Above 0.8 the signal bends smoothly towards 1 instead of clipping.
float SoftLimit(float x) {
  float a = std::fabs(x);
  if (a <= 0.8f) return x;
  return std::copysign(0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f), x);
}

// Runs on the mixing side with the registry locked.
void MixLocked(Engine& e, float* out, int frames) {
  std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
  for (detail::WorldVoices* w : e.worlds) w->MixInto(out, frames, e.rate);
  // The closing fade: the master falls linearly to silence and stays there.
  if (e.fadeRequested.load(std::memory_order_acquire) && e.fadeTotal == 0)
    e.fadeTotal = e.fadeLeft = std::max(1, static_cast<int>(std::lround(Audio::kFadeOutSeconds * e.rate)));
  if (e.fadeTotal > 0) {
    for (int i = 0; i < frames; ++i) {
      float k = static_cast<float>(e.fadeLeft) / static_cast<float>(e.fadeTotal);
      out[2 * i] *= k;
      out[2 * i + 1] *= k;
      if (e.fadeLeft > 0) --e.fadeLeft;
    }
    if (e.fadeLeft == 0) e.fadedOut.store(true, std::memory_order_release);
  }
  float peak = e.peakBeforeLimiter.load(std::memory_order_relaxed);
  for (int i = 0; i < 2 * frames; ++i) {
    peak = std::max(peak, std::fabs(out[i]));
    out[i] = SoftLimit(out[i]);
  }
  e.peakBeforeLimiter.store(peak, std::memory_order_relaxed);
}

void SDLCALL Callback(void*, Uint8* stream, int len) {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.registryMu);
  MixLocked(e, reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

const char* FormatName(SDL_AudioFormat f) {
  switch (f) {
    case AUDIO_F32LSB: return "32-bit float little-endian";
    case AUDIO_F32MSB: return "32-bit float big-endian";
    case AUDIO_S32LSB: return "32-bit integer little-endian";
    case AUDIO_S32MSB: return "32-bit integer big-endian";
    case AUDIO_S16LSB: return "16-bit integer little-endian";
    case AUDIO_S16MSB: return "16-bit integer big-endian";
    case AUDIO_U16LSB: return "16-bit unsigned little-endian";
    case AUDIO_U16MSB: return "16-bit unsigned big-endian";
    case AUDIO_S8: return "8-bit integer";
    case AUDIO_U8: return "8-bit unsigned";
    default: return "unknown format";
  }
}

SDL_AudioDeviceID OpenDevice(const Audio::Options& o, SDL_AudioSpec& got, std::string& error) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return 0;
  }
  SDL_AudioSpec want{};
  got = {};
  want.freq = o.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(o.bufferFrames, 64, 8192));
  want.callback = Callback;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!dev) error = SDL_GetError();
  return dev;
}

void ResetFade(Engine& e) {
  e.fadeTotal = e.fadeLeft = 0;
  e.fadeRequested = false;
  e.fadedOut = false;
}

}  // namespace

// Device --------------------------------------------------------------------------------

AudioOutput Audio::Open(const Options& o) {
  Close();
  Engine& e = E();
  e.rate = o.sampleRate > 0 ? o.sampleRate : AudioClip::kSampleRate;
  if (o.silent) {
    Log::Info("Audio: silent");
    return e.output = AudioOutput::Silent;
  }
  std::string error;
  SDL_AudioSpec got{};
  SDL_AudioDeviceID dev = OpenDevice(o, got, error);
  AudioOutput out = AudioOutput::Device;
  if (!dev) {
    Log::Warning("Audio: cannot open the sound device (" + error + "); trying the dummy driver");
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    dev = OpenDevice(o, got, error);
    out = AudioOutput::Dummy;
  } else if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::string_view(driver) == "dummy") {
    out = AudioOutput::Dummy;
  }
  if (!dev) {
    Log::Warning("Audio: no audio driver works (" + error + "); running silent");
    return e.output = AudioOutput::Silent;
  }
  // Sounds started while silent may hold deferred clips: made on a worker, never on the device's thread.
  {
    std::lock_guard<std::mutex> lock(e.registryMu);
    std::vector<std::shared_ptr<const AudioClip>> clips;
    for (detail::WorldVoices* w : e.worlds) w->UnpreparedClips(clips);
    detail::PrepareInBackground(std::move(clips));
    ResetFade(e);
    e.device = dev;
    e.output = out;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Info(std::string("Audio: ") + (driver ? driver : "?") + " driver, " + std::to_string(got.freq) + " Hz, " +
            std::to_string(static_cast<int>(got.channels)) + " channels, " + FormatName(got.format) + ", " +
            std::to_string(static_cast<int>(got.samples)) + "-frame buffers");
  SDL_PauseAudioDevice(dev, 0);  // from here on the device's thread is the mixing side
  return out;
}

void Audio::FadeOut() { E().fadeRequested.store(true, std::memory_order_release); }

void Audio::Close() {
  Engine& e = E();
  if (e.device) {
    // Let the device play the fade before it closes (a running sound cut dead clicks).
    FadeOut();
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (!e.fadedOut.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  SDL_AudioDeviceID dev = e.device;
  e.device = 0;
  if (dev) SDL_CloseAudioDevice(dev);  // waits for a running callback; the frame loop mixes (silently) again
  e.output = AudioOutput::Silent;
  detail::JoinPreparers();  // a clip still being made finishes before anything it reads goes away
  std::lock_guard<std::mutex> lock(e.registryMu);
  ResetFade(e);
}

AudioOutput Audio::output() { return E().output; }

const char* Audio::OutputName(AudioOutput o) {
  switch (o) {
    case AudioOutput::Device: return "device";
    case AudioOutput::Dummy: return "dummy";
    default: return "silent";
  }
}

void Audio::SetDevicePaused(bool paused) {
  if (SDL_AudioDeviceID dev = E().device) SDL_PauseAudioDevice(dev, paused ? 1 : 0);
}

void Audio::MixForTesting(float* out, int frames) {
  Engine& e = E();
  if (e.output != AudioOutput::Silent || frames <= 0) return;
  std::lock_guard<std::mutex> lock(e.registryMu);
  for (detail::WorldVoices* w : e.worlds) {
    w->Collect();  // sends what waited for room in the queue
    w->PrepareClips();
  }
  MixLocked(e, out, frames);
}

int Audio::activeVoices() {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.registryMu);
  int n = 0;
  for (detail::WorldVoices* w : e.worlds) n += w->playing();
  return n;
}

void Audio::StopAll() {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.registryMu);
  for (detail::WorldVoices* w : e.worlds) w->StopAll();
}

float Audio::PeakBeforeLimiter() { return E().peakBeforeLimiter.load(); }
void Audio::ResetPeakBeforeLimiter() { E().peakBeforeLimiter.store(0); }

void Audio::RegisterStateDump(StateDump& dump) {
  dump.Register("audio", [](World& w, StateDump::Json& out) {
    StateDump::Json a = StateDump::Json::object();
    a["output"] = OutputName(output());
    for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume"}) {
      float dB = 0;
      AudioMixer::Of(w).GetFloat(p, dB);
      a[p] = dB;
    }
    a["playing"] = w.System<AudioSystem>().activeVoices();
    std::map<std::string, int> counts;
    for (const std::string& n : AudioLog::Of(w).played()) ++counts[n];
    StateDump::Json played = StateDump::Json::object();
    for (auto& [name, n] : counts) played[name] = n;
    a["played"] = played;
    out["audio"] = a;
  });
}

// Log ----------------------------------------------------------------------------------------

namespace detail {
namespace {

// The workers that make deferred clips. They run the game's generators, which
// may read the game's static tables, so none may still run once the program
// starts to exit: Close waits for them.
struct Preparers {
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mu;
  std::vector<Worker> workers;

  // Joins the workers that have finished (all of them when `all`).
  void Join(bool all) {
    std::vector<Worker> joining;
    {
      std::lock_guard<std::mutex> lock(mu);
      auto finished = [all](const Worker& w) { return all || w.done->load(std::memory_order_acquire); };
      auto split = std::stable_partition(workers.begin(), workers.end(), [&](const Worker& w) { return !finished(w); });
      std::move(split, workers.end(), std::back_inserter(joining));
      workers.erase(split, workers.end());
    }
    for (Worker& w : joining) w.thread.join();
  }
  // A program that never closed the audio lets its workers go rather than abort.
  ~Preparers() {
    for (Worker& w : workers)
      if (w.thread.joinable()) w.thread.detach();
  }
};

Preparers& ThePreparers() {
  static Preparers p;
  return p;
}

}  // namespace

void PrepareInBackground(std::vector<std::shared_ptr<const AudioClip>> clips) {
  if (clips.empty()) return;
  Preparers& p = ThePreparers();
  p.Join(false);
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread t([clips = std::move(clips), done] {
    for (const auto& c : clips) c->Prepare();
    done->store(true, std::memory_order_release);
  });
  std::lock_guard<std::mutex> lock(p.mu);
  p.workers.push_back({std::move(t), std::move(done)});
}

void JoinPreparers() { ThePreparers().Join(true); }

void LogPlay(World& world, AudioLogEntry entry) { AudioLog::Of(world).Add(std::move(entry)); }
}  // namespace detail

AudioLog& AudioLog::Of(World& world) { return world.System<AudioSystem>().log(); }

void AudioLog::Add(AudioLogEntry entry) {
  if (played_.size() >= kLimit) {
    played_.erase(played_.begin(), played_.begin() + kLimit / 4);
    entries_.erase(entries_.begin(), entries_.begin() + kLimit / 4);
  }
  played_.push_back(entry.clip);
  entries_.push_back(std::move(entry));
}

int AudioLog::count(std::string_view clip) const {
  return static_cast<int>(std::count(played_.begin(), played_.end(), clip));
}

void AudioLog::clear() {
  played_.clear();
  entries_.clear();
}

// With no current world nothing was played.
const std::vector<std::string>& AudioLog::Played() {
  static const std::vector<std::string> kNone;
  World* w = World::Current();
  return w ? Of(*w).played() : kNone;
}
const std::vector<AudioLogEntry>& AudioLog::Entries() {
  static const std::vector<AudioLogEntry> kNone;
  World* w = World::Current();
  return w ? Of(*w).entries() : kNone;
}
int AudioLog::Count(std::string_view clip) {
  World* w = World::Current();
  return w ? Of(*w).count(clip) : 0;
}
void AudioLog::Clear() {
  if (World* w = World::Current()) Of(*w).clear();
}

// Mixers ---------------------------------------------------------------------------------------

AudioMixer& AudioMixer::Of(World& world) { return world.System<AudioSystem>().mixer(); }

AudioMixer& AudioMixer::Main() {
  static AudioMixer unheard;  // with no world there is nothing to mix
  World* w = World::Current();
  return w ? Of(*w) : unheard;
}

// The per-world system ---------------------------------------------------------------------------

AudioSystem::AudioSystem(World& world) : world_(world), voices_(std::make_shared<detail::WorldVoices>()) {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.registryMu);
  e.worlds.push_back(voices_.get());
}

AudioSystem::~AudioSystem() {
  Engine& e = E();
  {
    std::lock_guard<std::mutex> lock(e.registryMu);  // the device is not inside this world's mix after this
    e.worlds.erase(std::remove(e.worlds.begin(), e.worlds.end(), voices_.get()), e.worlds.end());
  }
  // Sources that outlive the system still hold the voices; nobody mixes them any more.
  voices_->StopAll();
}

void AudioSystem::Add(AudioSource* s) {
  for (const Ref<AudioSource>& r : sources_)
    if (r.get() == s) return;
  sources_.emplace_back(s);
}

void AudioSystem::Remove(AudioSource* s) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                [&](const Ref<AudioSource>& r) { return !r || r.get() == s; }),
                 sources_.end());
}

int AudioSystem::activeVoices() const { return voices_->playing(); }

AudioMixer& AudioSystem::mixer() { return voices_->mixer; }

void AudioSystem::OnPhase(FramePhase phase) {
  if (phase != FramePhase::EndOfFrame) return;
  for (const Ref<AudioSource>& r : sources_)
    if (AudioSource* s = r.get()) s->SyncToMixer();
  if (Audio::output() == AudioOutput::Silent) {
    // Silent: this world moves its own sounds on by its own real step.
    const double seconds = world_.time().unscaledDeltaTime;
    if (seconds > 0) {
      double frames = seconds * E().rate + silentCarry_;
      double whole = std::floor(frames);
      silentCarry_ = frames - whole;
      voices_->Advance(whole, E().rate);
    }
  }
  voices_->Collect();
}

}  // namespace sky
