#include "engine/audio/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace sky {
namespace {

constexpr int kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

// Equal-tempered pitch: semitones from A4 (440 Hz).
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
// A few names used below, as semitones from A4.
enum : int {
  A1 = -36, D2 = -31, E2 = -29, F2 = -28, G2 = -26, A2 = -24, C3 = -21, D3 = -19, E3 = -17, F3 = -16, G3 = -14,
  A3 = -12, B3 = -10, C4 = -9, D4 = -7, E4 = -5, F4 = -4, G4 = -2, A4 = 0, B4 = 2, Cs5 = 4, C5 = 3, D5 = 5, E5 = 7,
  G5 = 10, A5 = 12, Cs6 = 16, C6 = 15, D6 = 17, E6 = 19, G6 = 22, A6 = 24, C7 = 27
};

// A small deterministic noise source (its own, so making sounds never moves the game's random sequence).
struct Noise {
  std::uint32_t state;
  explicit Noise(std::uint32_t seed) : state(seed * 2654435761u + 1u) {}
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) * (2.0f / 4294967295.0f) - 1.0f;
  }
};

struct Envelope {
  double attack = 0.005;  // seconds, linear rise
  double decay = 0;       // seconds, exponential time constant after the attack; 0 holds
  double release = 0.02;  // seconds, linear fall at the end of the note
};

// A mono buffer that notes are added into. A looping buffer wraps notes that
// run past its end around to its start, so the loop joins without a seam.
class Track {
 public:
  static constexpr std::size_t kTail = 4 * kRate;  // room for notes running past the end

  Track(double seconds, bool wraps) : Track(static_cast<std::size_t>(std::llround(seconds * kRate)), wraps) {}
  Track(std::size_t samples, bool wraps) : n_(samples), s_(samples + kTail + 64, 0.0f), wraps_(wraps) {}

  // A sine partial of constant pitch. With `beat` > 0 it is a pair of sines
  // `beat` Hz apart around `freq` (a slow chorus), made as one sine under a slow
  // cosine. The envelope is evaluated every 32 samples and ramped in between;
  // the sine runs as four interleaved rotating phasors (cheap and exact).
  void Tone(double start, double length, double freq, double amp, const Envelope& env, double beat = 0) {
    const std::size_t n = std::min(static_cast<std::size_t>(length * kRate), kTail);
    if (n == 0 || amp == 0) return;
    const std::size_t at = Start(start);
    if (at >= n_) return;
    float* out = s_.data() + at;
    const double w = kTwoPi * freq / kRate;
    // Four phasors, each a sample apart, each turned by four samples per step.
    double r0 = 1, i0 = 0, r1 = std::cos(w), i1 = std::sin(w), r2 = std::cos(2 * w), i2 = std::sin(2 * w),
           r3 = std::cos(3 * w), i3 = std::sin(3 * w);
    const double c4 = std::cos(4 * w), s4 = std::sin(4 * w);
    const std::size_t a = static_cast<std::size_t>(env.attack * kRate);
    const std::size_t r = std::min(n, static_cast<std::size_t>(env.release * kRate));
    auto gain = [&](std::size_t i) {
      if (i >= n) return 0.0;
      double g = amp;
      if (i < a) g *= static_cast<double>(i) / static_cast<double>(a);
      else if (env.decay > 0) g *= std::exp(-static_cast<double>(i - a) / (env.decay * kRate));
      if (r > 0 && i + r > n) g *= static_cast<double>(n - std::min(i, n)) / static_cast<double>(r);
      if (beat > 0) g *= 2 * std::cos(3.141592653589793 * beat * static_cast<double>(i) / kRate);
      return g;
    };
    constexpr std::size_t kBlock = 64;
    float wave[kBlock];
    double g0 = gain(0);
    // Whole blocks (the buffer has room past the end); the gain is 0 beyond the note.
    for (std::size_t b = 0; b < n; b += kBlock) {
      const double g1 = gain(b + kBlock);
      const float gs = static_cast<float>(g0), dg = static_cast<float>((g1 - g0) / kBlock);
      for (std::size_t i = 0; i < kBlock; i += 4) {
        wave[i] = static_cast<float>(i0), wave[i + 1] = static_cast<float>(i1);
        wave[i + 2] = static_cast<float>(i2), wave[i + 3] = static_cast<float>(i3);
        double t0 = r0 * c4 - i0 * s4, t1 = r1 * c4 - i1 * s4, t2 = r2 * c4 - i2 * s4, t3 = r3 * c4 - i3 * s4;
        i0 = r0 * s4 + i0 * c4, i1 = r1 * s4 + i1 * c4, i2 = r2 * s4 + i2 * c4, i3 = r3 * s4 + i3 * c4;
        r0 = t0, r1 = t1, r2 = t2, r3 = t3;
      }
      float* o = out + b;
      for (std::size_t i = 0; i < kBlock; ++i) o[i] += (gs + dg * static_cast<float>(i)) * wave[i];
      g0 = g1;
      if ((b / kBlock) % 16 == 15) {
        auto norm = [](double& re, double& im) {
          double m = 1.0 / std::sqrt(re * re + im * im);
          re *= m, im *= m;
        };
        norm(r0, i0), norm(r1, i1), norm(r2, i2), norm(r3, i3);
      }
    }
  }

