/*
 * Builds sounds by adding notes into one float buffer per channel, then turns the buffer into
 * finished samples. Sines, sweeps and filtered noise each find a start frame, cut their length to
 * kTail and add onto what is already there, so notes overlap freely; a plucked note is a sum of
 * sines. Finish comes last: it folds or cuts the tail past the nominal end, scales, fades,
 * interleaves and leaves the track with no frames.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace sky::synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

// Per-channel levels of a pan position: the centre keeps both at full level.
void PanGains(double pan, int channels, float& left, float& right) {
  if (channels == 1) {
    left = 1, right = 0;
    return;
  }
  pan = std::clamp(pan, -1.0, 1.0);
  // Only the far side is turned down: pan 0.5 gives left 0.5 and right 1, pan −0.25 gives left 1
  // and right 0.75.
  left = static_cast<float>(pan <= 0 ? 1.0 : 1.0 - pan);
  right = static_cast<float>(pan >= 0 ? 1.0 : 1.0 + pan);
}

// An envelope evaluated sample by sample (attack, exponential decay, release).
struct EnvelopeWalk {
  // r is capped by the parameter n, not the member, which is initialised after it. A release
  // longer than the note then fades across all of it. k brings the level to 1/e after `decay`
  // seconds.
  EnvelopeWalk(const Envelope& env, std::size_t n)
      : a(static_cast<std::size_t>(env.attack * kRate)),
        r(std::min(n, static_cast<std::size_t>(env.release * kRate))),
        n(n),
        k(env.decay > 0 ? std::exp(-1.0 / (env.decay * kRate)) : 1.0) {}
  // Call with i = 0, 1, 2 ... in turn: level is a running product, so a skipped or repeated index
  // would shift the decay.
  double Next(std::size_t i) {
    double v;
    if (i < a) {
      v = static_cast<double>(i) / static_cast<double>(a);
    } else {
      v = level;
      level *= k;
    }
    // With n = 100 and r = 20 this factor is 1 at i = 80, 0.5 at i = 90 and 0.05 at i = 99.
    if (r > 0 && i + r >= n) v *= static_cast<double>(n - i) / static_cast<double>(r);
    return v;
  }
  std::size_t a, r, n;
  double k;
  double level = 1;
};

}  // namespace

// Twelve semitones double the pitch: 12 gives 880 Hz, −12 gives 220 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

Track::Track(double seconds, bool wraps, int channels)
    : Track(static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * kRate)), wraps, channels) {}

Track::Track(std::size_t frames, bool wraps, int channels)
    : n_(frames), channels_(channels == 2 ? 2 : 1), wraps_(wraps) {
  // Notes start before n_ and last at most kTail frames; the extra 64 take Tone's last block,
  // which is written whole. This room lets the adding loops go without bounds checks.
  for (int c = 0; c < channels_; ++c) s_[c].assign(frames + kTail + 64, 0.0f);
}

// A negative time becomes frame 0; at or past the end, kNowhere tells the caller to add nothing.
std::size_t Track::Start(double seconds) const {
  std::size_t at = static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * kRate));
  return at >= n_ ? kNowhere : at;
}

void Track::Add(std::size_t at, std::size_t i, double value, float l, float r) {
  const float v = static_cast<float>(value);
  s_[0][at + i] += l * v;
  if (channels_ == 2) s_[1][at + i] += r * v;
}

// The envelope is evaluated every 64 samples and ramped in between; the sine
// runs as four interleaved rotating phasors (cheap and exact), renormalised now
// and then so rounding never changes its level.
void Track::Tone(double start, double length, double freq, double amp, const Envelope& env, double beat,
                 double pan) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(0.0, length) * kRate), kTail);
  if (n == 0 || amp == 0) return;
  const std::size_t at = Start(start);
  if (at == kNowhere) return;
  float gl, gr;
  PanGains(pan, channels_, gl, gr);
  float* outL = s_[0].data() + at;
  float* outR = channels_ == 2 ? s_[1].data() + at : nullptr;
  const double w = kTwoPi * freq / kRate;
  // The phasors start at angles 0, w, 2w and 3w and each turns by 4w, so in rotation they yield
  // sin(0), sin(w), sin(2w) ... without a sine call per sample.
  double r0 = 1, i0 = 0, r1 = std::cos(w), i1 = std::sin(w), r2 = std::cos(2 * w), i2 = std::sin(2 * w),
         r3 = std::cos(3 * w), i3 = std::sin(3 * w);
  const double c4 = std::cos(4 * w), s4 = std::sin(4 * w);
  const std::size_t a = static_cast<std::size_t>(env.attack * kRate);
  const std::size_t r = std::min(n, static_cast<std::size_t>(env.release * kRate));
  // Computed from i alone, because only block edges are asked for.
  auto gain = [&](std::size_t i) {
    if (i >= n) return 0.0;
    double g = amp;
    if (i < a) g *= static_cast<double>(i) / static_cast<double>(a);
    else if (env.decay > 0) g *= std::exp(-static_cast<double>(i - a) / (env.decay * kRate));
    if (r > 0 && i + r > n) g *= static_cast<double>(n - std::min(i, n)) / static_cast<double>(r);
    // 2·cos(x)·sin(y) equals sin(y + x) + sin(y − x): 440 Hz with a beat of 2 becomes 439 and 441
    // Hz, each at level amp.
    if (beat > 0) g *= 2 * std::cos(kPi * beat * static_cast<double>(i) / kRate);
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
      // The new real parts wait in t0 to t3 because the next line still needs the old ones.
      double t0 = r0 * c4 - i0 * s4, t1 = r1 * c4 - i1 * s4, t2 = r2 * c4 - i2 * s4, t3 = r3 * c4 - i3 * s4;
      i0 = r0 * s4 + i0 * c4, i1 = r1 * s4 + i1 * c4, i2 = r2 * s4 + i2 * c4, i3 = r3 * s4 + i3 * c4;
      r0 = t0, r1 = t1, r2 = t2, r3 = t3;
    }
    for (std::size_t i = 0; i < kBlock; ++i) wave[i] *= gs + dg * static_cast<float>(i);
    float* o = outL + b;
    for (std::size_t i = 0; i < kBlock; ++i) o[i] += gl * wave[i];
    if (outR) {
      o = outR + b;
      for (std::size_t i = 0; i < kBlock; ++i) o[i] += gr * wave[i];
    }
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

void Track::Sweep(double start, double length, double f0, double f1, double glide, double amp,
                  const Envelope& env, double pan) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(0.0, length) * kRate), kTail);
  const std::size_t at = Start(start);
  if (n == 0 || at == kNowhere || !(f0 > 0) || !(f1 > 0)) return;
  const std::size_t g = std::max<std::size_t>(1, static_cast<std::size_t>(glide * kRate));
  // Applied g times, ratio turns f0 into f1. As g is at least 1, a glide of 0 reaches f1 after one
  // sample.
  const double ratio = std::pow(f1 / f0, 1.0 / static_cast<double>(g));
  double f = f0, phase = 0;
  float gl, gr;
  PanGains(pan, channels_, gl, gr);
  EnvelopeWalk e(env, n);
  for (std::size_t i = 0; i < n; ++i) {
    Add(at, i, amp * e.Next(i) * std::sin(phase), gl, gr);
    // Accumulating the phase lets f change without a jump in the wave.
    phase += kTwoPi * f / kRate;
    if (phase > kTwoPi) phase -= kTwoPi;
    if (i < g) f *= ratio;
  }
}

void Track::Noisy(double start, double length, double cutoff, double q, double amp, const Envelope& env,
                  std::uint32_t seed, double pan) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(0.0, length) * kRate), kTail);
  const std::size_t at = Start(start);
  if (n == 0 || at == kNowhere) return;
  Noise rng(seed);
  // The cap at a sixth of the rate keeps f at or below 2·sin(π/6) = 1; this filter form becomes
  // unstable when the coefficient grows too large.
  const double f = 2.0 * std::sin(kPi * std::min(cutoff, kRate / 6.0) / kRate);
  const double damp = q > 0 ? 1.0 / q : 1.4;
  double low = 0, band = 0;
  float gl, gr;
  PanGains(pan, channels_, gl, gr);
  EnvelopeWalk e(env, n);
  for (std::size_t i = 0; i < n; ++i) {
    double x = rng.Next();
    // The order matters: low uses the old band, high the new low, and band the new high.
    low += f * band;
    double high = x - low - damp * band;
    band += f * high;
    double y = q > 0 ? band : low;
    Add(at, i, amp * e.Next(i) * y, gl, gr);
  }
}

void Track::Pluck(double start, double length, double freq, double amp, double decay,
                  std::initializer_list<double> overtones, double pan) {
  Tone(start, length, freq, amp, {0.003, decay, std::min(0.08, length / 3)}, 0, pan);
  int k = 2;
  for (double o : overtones) {
    // Overtones fade k times faster, so they stop early (after four time constants).
    double len = std::min(length, 4 * decay / k);
    // With decay 0.6 and length 2, the second harmonic has a time constant of 0.3 s and stops at
    // 1.2 s, the third 0.2 s and 0.8 s.
    Tone(start, len, freq * k, amp * o, {0.002, decay / k, std::min(0.08, len / 3)}, 0, pan);
    ++k;
  }
}

std::vector<float> Track::Finish(float peak) {
  for (int c = 0; c < channels_; ++c) {
    std::vector<float>& s = s_[c];
    // Folding comes before the peak is measured, since overlap can raise the level. The modulo
    // carries a long tail round repeatedly: with n_ = 100, frame 250 lands on 50.
    if (wraps_ && n_ > 0)
      for (std::size_t i = n_; i < s.size(); ++i) s[(i - n_) % n_] += s[i];
    s.resize(n_);
  }
  float p = 0;
  for (int c = 0; c < channels_; ++c)
    for (float v : s_[c]) p = std::max(p, std::fabs(v));
  // Both channels share one factor, which keeps the stereo balance; silence (p = 0) is not
  // divided.
  if (p > 0 && peak > 0)
    for (int c = 0; c < channels_; ++c)
      for (float& v : s_[c]) v *= peak / p;
  if (!wraps_) {
    // At most half the length, so the two ramps cannot overlap.
    const std::size_t fade = std::min<std::size_t>(n_ / 2, 96);
    for (int c = 0; c < channels_; ++c)
      for (std::size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(fade);
        s_[c][i] *= k;
        s_[c][n_ - 1 - i] *= k;
      }
  }
  std::vector<float> out;
  if (channels_ == 1) {
    out = std::move(s_[0]);
  } else {
    out.resize(2 * n_);
    for (std::size_t i = 0; i < n_; ++i) {
      out[2 * i] = s_[0][i];
      out[2 * i + 1] = s_[1][i];
    }
  }
  s_[0].clear(), s_[1].clear();
  n_ = 0;
  return out;
}

}  // namespace sky::synth
