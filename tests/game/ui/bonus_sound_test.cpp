// The sounds of a pickup: the pickup's own, the HUD counter's and the bonus
// message's are three different clips, and the loudest moment the game can
// make stays below −1 dBFS before the limiter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "game/core/sound_set.h"
#include "tests/game/ui/hud_fixture.h"

namespace game::testing {
namespace {

constexpr float kMinusOneDb = 0.891f;  // −1 dBFS
constexpr int kBuffer = 1024;          // one device buffer

class BonusSoundTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    Build();
    hud.audio->musicSource->Stop();
    sky::Audio::StopAll();
    player = &world().CreateObject("Character").AddComponent<sky::AudioSource>();  // as the character's
  }
  void TearDown() override {
    sky::Audio::StopAll();
    HudTest::TearDown();
  }

  // Mixes `buffers` device buffers, calling `at(i)` before buffer i; returns
  // the mix (after the limiter) and leaves the peak before it in `peak`.
  std::vector<float> Mix(int buffers, const std::function<void(int)>& at, float& peak) {
    sky::Audio::ResetPeakBeforeLimiter();
    std::vector<float> out(2 * static_cast<std::size_t>(kBuffer) * static_cast<std::size_t>(buffers));
    for (int i = 0; i < buffers; ++i) {
      at(i);
      sky::Audio::MixForTesting(out.data() + 2 * static_cast<std::size_t>(kBuffer) * static_cast<std::size_t>(i),
                                kBuffer);
    }
    peak = sky::Audio::PeakBeforeLimiter();
    return out;
  }

  sky::AudioSource* player = nullptr;
};

struct Pickup {
  const char* sound;  // played by name by the pickup itself
  std::function<void(Hud&)> hudEffects;
};

std::vector<Pickup> Pickups() {
  return {
      {"JumpBonus", [](Hud& h) { h.ui->PlayJumpBonusEffects(1); h.playerUi->ShowJumpBonusMessage(1); }},
      {"HeightBonus", [](Hud& h) { h.ui->PlayHeightBonusEffects(0.5f); h.playerUi->ShowHeightBonusMessage(0.5f); }},
      {"WinBonus", [](Hud& h) { h.ui->PlayWinBonusEffects(); }},
      {"RebirthBonus", [](Hud& h) { h.ui->PlayWinBonusEffects(); }},
  };
}

TEST_F(BonusSoundTest, TheCounterAndTheMessageHaveClipsOfTheirOwn) {
  ASSERT_TRUE(hud.ui->bonusSoundClip);
  ASSERT_TRUE(hud.playerUi->bonusSoundClip);
  std::vector<std::string> names = {hud.ui->bonusSoundClip->name(), hud.playerUi->bonusSoundClip->name()};
  EXPECT_NE(names[0], names[1]);
  for (const Pickup& p : Pickups()) {
    SCOPED_TRACE(p.sound);
    for (const std::string& n : names) EXPECT_NE(n, p.sound);
  }
}

// A pickup in the same buffer as a landing and a jump (or a few buffers
// apart), every slider at full, and the music at its loudest sample lined up
// with the effects' loudest, in the same direction.
TEST_F(BonusSoundTest, TheLoudestMomentStaysBelowMinusOneDecibelBeforeTheLimiter) {
  struct Case {
    int landAt, jumpAt;  // buffers after the pickup
  };
  const Case cases[] = {{0, 0}, {0, 1}, {1, 0}, {0, 3}, {3, 0}, {2, 5}};
  auto music = GameSound("Music");
  const auto& m = music->samples();
  for (const Pickup& p : Pickups()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.sound) + " land " + std::to_string(c.landAt) + " jump " + std::to_string(c.jumpAt));
      auto effects = [&](int i) {
        if (i == 0) {
          hud.audio->PlayCommonSound(p.sound);
          p.hudEffects(hud);
        }
        if (i == c.landAt) player->PlayOneShot(GameSound("Land"));
        if (i == c.jumpAt) player->PlayOneShot(GameSound("Jump"));
      };
      float peak = 0;
      std::vector<float> alone = Mix(80, effects, peak);
      sky::Audio::StopAll();
      std::size_t loudest = 0;
      for (std::size_t i = 0; i < alone.size(); ++i)
        if (std::fabs(alone[i]) > std::fabs(alone[loudest])) loudest = i;
      const float sign = alone[loudest] < 0 ? -1.0f : 1.0f;

      // The music from a point where its loudest sample in that direction, on
      // that channel, meets the effects' loudest.
      const std::size_t channel = loudest % 2;
      std::size_t musicPeak = channel;
      for (std::size_t i = channel; i < m.size(); i += 2)
        if (sign * m[i] > sign * m[musicPeak]) musicPeak = i;
      std::size_t from = (musicPeak / 2 + static_cast<std::size_t>(music->frameCount()) - loudest / 2) %
                         static_cast<std::size_t>(music->frameCount());
      std::vector<float> rotated(m.begin() + static_cast<std::ptrdiff_t>(2 * from), m.end());
      rotated.insert(rotated.end(), m.begin(), m.begin() + static_cast<std::ptrdiff_t>(2 * from));
      auto& musicSource = *hud.audio->musicSource;
      musicSource.clip = sky::AudioClip::Create("MusicAtItsLoudest", std::move(rotated), 48000, 2);
      musicSource.Play();
      std::vector<float> mixed = Mix(80, effects, peak);
      musicSource.Stop();
      sky::Audio::StopAll();
      EXPECT_GT(sign * mixed[loudest], sign * alone[loudest]);  // the music really sits under the loudest sample
      EXPECT_LT(peak, kMinusOneDb);
    }
  }
}

}  // namespace
}  // namespace game::testing