  // A partial whose pitch glides exponentially from f0 to f1 over `glide` seconds, then holds.
  void Sweep(double start, double length, double f0, double f1, double glide, double amp, const Envelope& env) {
    std::size_t n = static_cast<std::size_t>(length * kRate);
    std::size_t g = std::max<std::size_t>(1, static_cast<std::size_t>(glide * kRate));
    const double ratio = std::pow(f1 / f0, 1.0 / static_cast<double>(g));
    double f = f0, phase = 0;
    float* out = Span(start, n);
    if (!out) return;
    EnvelopeWalk e(env, n);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] += static_cast<float>(amp * e.Next(i) * std::sin(phase));
      phase += kTwoPi * f / kRate;
      if (phase > kTwoPi) phase -= kTwoPi;
      if (i < g) f *= ratio;
    }
  }

  // Noise through a state-variable filter: low-pass below `cutoff` (q = 0), or
  // band-pass around it (q > 0, larger is narrower).
  void Noisy(double start, double length, double cutoff, double q, double amp, const Envelope& env, std::uint32_t seed) {
    std::size_t n = static_cast<std::size_t>(length * kRate);
    Noise rng(seed);
    const double f = 2.0 * std::sin(3.141592653589793 * std::min(cutoff, kRate / 6.0) / kRate);
    const double damp = q > 0 ? 1.0 / q : 1.4;
    double low = 0, band = 0;
    float* out = Span(start, n);
    if (!out) return;
    EnvelopeWalk e(env, n);
    for (std::size_t i = 0; i < n; ++i) {
      double x = rng.Next();
      low += f * band;
      double high = x - low - damp * band;
      band += f * high;
      double y = q > 0 ? band : low;
      out[i] += static_cast<float>(amp * e.Next(i) * y);
    }
  }

  // A plucked or struck note: a fundamental with softer, faster-fading overtones.
  void Pluck(double start, double length, double freq, double amp, double decay, std::initializer_list<double> overtones) {
    Tone(start, length, freq, amp, {0.003, decay, std::min(0.08, length / 3)});
    int k = 2;
    for (double o : overtones) {
      // Overtones fade k times faster, so they stop early (after four time constants).
      double len = std::min(length, 4 * decay / k);
      Tone(start, len, freq * k, amp * o, {0.002, decay / k, std::min(0.08, len / 3)});
      ++k;
    }
  }

  // Scales so the largest sample is `peak`, and makes sure the ends are silent.
  std::vector<float> Finish(float peak) {
    if (wraps_) {
      for (std::size_t i = n_; i < s_.size(); ++i) s_[(i - n_) % n_] += s_[i];
    }
    s_.resize(n_);
    float p = 0;
    for (float v : s_) p = std::max(p, std::fabs(v));
    if (p > 0)
      for (float& v : s_) v *= peak / p;
    if (!wraps_) {
      std::size_t fade = std::min<std::size_t>(s_.size() / 2, 96);
      for (std::size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(fade);
        s_[i] *= k;
        s_[s_.size() - 1 - i] *= k;
      }
    }
    return std::move(s_);
  }

  std::size_t size() const { return n_; }

 private:
  struct EnvelopeWalk {
    EnvelopeWalk(const Envelope& env, std::size_t n)
        : a(static_cast<std::size_t>(env.attack * kRate)),
          r(std::min(n, static_cast<std::size_t>(env.release * kRate))),
          n(n),
          k(env.decay > 0 ? std::exp(-1.0 / (env.decay * kRate)) : 1.0) {}
    double Next(std::size_t i) {
      double v;
      if (i < a) {
        v = static_cast<double>(i) / static_cast<double>(a);
      } else {
        v = level;
        level *= k;
      }
      if (r > 0 && i + r >= n) v *= static_cast<double>(n - i) / static_cast<double>(r);
      return v;
    }
    std::size_t a, r, n;
    double k;
    double level = 1;
  };

  std::size_t Start(double seconds) const { return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * kRate)); }
  // Where a note of n samples starting at `seconds` is written, or null if it starts past the end.
  float* Span(double seconds, std::size_t& n) {
    std::size_t at = Start(seconds);
    if (at >= n_) return nullptr;
    n = std::min(n, kTail);
    return s_.data() + at;
  }

  std::size_t n_;
  std::vector<float> s_;
  bool wraps_;
};

