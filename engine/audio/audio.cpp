#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "engine/audio/audio_internal.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/state_dump.h"

namespace sky {
namespace {

constexpr std::size_t kMaxVoices = 64;
constexpr std::size_t kLogLimit = 4096;

struct Voice {
  std::uint64_t id = 0;
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<detail::AudioSourceLink> link;
  double pos = 0;  // in clip samples
  float scale = 1;
  float lastGain = -1;  // gain at the end of the last buffer; -1 before the first
  bool oneShot = false;
};

struct Engine {
  std::mutex mu;
  std::vector<Voice> voices;
  std::uint64_t nextId = 1;
  SDL_AudioDeviceID device = 0;
  AudioOutput output = AudioOutput::Silent;
  int rate = AudioClip::kSampleRate;
  double silentCarry = 0;  // fraction of an output frame left from the last Advance
  int fadeTotal = 0;       // frames of the closing fade; 0 while not fading
  int fadeLeft = 0;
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

struct LogState {
  std::vector<std::string> played;
  std::vector<AudioLogEntry> entries;
};
LogState& L() {
  static LogState s;
  return s;
}

bool Paused(const Voice& v) { return v.link && v.link->paused.load(std::memory_order_relaxed); }
bool Loops(const Voice& v) { return !v.oneShot && v.link && v.link->loop.load(std::memory_order_relaxed); }

double Step(const Voice& v, int rate) {
  float pitch = v.link ? v.link->pitch.load(std::memory_order_relaxed) : 1.0f;
  if (!(pitch > 0)) pitch = 0;
  pitch = std::min(pitch, 4.0f);
  return static_cast<double>(pitch) * v.clip->frequency() / rate;
}

// Moves a voice on by `frames` output frames without producing sound; false once it has ended.
bool AdvanceVoice(Voice& v, double frames, int rate) {
  if (Paused(v)) return true;
  double n = static_cast<double>(v.clip->frameCount());
  if (n <= 0) return false;
  v.pos += Step(v, rate) * frames;
  if (v.pos < n) return true;
  if (!Loops(v)) return false;
  v.pos = std::fmod(v.pos, n);
  return true;
}

// Above 0.8 the signal bends smoothly towards 1 instead of clipping.
float SoftLimit(float x) {
  float a = std::fabs(x);
  if (a <= 0.8f) return x;
  return std::copysign(0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f), x);
}

void MixLocked(Engine& e, float* out, int frames) {
  std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
  const AudioMixer& mixer = AudioMixer::Main();
  for (Voice& v : e.voices) {
    if (Paused(v)) continue;
    const std::vector<float>& s = v.clip->samples();
    const std::size_t n = static_cast<std::size_t>(v.clip->frameCount());
    if (n == 0) {
      v.pos = 1;  // ends below
      continue;
    }
    const bool stereo = v.clip->channels() == 2;
    MixerGroup group = static_cast<MixerGroup>(v.link ? v.link->group.load(std::memory_order_relaxed) : 1);
    float target = v.scale * (v.link ? v.link->volume.load(std::memory_order_relaxed) : 1.0f) * mixer.GroupGain(group);
    target = std::max(0.0f, target);
    float g0 = v.lastGain < 0 ? target : v.lastGain;
    float dg = (target - g0) / static_cast<float>(frames);  // a short ramp: no clicks on volume changes
    const double step = Step(v, e.rate);
    const bool loops = Loops(v);
    double pos = v.pos;
    for (int i = 0; i < frames; ++i) {
      if (pos >= static_cast<double>(n)) {
        if (!loops) break;
        pos = std::fmod(pos, static_cast<double>(n));
      }
      std::size_t i0 = static_cast<std::size_t>(pos);
      std::size_t i1 = i0 + 1 < n ? i0 + 1 : (loops ? 0 : n);  // n: silence after the end
      float frac = static_cast<float>(pos - static_cast<double>(i0));
      float g = g0 + dg * static_cast<float>(i);
      if (stereo) {
        float la = s[2 * i0], ra = s[2 * i0 + 1];
        float lb = i1 < n ? s[2 * i1] : 0.0f, rb = i1 < n ? s[2 * i1 + 1] : 0.0f;
        out[2 * i] += (la + (lb - la) * frac) * g;
        out[2 * i + 1] += (ra + (rb - ra) * frac) * g;
      } else {
        float a = s[i0];
        float b = i1 < n ? s[i1] : 0.0f;
        float x = (a + (b - a) * frac) * g;
        out[2 * i] += x;
        out[2 * i + 1] += x;
      }
      pos += step;
    }
    v.pos = pos;
    v.lastGain = target;
  }
  e.voices.erase(std::remove_if(e.voices.begin(), e.voices.end(),
                                [](const Voice& v) {
                                  return v.clip->frameCount() == 0 ||
                                         (v.pos >= static_cast<double>(v.clip->frameCount()) && !Loops(v));
                                }),
                 e.voices.end());
  // The closing fade: the master falls linearly to silence and stays there.
  if (e.fadeTotal > 0) {
    for (int i = 0; i < frames; ++i) {
      float k = static_cast<float>(e.fadeLeft) / static_cast<float>(e.fadeTotal);
      out[2 * i] *= k;
      out[2 * i + 1] *= k;
      if (e.fadeLeft > 0) --e.fadeLeft;
    }
    if (e.fadeLeft == 0) e.fadedOut.store(true);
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
  std::lock_guard<std::mutex> lock(e.mu);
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
  // Sounds started while silent may hold deferred clips: make them here, not on the device's thread.
  std::vector<std::shared_ptr<const AudioClip>> clips;
  {
    std::lock_guard<std::mutex> lock(e.mu);
    for (const Voice& v : e.voices) clips.push_back(v.clip);
  }
  for (const auto& c : clips) c->Prepare();
  {
    std::lock_guard<std::mutex> lock(e.mu);
    e.device = dev;
    e.output = out;
    e.fadeTotal = e.fadeLeft = 0;
    e.fadedOut = false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Info(std::string("Audio: ") + (driver ? driver : "?") + " driver, " + std::to_string(got.freq) + " Hz, " +
            std::to_string(static_cast<int>(got.channels)) + " channels, " + FormatName(got.format) + ", " +
            std::to_string(static_cast<int>(got.samples)) + "-frame buffers");
  SDL_PauseAudioDevice(dev, 0);
  return out;
}

void Audio::FadeOut() {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.mu);
  if (e.fadeTotal > 0) return;
  e.fadeTotal = e.fadeLeft = std::max(1, static_cast<int>(std::lround(kFadeOutSeconds * e.rate)));
  e.fadedOut = false;
}

void Audio::Close() {
  Engine& e = E();
  if (e.device) {
    // Let the device play the fade before it closes (a running sound cut dead clicks).
    FadeOut();
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (!e.fadedOut.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  SDL_AudioDeviceID dev = 0;
  {
    std::lock_guard<std::mutex> lock(e.mu);
    dev = e.device;
    e.device = 0;
    e.output = AudioOutput::Silent;
    e.fadeTotal = e.fadeLeft = 0;
    e.fadedOut = false;
  }
  if (dev) SDL_CloseAudioDevice(dev);  // waits for a running callback
}

float Audio::PeakBeforeLimiter() { return E().peakBeforeLimiter.load(); }
void Audio::ResetPeakBeforeLimiter() { E().peakBeforeLimiter.store(0); }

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

void Audio::Advance(double seconds) {
  Engine& e = E();
  if (e.output != AudioOutput::Silent || !(seconds > 0)) return;
  std::lock_guard<std::mutex> lock(e.mu);
  double frames = seconds * e.rate + e.silentCarry;
  double whole = std::floor(frames);
  e.silentCarry = frames - whole;
  e.voices.erase(std::remove_if(e.voices.begin(), e.voices.end(),
                                [&](Voice& v) { return !AdvanceVoice(v, whole, e.rate); }),
                 e.voices.end());
}

void Audio::MixForTesting(float* out, int frames) {
  Engine& e = E();
  if (e.output != AudioOutput::Silent || frames <= 0) return;
  std::lock_guard<std::mutex> lock(e.mu);
  MixLocked(e, out, frames);
}

int Audio::activeVoices() {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.mu);
  return static_cast<int>(e.voices.size());
}

void Audio::StopAll() {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.mu);
  e.voices.clear();
}

void Audio::RegisterStateDump(StateDump& dump) {
  dump.Register("audio", [](World&, StateDump::Json& out) {
    StateDump::Json a = StateDump::Json::object();
    a["output"] = OutputName(output());
    for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume"}) {
      float dB = 0;
      AudioMixer::Main().GetFloat(p, dB);
      a[p] = dB;
    }
    a["playing"] = activeVoices();
    std::map<std::string, int> counts;
    for (const std::string& n : AudioLog::Played()) ++counts[n];
    StateDump::Json played = StateDump::Json::object();
    for (auto& [name, n] : counts) played[name] = n;
    a["played"] = played;
    out["audio"] = a;
  });
}

// Voices ----------------------------------------------------------------------------------

namespace detail {

std::uint64_t StartVoice(VoiceStart s) {
  Engine& e = E();
  Voice v;
  v.clip = std::move(s.clip);
  // The device thread must never be the one that makes a deferred clip.
  if (e.output != AudioOutput::Silent) v.clip->Prepare();
  v.link = std::move(s.link);
  v.scale = s.scale;
  v.oneShot = s.oneShot;
  std::lock_guard<std::mutex> lock(e.mu);
  if (e.voices.size() >= kMaxVoices) {
    // The oldest one-shot makes room (else the oldest sound).
    auto it = std::find_if(e.voices.begin(), e.voices.end(), [](const Voice& o) { return o.oneShot; });
    e.voices.erase(it != e.voices.end() ? it : e.voices.begin());
  }
  v.id = e.nextId++;
  e.voices.push_back(std::move(v));
  return e.voices.back().id;
}

void StopVoice(std::uint64_t id) {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.mu);
  e.voices.erase(std::remove_if(e.voices.begin(), e.voices.end(), [&](const Voice& v) { return v.id == id; }),
                 e.voices.end());
}

void StopVoices(const AudioSourceLink* link) {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.mu);
  e.voices.erase(
      std::remove_if(e.voices.begin(), e.voices.end(), [&](const Voice& v) { return v.link.get() == link; }),
      e.voices.end());
}

bool AnyVoice(const AudioSourceLink* link) {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.mu);
  return std::any_of(e.voices.begin(), e.voices.end(), [&](const Voice& v) { return v.link.get() == link; });
}

