#include "game/core/sound_set.h"

#include <algorithm>
#include <mutex>

#include "engine/audio/sound_bank.h"
#include "engine/audio/synth.h"
#include "game/core/music.h"

namespace game {
namespace {

using namespace sky::synth;

// Each effect's peak. Together with the music's level (music.cpp) and its
// source volume (kMusicSourceVolume) they make the default mix: the jump, the
// landing and the pickups a few dB above the music's average level, footsteps
// and the click about level with it, the HUD's own sounds well under the
// pickup they decorate.
constexpr struct {
  float jump = 0.245f, land = 0.245f, footstep = 0.18f;
  float heightBonus = 0.245f, jumpBonus = 0.245f, winBonus = 0.29f, rebirthBonus = 0.26f;
  float counterBonus = 0.08f, messagePop = 0.08f, buttonClick = 0.21f;
} kPeak;

std::vector<float> MakeJump() {
  Track t(0.26, false);
  Envelope body{0.004, 0.075, 0.03};
  t.Sweep(0, 0.26, 320, 820, 0.15, 1.0, body);
  t.Sweep(0, 0.26, 640, 1640, 0.15, 0.18, {0.004, 0.05, 0.03});
  t.Noisy(0, 0.16, 1800, 0, 0.35, {0.012, 0.04, 0.04}, 11);
  return t.Finish(kPeak.jump);
}

std::vector<float> MakeLand() {
  Track t(0.3, false);
  t.Sweep(0, 0.3, 150, 46, 0.12, 1.0, {0.002, 0.075, 0.05});
  t.Noisy(0, 0.12, 900, 0, 1.6, {0.001, 0.022, 0.04}, 23);
  return t.Finish(kPeak.land);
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
  return t.Finish(kPeak.footstep);
}

std::vector<float> MakeHeightBonus() {
  Track t(0.75, false);
  const int notes[] = {C6, E6, G6, C7};
  for (int i = 0; i < 4; ++i) {
    double start = 0.055 * i;
    t.Pluck(start, 0.75 - start, Note(notes[i]), 0.8, i == 3 ? 0.22 : 0.11, {0.25, 0.08});
  }
  return t.Finish(kPeak.heightBonus);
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
  return t.Finish(kPeak.jumpBonus);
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
  return t.Finish(kPeak.winBonus);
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
  return t.Finish(kPeak.rebirthBonus);
}

// The HUD counter's pulse: a soft wooden double tick in the middle register,
// under the pickup's own sound rather than on top of it.
std::vector<float> MakeCounterBonus() {
  Track t(0.22, false);
  t.Pluck(0, 0.2, Note(E5), 0.8, 0.035, {0.0, 0.35});
  t.Pluck(0.06, 0.16, Note(A5), 0.6, 0.04, {0.0, 0.3});
  t.Noisy(0, 0.01, 4000, 1.5, 0.15, {0.0005, 0.003, 0.004}, 606);
  return t.Finish(kPeak.counterBonus);
}

// A bonus message popping in: a quick rising bubble.
std::vector<float> MakeMessagePop() {
  Track t(0.14, false);
  t.Sweep(0, 0.14, 520, 1180, 0.05, 1.0, {0.003, 0.035, 0.03});
  t.Sweep(0, 0.1, 1040, 2360, 0.05, 0.12, {0.003, 0.02, 0.03});
  return t.Finish(kPeak.messagePop);
}

std::vector<float> MakeButtonClick() {
  Track t(0.06, false);
  t.Tone(0, 0.06, 1250, 1.0, {0.0005, 0.011, 0.02});
  t.Tone(0, 0.04, 2500, 0.3, {0.0005, 0.006, 0.015});
  t.Noisy(0, 0.015, 6000, 0, 0.3, {0.0003, 0.003, 0.005}, 505);
  return t.Finish(kPeak.buttonClick);
}

struct Recipe {
  std::string_view name;
  int channels;
  std::vector<float> (*make)();
  int frames = 0;  // known ahead: the clip is made when first heard
};
const Recipe kRecipes[] = {
    {"Jump", 1, MakeJump},
    {"Land", 1, MakeLand},
    {"Footstep1", 1, [] { return MakeFootstep(0); }},
    {"Footstep2", 1, [] { return MakeFootstep(1); }},
    {"Footstep3", 1, [] { return MakeFootstep(2); }},
    {"HeightBonus", 1, MakeHeightBonus},
    {"JumpBonus", 1, MakeJumpBonus},
    {"WinBonus", 1, MakeWinBonus},
    {"RebirthBonus", 1, MakeRebirthBonus},
    {"CounterBonus", 1, MakeCounterBonus},
    {"MessagePop", 1, MakeMessagePop},
    {"ButtonClick", 1, MakeButtonClick},
    {"Music", 2, MakeMusic, kMusicFrames},
};

}  // namespace

void RegisterSoundSet() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const Recipe& r : kRecipes) sky::SoundBank::Register(r.name, {r.channels, r.make, r.frames});
  });
}

const std::vector<std::string_view>& SoundSetNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const Recipe& r : kRecipes) v.push_back(r.name);
    return v;
  }();
  return names;
}

std::shared_ptr<sky::AudioClip> GameSound(std::string_view name) {
  RegisterSoundSet();
  return sky::SoundBank::Get(name);
}

}  // namespace game