// The effects --------------------------------------------------------------------------------

std::vector<float> MakeJump() {
  Track t(0.26, false);
  Envelope body{0.004, 0.075, 0.03};
  t.Sweep(0, 0.26, 320, 820, 0.15, 1.0, body);
  t.Sweep(0, 0.26, 640, 1640, 0.15, 0.18, {0.004, 0.05, 0.03});
  t.Noisy(0, 0.16, 1800, 0, 0.35, {0.012, 0.04, 0.04}, 11);
  return t.Finish(0.62f);
}

std::vector<float> MakeLand() {
  Track t(0.3, false);
  t.Sweep(0, 0.3, 150, 46, 0.12, 1.0, {0.002, 0.075, 0.05});
  t.Noisy(0, 0.12, 900, 0, 1.6, {0.001, 0.022, 0.04}, 23);
  return t.Finish(0.75f);
}

std::vector<float> MakeFootstep(int which) {
  struct Step {
    double band, q, decay, thump, thumpAmp;
    std::uint32_t seed;
  };
  // A soft scuff, a duller heel, a brighter tap.
  static constexpr Step kSteps[] = {
      {1500, 1.2, 0.020, 95, 0.55, 101},
      {850, 1.0, 0.028, 78, 0.85, 202},
      {2600, 1.6, 0.014, 125, 0.35, 303},
  };
  const Step& s = kSteps[which];
  Track t(0.12, false);
  t.Noisy(0, 0.12, s.band, s.q, 1.0, {0.0015, s.decay, 0.03}, s.seed);
  t.Tone(0, 0.08, s.thump, s.thumpAmp, {0.001, 0.02, 0.03});
  return t.Finish(0.42f);
}

std::vector<float> MakeHeightBonus() {
  Track t(0.75, false);
  const int notes[] = {C6, E6, G6, C7};
  for (int i = 0; i < 4; ++i) {
    double start = 0.055 * i;
    t.Pluck(start, 0.75 - start, Note(notes[i]), 0.8, i == 3 ? 0.22 : 0.11, {0.25, 0.08});
  }
  return t.Finish(0.7f);
}

std::vector<float> MakeJumpBonus() {
  Track t(0.5, false);
  const int notes[] = {G5, D6};
  for (int i = 0; i < 2; ++i) {
    double start = 0.085 * i, f = Note(notes[i]);
    t.Sweep(start, 0.5 - start, f * 0.8, f, 0.018, 1.0, {0.003, i ? 0.14 : 0.06, 0.06});
    t.Sweep(start, 0.5 - start, f * 1.6, f * 2, 0.018, 0.22, {0.003, 0.05, 0.06});
  }
  t.Pluck(0.17, 0.33, Note(D6) * 2, 0.25, 0.06, {});  // a little sparkle on top
  return t.Finish(0.7f);
}

std::vector<float> MakeWinBonus() {
  Track t(1.45, false);
  const int run[] = {G4, C5, E5, G5};
  for (int i = 0; i < 4; ++i) t.Pluck(0.09 * i, 0.45, Note(run[i]), 0.7, 0.15, {0.4, 0.18});
  const int chord[] = {C5, E5, G5, C6};
  for (int n : chord) {
    double f = Note(n);
    Envelope pad{0.02, 0.5, 0.25};
    t.Tone(0.36, 1.09, f, 0.32, pad, f * 0.003);
    t.Tone(0.36, 1.09, f * 2, 0.07, pad);
  }
  return t.Finish(0.8f);
}

std::vector<float> MakeRebirthBonus() {
  Track t(1.75, false);
  const int pad[] = {A3, E4, A4, Cs5};
  for (int n : pad) {
    double f = Note(n);
    Envelope swell{0.45, 0, 0.6};
    t.Tone(0, 1.75, f, 0.16, swell, f * 0.002);
  }
  const int rise[] = {A4, Cs5, E5, A5, Cs6, E6, A6};
  for (int i = 0; i < 7; ++i) {
    double start = 0.07 * i;
    t.Pluck(start, std::min(0.8, 1.75 - start), Note(rise[i]), 0.45, i == 6 ? 0.3 : 0.16, {0.2});
  }
  t.Noisy(0, 0.9, 2500, 0, 0.1, {0.5, 0, 0.35}, 404);  // a breath of air under the rise
  return t.Finish(0.75f);
}