double VoicePosition(std::uint64_t id) {
  Engine& e = E();
  std::lock_guard<std::mutex> lock(e.mu);
  for (const Voice& v : e.voices)
    if (v.id == id) return v.pos / v.clip->frequency();
  return -1;
}

}  // namespace detail

// Log ----------------------------------------------------------------------------------------

namespace detail {
void LogPlay(AudioLogEntry entry) {
  LogState& s = L();
  if (World* w = World::Current()) {
    entry.time = w->time().time;
    entry.frame = w->time().frameCount;
  }
  if (s.played.size() >= kLogLimit) {
    s.played.erase(s.played.begin(), s.played.begin() + kLogLimit / 4);
    s.entries.erase(s.entries.begin(), s.entries.begin() + kLogLimit / 4);
  }
  s.played.push_back(entry.clip);
  s.entries.push_back(std::move(entry));
}
}  // namespace detail

const std::vector<std::string>& AudioLog::Played() { return L().played; }
const std::vector<AudioLogEntry>& AudioLog::Entries() { return L().entries; }
int AudioLog::Count(std::string_view clip) {
  return static_cast<int>(std::count(L().played.begin(), L().played.end(), clip));
}
void AudioLog::Clear() {
  L().played.clear();
  L().entries.clear();
}

// The per-world system ---------------------------------------------------------------------------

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

void AudioSystem::OnPhase(FramePhase phase) {
  if (phase != FramePhase::EndOfFrame) return;
  for (const Ref<AudioSource>& r : sources_)
    if (AudioSource* s = r.get()) s->SyncToMixer();
  Audio::Advance(world_.time().unscaledDeltaTime);
}

}  // namespace sky
