/*
 * Checks the game's generated sounds by measuring their samples: level, ends, sign changes and
 * likeness between parts. GameSound gives a clip by name with its samples ready, while the route
 * through RegisterSoundSet and the bank gives the music before its samples are made. The music is
 * stereo with interleaved samples, so frame i has its two channels at 2 * i and 2 * i + 1, and the
 * music tests index it that way. Some of their scans take every fifth or seventh frame, enough for
 * a statistical comparison over millions of frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/sound_bank.h"
#include "engine/core/random.h"
#include "game/core/music.h"
#include "game/core/sound_set.h"

namespace game {
namespace {

// One decibel below full scale as a linear level: 10^(-1/20) is about 0.891.
constexpr float kMinusOneDb = 0.891f;

// Root mean square of count samples, beginning at from and stride apart. A stride of 2 from 0 or 1
// picks one channel of a stereo clip. The caller keeps from + (count - 1) * stride inside the
// vector and count above zero.
double Rms(const std::vector<float>& s, std::size_t from, std::size_t count, std::size_t stride = 1) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(s[from + i * stride]) * s[from + i * stride];
  return std::sqrt(sum / static_cast<double>(count));
}

TEST(SoundSet, EveryClipIsThereAudibleAndUnclipped) {
  sky::Random::Seed(7);
  // This is the first draw after seeding with 7. The generator is seeded again before the clips
  // are requested, so the same number comes out at the end only if making them took no draw.
  int expected = sky::Random::Int(0, 1000000);
  sky::Random::Seed(7);
  for (std::string_view name : SoundSetNames()) {
    SCOPED_TRACE(std::string(name));
    auto clip = GameSound(name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), name);
    EXPECT_EQ(clip->frequency(), 48000);
    EXPECT_EQ(clip->channels(), name == "Music" ? 2 : 1);
    EXPECT_EQ(GameSound(name), clip);  // made once
    float peak = clip->peak();
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, kMinusOneDb);
    for (float v : clip->samples()) ASSERT_TRUE(std::isfinite(v));
    // The music is exempt: it is long, and its ends must carry sound over the loop instead of
    // fading out.
    if (name != "Music") {
      EXPECT_LT(clip->length(), 2.0f);
      EXPECT_LT(std::fabs(clip->samples().front()), 1e-3f);  // no click at either end
      EXPECT_LT(std::fabs(clip->samples().back()), 1e-3f);
    }
  }
  EXPECT_EQ(sky::Random::Int(0, 1000000), expected);  // making sounds leaves the game's random draws alone
  EXPECT_EQ(GameSound("Nope"), nullptr);
}

TEST(SoundSet, TheMusicIsMadeOnlyWhenSomethingNeedsItsSamples) {
  RegisterSoundSet();
  auto music = sky::SoundBank::Generate("Music");
  EXPECT_FALSE(music->prepared());
  EXPECT_FLOAT_EQ(music->length(), 128.0f);  // silent audio needs no more than this
  music->Prepare();
  EXPECT_TRUE(music->prepared());
  EXPECT_EQ(music->samples().size(), 2u * kMusicFrames);
}

TEST(SoundSet, TheMusicRunsTwoMinutesOfDifferentSectionsBeforeItRepeats) {
  auto music = GameSound("Music");
  const auto& s = music->samples();
  ASSERT_GE(music->length(), 120.0f);
  // Six sections of eight bars; each sounds unlike every other (the theme's
  // return is a variation, not a copy).
  const std::size_t section = 8 * 4 * static_cast<std::size_t>(kMusicBeatFrames);
  // Six sections of 32 beats are 192 beats. At 128 s and 48000 frames a second that is 6144000
  // frames, 32000 a beat. The exact match also keeps the indexing below inside the samples.
  ASSERT_EQ(static_cast<std::size_t>(music->frameCount()), 6 * section);
  for (std::size_t a = 0; a < 6; ++a)
    for (std::size_t b = a + 1; b < 6; ++b) {
      SCOPED_TRACE(std::to_string(a) + " vs " + std::to_string(b));
      double diff = 0, level = 0;
      for (std::size_t i = 0; i < section; i += 7) {
        diff += std::fabs(s[2 * (a * section + i)] - s[2 * (b * section + i)]);
        level += std::fabs(s[2 * (a * section + i)]);
      }
      // Measured against the first section's own level, so the limit does not depend on how loud
      // the music is.
      EXPECT_GT(diff, 0.3 * level);  // a copy would come near 0
    }
}

TEST(SoundSet, TheMusicIsStereoAndLoopsWithoutASeam) {
  auto music = GameSound("Music");
  const auto& s = music->samples();
  const std::size_t frames = static_cast<std::size_t>(music->frameCount());
  double lr = 0, ll = 0, rr = 0;
  for (std::size_t i = 0; i < frames; i += 5) {
    lr += static_cast<double>(s[2 * i]) * s[2 * i + 1];
    ll += static_cast<double>(s[2 * i]) * s[2 * i];
    rr += static_cast<double>(s[2 * i + 1]) * s[2 * i + 1];
  }
  // This ratio is 1 when one channel is a copy of the other, even at another volume, and falls as
  // they differ.
  EXPECT_LT(lr / std::sqrt(ll * rr), 0.9);  // the channels differ: not mono copied twice
  EXPECT_NEAR(Rms(s, 0, frames, 2), Rms(s, 1, frames, 2), 0.2 * Rms(s, 0, frames, 2));  // and balanced
  for (std::size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    float biggestStep = 0;
    for (std::size_t i = 1; i < frames; ++i)
      biggestStep = std::max(biggestStep, std::fabs(s[2 * i + c] - s[2 * (i - 1) + c]));
    // When the clip loops, the last frame is followed by the first. That step may be no larger
    // than the biggest one inside the music, or it would be heard as a click.
    EXPECT_LE(std::fabs(s[c] - s[2 * (frames - 1) + c]), biggestStep);
    EXPECT_GT(std::fabs(s[2 * (frames - 1) + c]), 1e-4f);  // the tails run over the join, not a fade to silence
  }
}

TEST(SoundSet, TheThreeFootstepsSoundDifferent) {
  // Counts sign changes between neighbouring samples, a rough measure of how bright a sound is.
  // Zero counts as positive.
  auto crossings = [](const sky::AudioClip& c) {
    int n = 0;
    for (std::size_t i = 1; i < c.samples().size(); ++i) n += (c.samples()[i - 1] < 0) != (c.samples()[i] < 0);
    return n;
  };
  int a = crossings(*GameSound("Footstep1")), b = crossings(*GameSound("Footstep2")),
      c = crossings(*GameSound("Footstep3"));
  // Each pair must differ by more than a fifth: with 100 crossings in one, the other needs at
  // least 21 more or fewer.
  EXPECT_GT(std::abs(a - b), a / 5);
  EXPECT_GT(std::abs(b - c), b / 5);
  EXPECT_GT(std::abs(a - c), a / 5);
}

}  // namespace
}  // namespace game