std::vector<float> MakeButtonClick() {
  Track t(0.06, false);
  t.Tone(0, 0.06, 1250, 1.0, {0.0005, 0.011, 0.02});
  t.Tone(0, 0.04, 2500, 0.3, {0.0005, 0.006, 0.015});
  t.Noisy(0, 0.015, 6000, 0, 0.3, {0.0003, 0.003, 0.005}, 505);
  return t.Finish(0.5f);
}

// The music ------------------------------------------------------------------------------------
// Eight bars at 90 beats a minute (a beat is exactly 32000 samples): a soft
// pad, a plucked arpeggio and a round bass over C – Am – F – G – C – Em – Dm – G.
std::vector<float> MakeMusic() {
  constexpr std::size_t kBeat = 32000;
  constexpr double beat = static_cast<double>(kBeat) / kRate;
  constexpr int kBars = 8;
  Track t(kBeat * 4 * kBars, true);
  struct Chord {
    int pad[3];
    int bass;
  };
  static constexpr Chord kChords[kBars] = {
      {{C4, E4, G4}, C3}, {{A3, C4, E4}, A2}, {{F3, A3, C4}, F2}, {{G3, B3, D4}, G2},
      {{C4, E4, G4}, C3}, {{G3, B3, E4}, E2}, {{F3, A3, D4}, D2}, {{G3, B3, D4}, G2},
  };
  static constexpr int kArpA[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  static constexpr int kArpB[8] = {0, 2, 1, 3, 2, 3, 1, 2};
  const double bar = 4 * beat;
  for (int b = 0; b < kBars; ++b) {
    const Chord& ch = kChords[b];
    double at = b * bar;
    // Pad: two slightly detuned voices per note, crossfading into the next chord.
    for (int n : ch.pad) {
      double f = Note(n);
      Envelope env{0.5, 0, 0.75};
      t.Tone(at, bar + 0.6, f, 0.10, env, f * 0.0024);
    }
    // Bass on beats one and three.
    for (int k : {0, 2}) t.Pluck(at + k * beat, 1.1, Note(ch.bass), 0.42, 0.45, {0.22});
    // Arpeggio in eighths, an octave above the pad, the chord's root on top.
    const int tones[4] = {ch.pad[0] + 12, ch.pad[1] + 12, ch.pad[2] + 12, ch.pad[0] + 24};
    const int* pattern = b < 4 ? kArpA : kArpB;
    for (int i = 0; i < 8; ++i) {
      double amp = (i == 0 ? 0.22 : i % 2 == 0 ? 0.17 : 0.13);
      t.Pluck(at + i * beat / 2, 0.85, Note(tones[pattern[i]]), amp, 0.32, {0.3});
    }
  }
  return t.Finish(0.32f);  // well under the effects: it plays all the time
}

struct Recipe {
  std::string_view name;
  std::vector<float> (*make)();
};
const Recipe kRecipes[] = {
    {"Jump", MakeJump},
    {"Land", MakeLand},
    {"Footstep1", [] { return MakeFootstep(0); }},
    {"Footstep2", [] { return MakeFootstep(1); }},
    {"Footstep3", [] { return MakeFootstep(2); }},
    {"HeightBonus", MakeHeightBonus},
    {"JumpBonus", MakeJumpBonus},
    {"WinBonus", MakeWinBonus},
    {"RebirthBonus", MakeRebirthBonus},
    {"ButtonClick", MakeButtonClick},
    {"Music", MakeMusic},
};

struct Cache {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
};
Cache& C() {
  static Cache c;
  return c;
}

}  // namespace

namespace Sounds {

std::shared_ptr<AudioClip> Generate(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (r.name == name) return AudioClip::Create(std::string(name), r.make());
  return nullptr;
}

std::shared_ptr<AudioClip> Get(std::string_view name) {
  Cache& c = C();
  std::lock_guard<std::mutex> lock(c.mu);
  auto it = c.clips.find(name);
  if (it != c.clips.end()) return it->second;
  auto clip = Generate(name);
  if (clip) c.clips.emplace(std::string(name), clip);
  return clip;
}

const std::vector<std::string_view>& Names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const Recipe& r : kRecipes) v.push_back(r.name);
    return v;
  }();
  return names;
}

void GenerateAll() {
  for (std::string_view n : Names()) Get(n);
}

}  // namespace Sounds
}  // namespace sky
