/*
 * Exercises the audio engine from the decibel mixer and the sources to an SDL device, WAV files
 * and the synthesis track. The AudioWorld tests run with silent output, where stepping the world
 * moves sounds on and Audio::MixForTesting fills a buffer of interleaved stereo frames on demand.
 * The AudioDevice tests open SDL's dummy driver instead, whose own thread moves sounds on in real
 * time, so they poll with a deadline. Voices, volumes and the log of played sounds belong to a
 * world, while the mix and the output are common to all worlds, so tests stop their sounds or
 * close the device when they end.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_internal.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "engine/core/random.h"
#include "engine/core/state_dump.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {

// The mixer ------------------------------------------------------------------------------

class MixerTest : public ::testing::Test {
 protected:
  // Built anew for each test and separate from AudioMixer::Main(), so the volumes set here reach
  // no other test.
  AudioMixer mixer;
};

TEST_F(MixerTest, DecibelsRoundTripWithinTheRange) {
  struct Case {
    float set, get;
  };
  // The last three rows lie outside −80 to 20 dB and come back clamped. Minus infinity is what
  // log10 gives for a volume of zero.
  const Case cases[] = {{-80, -80}, {-6.0206f, -6.0206f}, {0, 0}, {6, 6}, {20, 20},
                        {-100, -80}, {30, 20}, {-std::numeric_limits<float>::infinity(), -80}};
  for (const char* param : {"MasterVolume", "MusicVolume", "SFXVolume"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(param) + " " + std::to_string(c.set));
      ASSERT_TRUE(mixer.SetFloat(param, c.set));
      // No row expects 123, so a GetFloat that reports success without writing the value is
      // caught.
      float got = 123;
      ASSERT_TRUE(mixer.GetFloat(param, got));
      EXPECT_FLOAT_EQ(got, c.get);
    }
  }
}

TEST_F(MixerTest, LinearVolumesSurviveTheTripThroughDecibels) {
  // The settings' conversion: 20·log10(v), −80 for v ≤ 0; back with 10^(dB/20).
  auto toDb = [](float v) { return v > 0 ? 20 * std::log10(v) : -80.0f; };
  // 0.01 becomes −40 dB and 2 becomes about 6.02 dB, both inside the mixer's range, so clamping
  // plays no part in this round trip.
  for (float v : {1.0f, 0.5f, 0.25f, 0.01f, 2.0f}) {
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", toDb(v)));
    float dB = 0;
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", dB));
    // The tolerance is absolute up to a volume of 1 and grows with the volume above that.
    EXPECT_NEAR(std::pow(10.0f, dB / 20), v, 1e-5f * std::max(1.0f, v));
  }
  mixer.SetFloat("MusicVolume", toDb(0));
  float dB = 0;
  mixer.GetFloat("MusicVolume", dB);
  EXPECT_FLOAT_EQ(dB, -80);
  EXPECT_NEAR(std::pow(10.0f, dB / 20), 0.0001f, 1e-9f);  // silence reads back as 0.0001
}

TEST_F(MixerTest, UnknownParametersAndNonNumbersAreRefused) {
  float dB = 5;
  EXPECT_FALSE(mixer.SetFloat("Volume", 0));
  // Names are case-sensitive, and a refused read leaves the caller's variable as it was, here at
  // 5.
  EXPECT_FALSE(mixer.GetFloat("musicvolume", dB));
  EXPECT_FLOAT_EQ(dB, 5);
  mixer.SetFloat("SFXVolume", -3);
  // NaN is neither stored nor clamped to a limit: the −3 set just before has to survive.
  EXPECT_FALSE(mixer.SetFloat("SFXVolume", std::nanf("")));
  mixer.GetFloat("SFXVolume", dB);
  EXPECT_FLOAT_EQ(dB, -3);
}

TEST_F(MixerTest, GroupsMultiplyWithTheMaster) {
  // −6.0206 dB is 20·log10(0.5), a gain of one half. With the master lowered by the same amount
  // further down, music comes to 0.5 × 0.5 = 0.25.
  mixer.SetFloat("MusicVolume", -6.0206f);
  EXPECT_NEAR(mixer.GroupGain(MixerGroup::Music), 0.5f, 1e-4f);
  EXPECT_NEAR(mixer.GroupGain(MixerGroup::SFX), 1.0f, 1e-6f);
  mixer.SetFloat("MasterVolume", -6.0206f);
  EXPECT_NEAR(mixer.GroupGain(MixerGroup::Music), 0.25f, 1e-4f);
  EXPECT_NEAR(mixer.GroupGain(MixerGroup::Master), 0.5f, 1e-4f);
  mixer.SetFloat("MasterVolume", -80);
  // At −80 dB the gain is exactly 0, not the 0.0001 that 10^(−80/20) would give, hence the exact
  // comparison.
  EXPECT_EQ(mixer.GroupGain(MixerGroup::SFX), 0.0f);
  EXPECT_EQ(mixer.GroupGain(MixerGroup::Music), 0.0f);
}

// Sources in a world (silent audio) -----------------------------------------------------------

class AudioWorld : public testing::GameTestContext {
 protected:
  // Each test starts with no sounds, an empty log and default volumes. The object's name matters,
  // since the warning for a disabled source quotes it.
  AudioWorld() {
    Audio::StopAll();
    AudioLog::Clear();
    AudioMixer::Main().Reset();
    source = &world().CreateObject("speaker").AddComponent<AudioSource>();
  }
  // This body runs before the base class is torn down, so the sounds are stopped first.
  ~AudioWorld() override { Audio::StopAll(); }
  // A flat waveform: every sample has the same value, so a mixed sample is just that value times
  // the gains, wherever in the sound it is read. At 48000 samples a second, 4800 samples last 0.1
  // s.
  static std::shared_ptr<AudioClip> Constant(const char* name, float value, int samples) {
    return AudioClip::Create(name, std::vector<float>(static_cast<std::size_t>(samples), value));
  }
  // Belongs to the speaker object in the world; the fixture only points at it.
  AudioSource* source = nullptr;
};

TEST_F(AudioWorld, SilentAudioLogsPlaysAndEndsThemOnTime) {
  ASSERT_EQ(Audio::output(), AudioOutput::Silent);
  auto jump = Constant("Jump", 0.1f, 12480);  // 0.26 s
  source->PlayOneShot(jump);
  source->PlayOneShot(Constant("Land", 0.1f, 14400), 0.5f);
  // The log is filled by PlayOneShot itself, before any frame has run.
  EXPECT_EQ(AudioLog::Played(), (std::vector<std::string>{"Jump", "Land"}));
  EXPECT_TRUE(AudioLog::Entries()[1].oneShot);
  EXPECT_FLOAT_EQ(AudioLog::Entries()[1].volume, 0.5f);
  EXPECT_TRUE(source->isPlaying());
  // 0.28 s in all: past the end of Jump at 0.26 s but short of Land's 14400 samples, which last
  // 0.3 s.
  StepSeconds(jump->length() + 0.02);
  EXPECT_EQ(Audio::activeVoices(), 1);  // Land is longer
  StepSeconds(0.1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(AudioLog::Count("Jump"), 1);
}

TEST_F(AudioWorld, LoopPauseAndStop) {
  source->clip = Constant("Hum", 0.1f, 4800);  // 0.1 s
  source->loop = true;
  source->Play();
  // Ten times the length of the clip, so only looping can keep it playing.
  StepSeconds(1);
  EXPECT_TRUE(source->isPlaying());
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  float at = source->time();
  StepSeconds(0.05);
  EXPECT_FLOAT_EQ(source->time(), at);  // paused sounds stand still
  source->UnPause();
  // Half a loop on purpose: a whole multiple of 0.1 s would bring time() back to the same value
  // and hide that the sound moved.
  StepSeconds(0.05);
  EXPECT_NE(source->time(), at);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(Audio::activeVoices(), 0);
}

TEST_F(AudioWorld, PlayRestartsAndPitchChangesTheLength) {
  source->clip = Constant("Tone", 0.1f, 48000);  // 1 s
  source->Play();
  StepSeconds(0.5);
  source->Play();  // from the start again, still one sound
  EXPECT_EQ(Audio::activeVoices(), 1);
  EXPECT_LT(source->time(), 0.05f);
  source->pitch = 2;  // reaches the sound at the end of this frame
  // At double pitch the 1 s clip lasts 0.5 s. The spare 0.05 s covers the first frame, which may
  // still run at the old pitch; at normal pitch the sound would have 0.45 s left.
  StepSeconds(0.55);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioWorld, DisabledSourcesNeitherPlayNorKeepPlaying) {
  source->clip = Constant("Hum", 0.1f, 48000);
  source->Play();
  // Disabling ends the sound at once, with no frame needed in between.
  source->SetEnabled(false);
  EXPECT_EQ(Audio::activeVoices(), 0);
  source->Play();
  EXPECT_EQ(Audio::activeVoices(), 0);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "AudioSource: cannot play a disabled audio source on \"speaker\""));
  source->PlayOneShot(nullptr);  // no clip: nothing, no log
  // Only the first Play counts: neither the refused one nor the null one-shot enters the log.
  EXPECT_EQ(AudioLog::Played().size(), 1u);
}

TEST_F(AudioWorld, PlayOnAwakeStartsOnEnableAndDestroyStops) {
  auto& go = world().CreateObject("music");
  // Kept inactive while the fields are set, because playOnAwake acts when the object becomes
  // active and needs the clip, loop and group by then.
  go.SetActive(false);
  auto& music = go.AddComponent<AudioSource>();
  // The samples are interleaved, so 9600 of them over two channels make 4800 frames, or 0.1 s.
  music.clip = AudioClip::Create("Music", std::vector<float>(9600, 0.1f), AudioClip::kSampleRate, 2);
  music.loop = true;
  music.playOnAwake = true;
  music.group = MixerGroup::Music;
  EXPECT_TRUE(AudioLog::Played().empty());
  go.SetActive(true);
  ASSERT_EQ(AudioLog::Played(), std::vector<std::string>{"Music"});
  EXPECT_EQ(AudioLog::Entries()[0].group, MixerGroup::Music);
  EXPECT_TRUE(AudioLog::Entries()[0].loop);
  world().Destroy(&go);
  // The check waits for one frame, by which time the destruction has gone through.
  StepFrames(1);
  EXPECT_EQ(Audio::activeVoices(), 0);
}

TEST_F(AudioWorld, InstantiatedCopiesPlayOnTheirOwn) {
  auto& tmpl = world().CreateTemplate("speakerTemplate");
  auto& proto = tmpl.AddComponent<AudioSource>();
  proto.clip = Constant("Hum", 0.1f, 48000);
  proto.volume = 0.3f;
  auto& a = world().Instantiate(proto);
  auto& b = world().Instantiate(proto);
  EXPECT_FLOAT_EQ(a.volume, 0.3f);
  a.Play();
  b.Play();
  // Both copies share one clip, so this shows that a stop goes by source and not by clip.
  a.Stop();
  EXPECT_FALSE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
}

TEST_F(AudioWorld, MixingFollowsVolumesGroupsAndLimits) {
  AudioMixer::Main().SetFloat("MusicVolume", -6.0206f);
  source->clip = Constant("Level", 0.5f, 48000);
  source->volume = 0.5f;
  source->group = MixerGroup::Music;
  source->Play();
  // 256 frames of two floats each, left then right. Index 100 is the left sample of frame 50 and
  // 101 its right one.
  std::vector<float> out(2 * 256);
  Audio::MixForTesting(out.data(), 256);
  EXPECT_NEAR(out[100], 0.125f, 1e-3f);  // 0.5 × 0.5 × 0.5
  EXPECT_EQ(out[100], out[101]);         // both channels
  source->Stop();

  // Six loud sounds at once bend towards full scale instead of clipping.
  for (int i = 0; i < 6; ++i) source->PlayOneShot(Constant("Loud", 0.9f, 48000));
  // The loop below looks at every sample from the first on, so the limiter has to hold from the
  // start of the buffer, without a moment to react.
  Audio::MixForTesting(out.data(), 256);
  for (float v : out) {
    EXPECT_LE(v, 1.0f);
    EXPECT_GT(v, 0.95f);
  }

  // Master at −80 dB: silence.
  AudioMixer::Main().SetFloat("MasterVolume", -80);
  Audio::MixForTesting(out.data(), 256);  // ramps down over this buffer
  Audio::MixForTesting(out.data(), 256);
  // Exactly zero, as the −80 dB floor is a gain of 0 and not merely a very small one.
  for (float v : out) EXPECT_EQ(v, 0.0f);
}

TEST_F(AudioWorld, ASoundEndingMidBufferStopsCleanly) {
  source->clip = Constant("Short", 0.25f, 100);
  source->pitch = 0.5f;  // plays 200 output frames
  source->Play();
  std::vector<float> out(2 * 256);
  Audio::MixForTesting(out.data(), 256);
  // Index 2 × 150 is the left sample of frame 150, still inside the 200 frames. Frame 210, checked
  // next, is past the end and must be exact silence, not a held last sample.
  EXPECT_GT(out[2 * 150], 0.2f);
  EXPECT_EQ(out[2 * 210], 0.0f);
  // Mixing alone carried the sound to its end: no world frame has run since Play.
  EXPECT_EQ(Audio::activeVoices(), 0);
}

TEST_F(AudioWorld, StereoClipsKeepTheirChannelsAndMonoClipsSitInTheMiddle) {
  std::vector<float> lr;
  // Each pass appends one frame, left 0.4 and right −0.2.
  for (int i = 0; i < 4800; ++i) lr.insert(lr.end(), {0.4f, -0.2f});
  source->PlayOneShot(AudioClip::Create("Wide", lr, AudioClip::kSampleRate, 2));
  source->PlayOneShot(Constant("Middle", 0.1f, 4800));
  std::vector<float> out(2 * 256);
  Audio::MixForTesting(out.data(), 256);
  // Left is 0.4 + 0.1 and right, on the next line, −0.2 + 0.1: a mono clip reaches both channels
  // at its full level.
  EXPECT_NEAR(out[200], 0.5f, 1e-5f);
  EXPECT_NEAR(out[201], -0.1f, 1e-5f);
}

TEST_F(AudioWorld, FadingOutRampsTheMasterToSilenceWithoutAStep) {
  source->clip = Constant("Hum", 0.5f, 48000);
  source->loop = true;
  source->Play();
  // 4096 frames are about 85 ms. The buffer has to outlast the fade, or the loop that checks for
  // silence at the end would run over nothing.
  std::vector<float> out(2 * 4096);
  Audio::MixForTesting(out.data(), 256);
  EXPECT_NEAR(out[0], 0.5f, 1e-5f);
  Audio::FadeOut();
  Audio::MixForTesting(out.data(), 4096);
  const int fadeFrames = static_cast<int>(Audio::kFadeOutSeconds * AudioClip::kSampleRate);
  // Covers the seam between the buffers: the one before held a steady 0.5, so a jump on the first
  // faded frame would show here.
  float biggestStep = std::fabs(0.5f - out[0]);
  for (int i = 1; i < 4096; ++i) biggestStep = std::max(biggestStep, std::fabs(out[2 * i] - out[2 * i - 2]));
  // An even ramp moves 0.5 / fadeFrames per frame. Twice that is allowed, which leaves room for
  // rounding and a mild curve but not for a click.
  EXPECT_LT(biggestStep, 2 * 0.5f / static_cast<float>(fadeFrames));
  EXPECT_GT(out[2 * (fadeFrames / 2)], 0.2f);  // halfway down halfway through
  EXPECT_LT(out[2 * (fadeFrames / 2)], 0.3f);
  for (int i = fadeFrames; i < 4096; ++i) ASSERT_EQ(out[2 * i], 0.0f);
  EXPECT_TRUE(source->isPlaying());  // the sounds go on under the silent master
  Audio::Close();                    // the next start is heard again
  Audio::MixForTesting(out.data(), 256);
  EXPECT_NEAR(out[200], 0.5f, 1e-5f);
}

TEST_F(AudioWorld, TheMixKeepsItsLoudestSampleBeforeTheLimiter) {
  Audio::ResetPeakBeforeLimiter();
  for (int i = 0; i < 3; ++i) source->PlayOneShot(Constant("Loud", 0.4f, 4800));
  std::vector<float> out(2 * 256);
  Audio::MixForTesting(out.data(), 256);
  // Three sounds of 0.4 add up to 1.2. The peak is taken from that sum, while the output itself
  // stays below 1.
  EXPECT_NEAR(Audio::PeakBeforeLimiter(), 1.2f, 1e-5f);
  EXPECT_LT(out[100], 1.0f);  // the limiter still bent it
  Audio::ResetPeakBeforeLimiter();
  EXPECT_EQ(Audio::PeakBeforeLimiter(), 0.0f);
}

TEST_F(AudioWorld, TheStateDumpCountsWhatWasPlayed) {
  Audio::RegisterStateDump(StateDump::Of(world()));
  AudioMixer::Main().SetFloat("MusicVolume", -6);
  auto jump = Constant("Jump", 0.1f, 4800);
  source->PlayOneShot(jump);
  source->PlayOneShot(jump);
  source->PlayOneShot(Constant("ButtonClick", 0.1f, 4800));
  StateDump::Json a = StateDump::Collect(world())["audio"];
  EXPECT_EQ(a["output"], "silent");
  EXPECT_FLOAT_EQ(a["MusicVolume"].get<float>(), -6);
  // The two Jumps overlap as separate voices; a second one-shot does not replace the first.
  EXPECT_EQ(a["playing"], 3);
  // Counts are listed by name and not by order of play: ButtonClick was played last yet comes
  // first.
  EXPECT_EQ(a["played"].dump(), R"({"ButtonClick":1,"Jump":2})");
}

// The device ---------------------------------------------------------------------------------

// Picks SDL's audio driver for one test; afterwards SDL's audio is shut down and
// the variable is as it was.
class ScopedAudioDriver {
 public:
  explicit ScopedAudioDriver(const char* driver) {
    // The text is copied because the setenv that follows may invalidate the pointer getenv
    // returned.
    if (const char* before = std::getenv("SDL_AUDIODRIVER")) saved_ = before;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~ScopedAudioDriver() {
    // SDL picks its driver when the audio subsystem starts, so shutting it down here makes the
    // next start read the variable again.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (saved_) setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }
  // A copy would shut the audio down and restore the variable a second time.
  ScopedAudioDriver(const ScopedAudioDriver&) = delete;
  ScopedAudioDriver& operator=(const ScopedAudioDriver&) = delete;

 private:
  // Empty when the variable was not set at all, which is kept apart from set but empty: the
  // destructor then removes it.
  std::optional<std::string> saved_;
};

TEST(AudioDevice, FallsBackToTheDummyDriverAndCanRunSilent) {
  LogCapture log;
  // SDL has no driver of this name, so the first attempt to open fails and the fallback is taken.
  const ScopedAudioDriver driver("no-such-driver");
  EXPECT_EQ(Audio::Open(), AudioOutput::Dummy);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "trying the dummy driver"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Audio: dummy driver, 48000 Hz, 2 channels, 32-bit float little-endian"));

  // The device's own thread moves sounds on.
  auto clip = AudioClip::Create("Blip", std::vector<float>(2400, 0.1f));  // 50 ms
  World w;
  auto& s = w.CreateObject("s").AddComponent<AudioSource>();
  s.PlayOneShot(clip);
  // The world runs no frames here, so only the device's thread can end the sound. The deadline
  // turns a stuck device into a failed check instead of a hang.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s.isPlaying() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(s.isPlaying());

  Audio::Close();
  EXPECT_EQ(Audio::output(), AudioOutput::Silent);
  // An explicit request for silence is not a failure to open, so it does not end in the dummy
  // driver.
  EXPECT_EQ(Audio::Open({.silent = true}), AudioOutput::Silent);
}

// Worlds side by side ---------------------------------------------------------------------------

TEST(AudioWorlds, EachWorldHearsMovesAndStopsOnlyItsOwnSounds) {
  Audio::StopAll();
  auto second = AudioClip::Create("Second", std::vector<float>(48000, 0.25f));  // 1 s
  World a, b;
  auto& sa = a.CreateObject("a").AddComponent<AudioSource>();
  auto& sb = b.CreateObject("b").AddComponent<AudioSource>();
  sa.clip = second;
  sa.Play();
  EXPECT_EQ(a.System<AudioSystem>().activeVoices(), 1);
  EXPECT_EQ(b.System<AudioSystem>().activeVoices(), 0);

  // Another world's frames do not move this world's sounds on.
  b.Frames(120, 1.0f / 60);  // two seconds there
  // Two seconds are twice the length of the clip, so it would be over if b's frames counted for a.
  EXPECT_TRUE(sa.isPlaying());
  a.Frames(30, 1.0f / 60);  // half a second here
  EXPECT_NEAR(sa.time(), 0.5f, 0.02f);

  // Stopping everything there leaves this world playing; its dump counts its own.
  sb.clip = second;
  sb.Play();
  b.System<AudioSystem>().voices()->StopAll();
  EXPECT_FALSE(sb.isPlaying());
  EXPECT_TRUE(sa.isPlaying());
  Audio::RegisterStateDump(StateDump::Of(b));
  EXPECT_EQ(StateDump::Collect(b)["audio"]["playing"], 0);

  // Both worlds sound in the mix; the end of one leaves the other's sound alone.
  sb.Play();
  std::vector<float> out(2 * 256);
  Audio::MixForTesting(out.data(), 256);
  // One 0.25 sound from each world. The first has half a second left, far more than the few
  // 256-frame buffers mixed here use up, at about 5 ms each.
  EXPECT_NEAR(out[100], 0.5f, 1e-5f);
  {
    World c;
    c.CreateObject("c").AddComponent<AudioSource>().PlayOneShot(second);
    Audio::MixForTesting(out.data(), 256);
    EXPECT_NEAR(out[100], 0.75f, 1e-5f);
  }
  // World c is gone and its sound with it, although the clip had almost a second to run and is
  // still held by `second`.
  Audio::MixForTesting(out.data(), 256);
  EXPECT_NEAR(out[100], 0.5f, 1e-5f);
  Audio::StopAll();
}

// Volumes and the log of played sounds belong to a world too: turning one
// world's master down leaves the other's sound as loud as before, and each
// world's log and dump hold only what was played there, whichever is current.
TEST(AudioWorlds, EachWorldHasItsOwnVolumesAndLogOfPlayedSounds) {
  Audio::StopAll();
  auto hum = AudioClip::Create("Hum", std::vector<float>(48000, 0.25f));
  World a, b;
  auto& sa = a.CreateObject("a").AddComponent<AudioSource>();
  auto& sb = b.CreateObject("b").AddComponent<AudioSource>();
  sa.clip = sb.clip = hum;
  sa.loop = sb.loop = true;
  sb.group = MixerGroup::Music;
  sa.Play();
  sb.Play();
  // All zeros, so it enters b's log without changing the levels measured below.
  sb.PlayOneShot(AudioClip::Create("Pop", std::vector<float>(480, 0.0f)));

  struct Case {
    const char* name;
    World* turnedDown;
    const char* param;
    float expected;  // the mix: 0.25 from each world still heard
  };
  const Case cases[] = {
      {"a's master", &a, "MasterVolume", 0.25f},
      {"b's music", &b, "MusicVolume", 0.25f},
      {"b's effects: its music plays on", &b, "SFXVolume", 0.5f},
      {"nothing", nullptr, nullptr, 0.5f},
  };
  std::vector<float> out(2 * 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both mixers go back to their defaults for every row, so the volumes turned down in one do
    // not add to the next.
    AudioMixer::Of(a).Reset();
    AudioMixer::Of(b).Reset();
    if (c.turnedDown) {
      ASSERT_TRUE(AudioMixer::Of(*c.turnedDown).SetFloat(c.param, -80));
    }
    Audio::MixForTesting(out.data(), 256);  // ramps to the new volume over this buffer
    Audio::MixForTesting(out.data(), 256);
    EXPECT_NEAR(out[100], c.expected, 1e-5f);
    if (c.turnedDown) {
      World& other = c.turnedDown == &a ? b : a;
      // Starts away from the expected 0, so the value has to come from GetFloat.
      float dB = 1;
      ASSERT_TRUE(AudioMixer::Of(other).GetFloat(c.param, dB));
      EXPECT_EQ(dB, 0) << "the other world's volume stays";
    }
  }

  EXPECT_EQ(AudioLog::Of(a).played(), std::vector<std::string>({"Hum"}));
  EXPECT_EQ(AudioLog::Of(b).played(), std::vector<std::string>({"Hum", "Pop"}));
  a.MakeCurrent();
  EXPECT_EQ(AudioLog::Count("Pop"), 0) << "the static calls read the current world's";
  // Reaches only a's log, because a was made current just above.
  AudioLog::Clear();
  EXPECT_TRUE(AudioLog::Of(a).played().empty());
  EXPECT_EQ(AudioLog::Of(b).count("Hum"), 1) << "clearing one world's log leaves the other's";

  AudioMixer::Of(b).SetFloat("MusicVolume", -6);
  Audio::RegisterStateDump(StateDump::Of(a));
  Audio::RegisterStateDump(StateDump::Of(b));
  StateDump::Json inA = StateDump::Collect(a)["audio"], inB = StateDump::Collect(b)["audio"];
  EXPECT_FLOAT_EQ(inA["MusicVolume"].get<float>(), 0);
  EXPECT_FLOAT_EQ(inB["MusicVolume"].get<float>(), -6);
  // An emptied log dumps as an empty object, not as null.
  EXPECT_EQ(inA["played"].dump(), "{}");
  EXPECT_EQ(inB["played"].dump(), R"({"Hum":1,"Pop":1})");
  Audio::StopAll();
}

// The command queue ------------------------------------------------------------------------------

TEST(AudioQueue, HoldsItsCapacityWrapsRoundAndKeepsOrderAcrossThreads) {
  // All 8 slots can be used, unlike in a ring that keeps one free to tell full from empty.
  detail::SpscQueue<int, 8> q;
  for (int round = 0; round < 3; ++round) {
    // Each round has its own values, 0 to 7, 10 to 17 and 20 to 27, so an item left in a slot by
    // an earlier round would be noticed.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(q.Push(round * 10 + i));
    EXPECT_FALSE(q.Push(99));  // full
    for (int i = 0; i < 8; ++i) EXPECT_EQ(q.Pop(), round * 10 + i);
    // Popping an empty queue returns an empty optional and does not wait.
    EXPECT_FALSE(q.Pop());
  }
  detail::SpscQueue<int, 64> shared;
  constexpr int kItems = 100000;
  // One thread pops and this one pushes, the only pairing a single-producer, single-consumer queue
  // allows. With 100000 items through 64 slots, the indices wrap more than a thousand times.
  std::thread consumer([&] {
    int expected = 0;
    while (expected < kItems)
      if (std::optional<int> v = shared.Pop()) {
        ASSERT_EQ(*v, expected);
        ++expected;
      }
  });
  // i moves on only after a successful push, so an item refused by a full queue is offered again
  // and none is skipped.
  for (int i = 0; i < kItems;)
    if (shared.Push(i)) ++i;
  // Joined first, so that empty() is read when no other thread touches the queue.
  consumer.join();
  EXPECT_TRUE(shared.empty());
}

TEST_F(AudioWorld, MoreStartsInOneFrameThanTheQueueHoldsStillArriveInOrder) {
  // One second long, so no sound ends by itself in the single frame stepped below, and the count
  // shows the limit alone.
  auto clip = Constant("Tick", 0.001f, 48000);
  for (int i = 0; i < 300; ++i) source->PlayOneShot(clip);
  StepFrames(1);
  EXPECT_EQ(Audio::activeVoices(), 64);  // at most 64 at once: the oldest made room
  // A single Stop ends every one-shot still sounding on the source.
  source->Stop();
  StepFrames(1);
  EXPECT_EQ(Audio::activeVoices(), 0);
  EXPECT_FALSE(source->isPlaying());
}

// A long generated clip is made on a worker: the frame loop never waits for it
// and its sound starts, from its beginning, once it is made.
TEST(AudioDevice, ADeferredClipIsMadeOnAWorkerWhileItsSoundWaits) {
  const ScopedAudioDriver driver("dummy");
  ASSERT_EQ(Audio::Open(), AudioOutput::Dummy);
  std::atomic<bool> release{false};
  std::thread::id madeOn;
  // The length and channel count are given up front, so the clip can be handed to a source before
  // any sample exists.
  auto clip = AudioClip::CreateDeferred("Piece", 2400, 1, [&] {
    madeOn = std::this_thread::get_id();
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::vector<float>(2400, 0.1f);
  });
  World w;
  auto& s = w.CreateObject("s").AddComponent<AudioSource>();
  s.clip = clip;
  s.Play();  // returns at once although the clip is not made
  EXPECT_FALSE(clip->prepared());
  // Long enough for the device's thread to ask for sound; had it started without the samples,
  // time() would have moved.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);  // waiting at its start
  // Lets the maker finish. This has to come before Audio::Close(), which waits for a clip being
  // made, and the checks above are EXPECTs so that a failure cannot skip it.
  release = true;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s.isPlaying() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(clip->prepared());
  EXPECT_FALSE(s.isPlaying());  // then played to its end
  EXPECT_NE(madeOn, std::this_thread::get_id());
  Audio::Close();
}

// Closing the audio waits for a clip still being made: the program may exit
// right after, and the maker may read what exit tears down.
TEST(AudioDevice, CloseWaitsForAClipStillBeingMade) {
  const ScopedAudioDriver driver("dummy");
  ASSERT_EQ(Audio::Open(), AudioOutput::Dummy);
  // Two flags mark the two ends of the work: `making` tells that the worker has started, `made`
  // that its 200 ms are over.
  std::atomic<bool> making{false}, made{false};
  auto clip = AudioClip::CreateDeferred("SlowPiece", 2400, 1, [&] {
    making = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    made = true;
    return std::vector<float>(2400, 0.1f);
  });
  World w;
  auto& s = w.CreateObject("s").AddComponent<AudioSource>();
  s.clip = clip;
  s.Play();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!making && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Without a maker already at work, Close would have nothing to wait for and the check below
  // would prove nothing.
  ASSERT_TRUE(making);
  Audio::Close();
  EXPECT_TRUE(made) << "Close returned while the clip was still being made";
}

// The device's thread lets go of a finished sound; its clip is freed on the frame loop's.
TEST(AudioDevice, AFinishedSoundsClipIsFreedOnTheFrameLoopsThread) {
  const ScopedAudioDriver driver("dummy");
  ASSERT_EQ(Audio::Open(), AudioOutput::Dummy);
  // Declared before the world, as are the thread id and the driver, so they outlive any sound
  // whose deleter still writes to them.
  std::atomic<bool> freed{false};
  std::thread::id freedOn;
  World w;
  auto& s = w.CreateObject("s").AddComponent<AudioSource>();
  {
    // The custom deleter records which thread dropped the last reference. The flag is set last,
    // after the id is written and the clip is gone.
    std::shared_ptr<AudioClip> clip(new AudioClip("Blip", std::vector<float>(480, 0.1f)), [&](AudioClip* c) {
      freedOn = std::this_thread::get_id();
      delete c;
      freed = true;
    });
    s.PlayOneShot(clip);
  }  // the sound now holds the only reference
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s.isPlaying() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(s.isPlaying());
  // Leaves the device's thread time to free the clip, so that a release there would be caught by
  // the next check.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(freed);  // ended, but the device's thread did not free it
  // The frame lets go of ended sounds, so a finished clip stays in memory until its world runs
  // one.
  w.Frame(1.0f / 60);
  EXPECT_TRUE(freed);
  EXPECT_EQ(freedOn, std::this_thread::get_id());
  Audio::Close();
}

// Clips, the bank and the synthesis primitives ---------------------------------------------------

TEST(AudioClips, WavFilesReadBackTheSamplesAndChannels) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::vector<float> samples(2000);
    // Even samples are louder than odd ones. In the stereo pass these are left and right, so
    // swapped channels would not read back the same.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(0.01f * static_cast<float>(i)) * (i % 2 ? 0.3f : 0.8f);
    auto clip = AudioClip::Create("Wave", samples, AudioClip::kSampleRate, channels);
    // The process id keeps test runs going on at the same time from writing to one file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("skyhop_wav_test_" + std::to_string(::getpid()) + ".wav")).string();
    ASSERT_TRUE(WriteWav(path, *clip));
    auto back = ReadWav(path);
    // Removed before the result is checked, so a failed read leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frequency(), 48000);
    EXPECT_EQ(back->channels(), channels);
    EXPECT_EQ(back->frameCount(), 2000 / channels);
    ASSERT_EQ(back->sampleCount(), clip->sampleCount());
    // The tolerance is one step of a 16-bit sample.
    for (int i = 0; i < clip->sampleCount(); ++i) ASSERT_NEAR(back->samples()[i], clip->samples()[i], 1.0f / 32767);
  }
  EXPECT_EQ(ReadWav("no-such-file.wav"), nullptr);
}

TEST(AudioClips, TheBankMakesARegisteredClipOnceAndKnowsNoOtherName) {
  int made = 0;
  SoundBank::Register("TestBeep", {1, [&made] {
                                     ++made;
                                     return std::vector<float>(480, 0.25f);
                                   }});
  auto a = SoundBank::Get("TestBeep");
  ASSERT_TRUE(a);
  // The same pointer: the bank keeps the clip it made, and the maker has run only once. Generate,
  // below, goes past that and runs it again.
  EXPECT_EQ(SoundBank::Get("TestBeep"), a);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(a->name(), "TestBeep");
  EXPECT_NE(SoundBank::Generate("TestBeep"), a);  // a fresh copy
  EXPECT_EQ(made, 2);
  EXPECT_EQ(SoundBank::Get("NoSuchSound"), nullptr);
  EXPECT_FALSE(SoundBank::Has("NoSuchSound"));
}

TEST(AudioClips, AStereoTrackPansAndAWrappingTrackCarriesTailsRound) {
  // Half a second, wrapping, with two channels. The tone below starts at 0.4 s and lasts 0.2 s, so
  // its last 0.1 s has to land at the start of the track.
  synth::Track t(0.5, true, 2);
  t.Tone(0.4, 0.2, 440, 0.5, {0.001, 0, 0.001}, 0, -1);  // hard left, running 0.1 s past the end
  std::vector<float> s = t.Finish(0);
  ASSERT_EQ(s.size(), 2u * 24000);
  float left = 0, right = 0, wrapped = 0;
  for (std::size_t i = 0; i < 24000; ++i) {
    left = std::max(left, std::fabs(s[2 * i]));
    right = std::max(right, std::fabs(s[2 * i + 1]));
    // 4000 frames are about 83 ms, inside the 4800 that wrap round. The tone itself starts only at
    // frame 19200, so any sound here is the carried tail.
    if (i < 4000) wrapped = std::max(wrapped, std::fabs(s[2 * i]));
  }
  EXPECT_NEAR(left, 0.5f, 0.01f);
  // Exact, since a tone panned hard to one side must leave nothing at all in the other channel.
  EXPECT_EQ(right, 0.0f);
  EXPECT_NEAR(wrapped, 0.5f, 0.01f);  // the last 0.1 s sounds at the start
}

}  // namespace
}  // namespace sky
