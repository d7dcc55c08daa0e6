#include "game/core/music.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/audio/synth.h"

namespace game {
namespace {

using namespace sky::synth;

constexpr double kBeat = static_cast<double>(kMusicBeatFrames) / kRate;  // seconds
constexpr double kBar = 4 * kBeat;

// The finished piece's peak, after a gentle compressor has evened it out.
constexpr float kMusicPeak = 0.36f;

// Evens the level out (stereo-linked, 3:1 above a threshold a few dB under the
// peak, fast attack, slow release), so the music can sit louder under the
// effects without its peaks eating their headroom. The detector runs once round
// the loop first, so the start meets the end with the same gain.
void Compress(std::vector<float>& s) {
  const std::size_t frames = s.size() / 2;
  if (frames == 0) return;
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  if (peak <= 0) return;
  const float threshold = 0.45f * peak;
  const float attack = 1.0f - std::exp(-1.0f / (0.005f * kRate));
  const float release = 1.0f - std::exp(-1.0f / (0.2f * kRate));
  float env = 0;
  auto follow = [&](std::size_t i) {
    const float x = std::max(std::fabs(s[2 * i]), std::fabs(s[2 * i + 1]));
    env += (x > env ? attack : release) * (x - env);
  };
  for (std::size_t i = 0; i < frames; ++i) follow(i);
  for (std::size_t i = 0; i < frames; ++i) {
    follow(i);
    if (env > threshold) {
      const float g = std::pow(env / threshold, 1.0f / 3.0f - 1.0f);
      s[2 * i] *= g;
      s[2 * i + 1] *= g;
    }
  }
}

struct Chord {
  int pad[4];  // the fourth is 0 for a triad
  int bass;
};

// A note of a melody: start and length in beats from the section's start.
struct MelodyNote {
  double at, beats;
  int note;
};

struct Section {
  Chord chords[8];
  std::vector<MelodyNote> lead;
  enum class Arp { None, Eighths, EighthsB, Sixteenths } arp;
  bool bass, shaker, kick, bells, secondVoice;
};

const Section kSections[] = {
    // A "morning"
    {{{{C4, E4, G4, 0}, C3}, {{A3, C4, E4, 0}, A2}, {{F3, A3, C4, 0}, F2}, {{G3, B3, D4, 0}, G2},
      {{C4, E4, G4, 0}, C3}, {{G3, B3, E4, 0}, E2}, {{F3, A3, D4, 0}, D2}, {{G3, B3, D4, 0}, G2}},
     {{0, 1, E5}, {1, 1, G5}, {2, 1.5, C6}, {3.5, 0.5, B5}, {4, 2, A5}, {6, 2, E5},
      {8, 1, F5}, {9, 1, A5}, {10, 1, C6}, {11, 1, A5}, {12, 3, G5},
      {16, 1, E5}, {17, 1, G5}, {18, 1, C6}, {19, 1, D6}, {20, 2, E6}, {22, 2, B5},
      {24, 1, A5}, {25, 1, F5}, {26, 1, D5}, {27, 1, F5}, {28, 2, G5}, {30, 2, D5}},
     Section::Arp::Eighths, true, false, false, false, false},
    // B "climb"
    {{{{F3, A3, C4, 0}, F2}, {{G3, B3, D4, 0}, G2}, {{G3, B3, E4, 0}, E2}, {{A3, C4, E4, 0}, A2},
      {{F3, A3, D4, 0}, D2}, {{G3, B3, D4, 0}, G2}, {{C4, E4, G4, 0}, C3}, {{C4, E4, G4, 0}, C3}},
     {{0, 1.5, C6}, {1.5, 0.5, A5}, {2, 2, F5}, {4, 1.5, D6}, {5.5, 0.5, B5}, {6, 2, G5},
      {8, 1, E6}, {9, 1, D6}, {10, 1, B5}, {11, 1, G5}, {12, 3, A5}, {15, 1, C6},
      {16, 1.5, D6}, {17.5, 0.5, C6}, {18, 1, A5}, {19, 1, F5}, {20, 1, G5}, {21, 1, B5}, {22, 1, D6}, {23, 1, F6},
      {24, 4, E6}, {28, 1, G5}, {29, 1, C6}, {30, 2, E6}},
     Section::Arp::EighthsB, true, true, false, false, false},
    // C "up high"
    {{{{A3, C4, E4, 0}, A2}, {{F3, A3, C4, 0}, F2}, {{C4, E4, G4, 0}, C3}, {{G3, B3, D4, 0}, G2},
      {{A3, C4, E4, 0}, A2}, {{F3, A3, C4, 0}, F2}, {{G3, B3, D4, 0}, G2}, {{G3, B3, D4, 0}, G2}},
     {{0, 0.5, A5}, {0.5, 0.5, C6}, {1, 1.5, E6}, {2.5, 0.5, D6}, {3, 1, C6}, {4, 1, C6}, {5, 1, A5}, {6, 2, F6},
      {8, 1.5, E6}, {9.5, 0.5, D6}, {10, 1, C6}, {11, 1, G5}, {12, 2, D6}, {14, 1, B5}, {15, 1, G5},
      {16, 0.5, A5}, {16.5, 0.5, C6}, {17, 1, E6}, {18, 2, A6}, {20, 1, G6}, {21, 1, F6}, {22, 1, E6}, {23, 1, C6},
      {24, 2, D6}, {26, 2, G6}, {28, 1, F6}, {29, 1, D6}, {30, 2, B5}},
     Section::Arp::Sixteenths, true, true, true, false, false},
    // D "clouds"
    {{{{F3, A3, C4, E4}, F2}, {{E3, G3, B3, D4}, E2}, {{D3, F3, A3, C4}, D2}, {{G3, C4, D4, 0}, G2},
      {{F3, A3, C4, E4}, F2}, {{E3, G3, B3, D4}, E2}, {{D3, F3, A3, C4}, D2}, {{G3, B3, D4, F4}, G2}},
     {{16, 3, E6}, {20, 3, D6}, {24, 3, C6}, {28, 2, B5}, {30, 2, D6}},
     Section::Arp::None, false, false, false, true, false},
    // A' "again"
    {{{{C4, E4, G4, 0}, C3}, {{A3, C4, E4, 0}, A2}, {{F3, A3, C4, 0}, F2}, {{G3, B3, D4, 0}, G2},
      {{C4, E4, G4, 0}, C3}, {{G3, B3, E4, 0}, E2}, {{F3, A3, D4, 0}, D2}, {{G3, B3, D4, 0}, G2}},
     {{0, 1, E5}, {1, 1, G5}, {2, 1.5, C6}, {3.5, 0.5, B5}, {4, 2, A5}, {6, 2, E5},
      {8, 1, F5}, {9, 1, A5}, {10, 1, C6}, {11, 1, A5}, {12, 3, G5},
      {16, 1, G5}, {17, 1, C6}, {18, 1, E6}, {19, 1, G6}, {20, 2, G6}, {22, 1, E6}, {23, 1, B5},
      {24, 1, A5}, {25, 1, D6}, {26, 1, F6}, {27, 1, A5}, {28, 3, G5}, {31, 1, B5}},
     Section::Arp::Sixteenths, true, true, false, false, true},
    // E "way back"
    {{{{F3, A3, D4, 0}, D2}, {{G3, B3, D4, 0}, G2}, {{G3, B3, E4, 0}, E2}, {{A3, C4, E4, 0}, A2},
      {{F3, A3, C4, 0}, F2}, {{G3, B3, D4, 0}, G2}, {{C4, E4, G4, 0}, C3}, {{G3, B3, D4, F4}, G2}},
     {{0, 1, F5}, {1, 1, A5}, {2, 2, D6}, {4, 1, B5}, {5, 1, D6}, {6, 2, G6},
      {8, 1, G6}, {9, 1, E6}, {10, 2, B5}, {12, 1, C6}, {13, 1, E6}, {14, 2, A6},
      {16, 1, A6}, {17, 1, F6}, {18, 2, C6}, {20, 1, B5}, {21, 1, D6}, {22, 2, G6},
      {24, 3, E6}, {28, 1, D6}, {29, 1, B5}, {30, 1, G5}, {31, 1, D5}},
     Section::Arp::Eighths, true, false, false, false, false},
};
static_assert(sizeof(kSections) / sizeof(kSections[0]) * 8 == kMusicBars);

// The lead: a bright, softly decaying voice with its first overtones, and a
// quieter echo three eighths later on the other side.
void Lead(Track& t, double at, double beats, int note, double amp, double pan) {
  const double f = Note(note);
  const double len = std::max(0.25, beats * kBeat + 0.25);
  const Envelope env{0.02, 0.9, 0.12};
  const double partials[] = {1.0, 0.32, 0.16, 0.07};
  for (int k = 0; k < 4; ++k) {
    Envelope e = env;
    e.decay = env.decay / (1 + 0.5 * k);  // overtones fade sooner: bright at the onset, mellow after
    t.Tone(at, len, f * (k + 1), amp * partials[k], e, 0, pan);
    t.Tone(at + 0.75 * kBeat, len, f * (k + 1), 0.3 * amp * partials[k], e, 0, -0.7);
  }
}

void WriteSection(Track& t, const Section& s, double start, std::uint32_t seed) {
  static constexpr int kArpA[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  static constexpr int kArpB[8] = {0, 2, 1, 3, 2, 3, 1, 2};
  static constexpr int kArp16[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 1, 3, 2, 4, 3, 1};
  for (int b = 0; b < 8; ++b) {
    const Chord& ch = s.chords[b];
    const double at = start + b * kBar;
    // Pad: each note a slow chorus on either side, crossfading into the next chord.
    const double padAmp = s.arp == Section::Arp::None ? 0.085 : 0.07;
    for (int n : ch.pad) {
      if (!n) continue;
      const double f = Note(n);
      const Envelope env{0.5, 0, 0.75};
      t.Tone(at, kBar + 0.6, f, padAmp, env, f * 0.0024, -0.8);
      t.Tone(at, kBar + 0.6, f, padAmp, env, f * 0.0031, 0.8);
    }
    // Bass: plucked on beats one and three, or one long soft note in the breakdown.
    if (s.bass) {
      for (int k : {0, 2}) t.Pluck(at + k * kBeat, 1.1, Note(ch.bass), 0.4, 0.45, {0.22});
      if (s.kick) t.Pluck(at + 3.5 * kBeat, 0.5, Note(ch.bass + 7), 0.22, 0.2, {0.2});
    } else {
      t.Tone(at, kBar + 0.3, Note(ch.bass), 0.22, {0.3, 0, 0.5});
    }
    // Arpeggio an octave above the pad, the chord's root on top.
    const int top = ch.pad[3] ? ch.pad[3] + 12 : ch.pad[0] + 24;
    const int tones[5] = {ch.pad[0] + 12, ch.pad[1] + 12, ch.pad[2] + 12, top, ch.pad[1] + 24};
    switch (s.arp) {
      case Section::Arp::Eighths:
      case Section::Arp::EighthsB: {
        const int* pattern = s.arp == Section::Arp::Eighths ? kArpA : kArpB;
        for (int i = 0; i < 8; ++i) {
          const double amp = (i == 0 ? 0.2 : i % 2 == 0 ? 0.15 : 0.12);
          t.Pluck(at + i * kBeat / 2, 0.85, Note(tones[pattern[i]]), amp, 0.32, {0.3}, i % 2 ? 0.45 : -0.45);
        }
        break;
      }
      case Section::Arp::Sixteenths:
        for (int i = 0; i < 16; ++i) {
          const double amp = (i % 4 == 0 ? 0.14 : 0.09);
          t.Pluck(at + i * kBeat / 4, 0.5, Note(tones[kArp16[i]]), amp, 0.18, {0.35}, i % 2 ? 0.55 : -0.55);
        }
        break;
      case Section::Arp::None:
        break;
    }
    // Bells in the breakdown: three notes of the chord, spread across the bar.
    if (s.bells) {
      for (int i = 0; i < 3; ++i)
        t.Pluck(at + i * 1.5 * kBeat, 2.2, Note(tones[1 + i] + 12), 0.11, 0.7, {0.0, 0.25, 0.0, 0.12},
                i == 1 ? 0.6 : -0.4);
    }
    for (int k = 0; k < 4; ++k) {
      const double beatAt = at + k * kBeat;
      if (s.shaker) t.Noisy(beatAt + kBeat / 2, 0.06, 7500, 2.0, 0.09, {0.004, 0.018, 0.02}, seed++, k % 2 ? 0.4 : -0.4);
      if (s.kick && k % 2 == 0) t.Sweep(beatAt, 0.22, 110, 48, 0.08, 0.3, {0.002, 0.07, 0.05});
    }
  }
  // The lead, and in A' a second voice an octave lower on the left.
  for (const MelodyNote& m : s.lead) {
    Lead(t, start + m.at * kBeat, m.beats, m.note, 0.13, 0.25);
    if (s.secondVoice) t.Pluck(start + m.at * kBeat, m.beats * kBeat + 0.3, Note(m.note - 12), 0.08, 0.5, {0.3}, -0.5);
  }
}

}  // namespace

std::vector<float> MakeMusic() {
  Track t(static_cast<std::size_t>(kMusicFrames), true, 2);
  std::uint32_t seed = 1000;
  double at = 0;
  for (const Section& s : kSections) {
    WriteSection(t, s, at, seed);
    seed += 1000;
    at += 8 * kBar;
  }
  std::vector<float> out = t.Finish(0);
  Compress(out);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (float& v : out) v *= kMusicPeak / peak;
  return out;
}

}  // namespace game
