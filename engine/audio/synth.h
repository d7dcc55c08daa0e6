#pragma once
// Synthesis primitives for generated sounds (no recorded assets): a buffer of
// one or two channels that notes are added into, sine partials, gliding
// partials, filtered noise and plucked notes, then scaled to a peak.
//
// Everything is deterministic: noise comes from its own small generator, never
// from the game's random source.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace sky::synth {

constexpr int kRate = AudioClip::kSampleRate;

// Equal-tempered pitch in Hz: semitones from A4 (440 Hz).
double Note(int semitonesFromA4);
// Note names as semitones from A4 ("s" is sharp).
enum : int {
  C1 = -45, Cs1 = -44, D1 = -43, Ds1 = -42, E1 = -41, F1 = -40, Fs1 = -39, G1 = -38, Gs1 = -37, A1 = -36, As1 = -35, B1 = -34,
  C2 = -33, Cs2 = -32, D2 = -31, Ds2 = -30, E2 = -29, F2 = -28, Fs2 = -27, G2 = -26, Gs2 = -25, A2 = -24, As2 = -23, B2 = -22,
  C3 = -21, Cs3 = -20, D3 = -19, Ds3 = -18, E3 = -17, F3 = -16, Fs3 = -15, G3 = -14, Gs3 = -13, A3 = -12, As3 = -11, B3 = -10,
  C4 = -9, Cs4 = -8, D4 = -7, Ds4 = -6, E4 = -5, F4 = -4, Fs4 = -3, G4 = -2, Gs4 = -1, A4 = 0, As4 = 1, B4 = 2,
  C5 = 3, Cs5 = 4, D5 = 5, Ds5 = 6, E5 = 7, F5 = 8, Fs5 = 9, G5 = 10, Gs5 = 11, A5 = 12, As5 = 13, B5 = 14,
  C6 = 15, Cs6 = 16, D6 = 17, Ds6 = 18, E6 = 19, F6 = 20, Fs6 = 21, G6 = 22, Gs6 = 23, A6 = 24, As6 = 25, B6 = 26,
  C7 = 27, Cs7 = 28, D7 = 29, Ds7 = 30, E7 = 31, F7 = 32, Fs7 = 33, G7 = 34, Gs7 = 35, A7 = 36, As7 = 37, B7 = 38,
};

// A small deterministic noise source (xorshift), −1 … 1.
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

// A buffer notes are added into, mono or stereo. A wrapping buffer (a loop)
// carries notes that run past its end round to its start, so the loop joins
// without a seam. `pan` places a note: −1 left only, 0 both channels at full
// level, +1 right only (a mono buffer ignores it). Times and lengths are in
// seconds; a note is at most kTail long.
class Track {
 public:
  static constexpr std::size_t kTail = 4 * kRate;

  Track(double seconds, bool wraps, int channels = 1);
  Track(std::size_t frames, bool wraps, int channels = 1);

  // A sine partial of constant pitch. With `beat` > 0 it is a pair of sines
  // `beat` Hz apart around `freq` (a slow chorus).
  void Tone(double start, double length, double freq, double amp, const Envelope& env, double beat = 0,
            double pan = 0);
  // A partial whose pitch glides exponentially from f0 to f1 over `glide` seconds, then holds.
  void Sweep(double start, double length, double f0, double f1, double glide, double amp, const Envelope& env,
             double pan = 0);
  // Noise through a state-variable filter: low-pass below `cutoff` (q = 0), or
  // band-pass around it (q > 0, larger is narrower).
  void Noisy(double start, double length, double cutoff, double q, double amp, const Envelope& env,
             std::uint32_t seed, double pan = 0);
  // A plucked or struck note: a fundamental with softer, faster-fading overtones
  // (the second, third ... harmonic at the given relative levels).
  void Pluck(double start, double length, double freq, double amp, double decay,
             std::initializer_list<double> overtones, double pan = 0);

  // Scales so the largest sample is `peak` (0 leaves the level alone), fades
  // the ends of a buffer that does not wrap, and returns the samples
  // (interleaved when stereo). The track is empty afterwards.
  std::vector<float> Finish(float peak);

  std::size_t frames() const { return n_; }
  int channels() const { return channels_; }

 private:
  // Where a note of n frames starting at `seconds` is written, or npos if it starts past the end.
  std::size_t Start(double seconds) const;
  void Add(std::size_t at, std::size_t i, double value, float left, float right);

  std::size_t n_;
  int channels_;
  std::vector<float> s_[2];
  bool wraps_;
};

}  // namespace sky::synth
