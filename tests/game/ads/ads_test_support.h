#pragma once
// A world with the stand-in network, fake audio and controls bound as the
// advertisement service's links, and a caller object that runs requests.
#include <string>
#include <vector>

#include "game/ads/cas_manager.h"
#include "game/ads/platform/ad_network.h"
#include "game/core/links.h"
#include "tests/support/game_test_context.h"

namespace game::testing {

struct Host : sky::Component {};

struct FakeAudioState {
  float master = -3;
  float previous = 0;
  int pauses = 0, resumes = 0;
};
struct FakeControlsState {
  bool enabled = true;
  int disables = 0, enables = 0, resets = 0;
};
// AudioManager's mute: remembers the master volume, sets -80 dB, gives it back.
struct AudioStandIn : sky::Component, IAdAudio {
  FakeAudioState* audio = nullptr;
  void PauseAllAudio() override {
    ++audio->pauses;
    audio->previous = audio->master;
    audio->master = -80;
  }
  void ResumeAllAudio() override {
    ++audio->resumes;
    audio->master = audio->previous;
  }
};
struct ControlsStandIn : sky::Component, IPlayerControls {
  FakeControlsState* controls = nullptr;
  bool ControlsEnabled() const override { return controls->enabled; }
  void DisablePlayerControls() override {
    ++controls->disables;
    controls->enabled = false;
  }
  void EnablePlayerControls() override {
    ++controls->enables;
    controls->enabled = true;
  }
  void ResetJoystickAndCamera() override { ++controls->resets; }
};

class AdsTest : public sky::testing::GameTestContext {
 public:
  FakeAudioState audio;
  FakeControlsState controls;
  struct Answers {
    int ok = 0, fail = 0;
    // What the fakes looked like when the answer came.
    float masterAtAnswer = 0;
    bool controlsAtAnswer = false;
    int total() const { return ok + fail; }
  };

  AdsTest() { PlugStandIns(); }
  // A fresh world, with the stand-ins plugged into it.
  void ResetWorld() {
    GameTestContext::ResetWorld();
    PlugStandIns();
  }
  // The stand-ins in the current world (again after ResetWorld).
  void PlugStandIns() {
    net().SetMode(AdNetworkMode::Fill);
    auto& fakes = world().CreateObject("FakeServices");
    auto& fa = fakes.AddComponent<AudioStandIn>();
    fa.audio = &audio;
    Link<IAdAudio>::Bind(&fa, fa);
    auto& fc = fakes.AddComponent<ControlsStandIn>();
    fc.controls = &controls;
    Link<IPlayerControls>::Bind(&fc, fc);
  }
  // Neither the audio nor the controls are there (a real one created later binds itself).
  void UnplugAudioAndControls() {
    Link<IAdAudio>::Unbind(Link<IAdAudio>::Get());
    Link<IPlayerControls>::Unbind(Link<IPlayerControls>::Get());
  }

  AdNetwork& net() { return AdNetwork::Of(world()); }

  // The service as a scene would set it up, started (one frame) in `mode`.
  CASManager& MakeCas(AdNetworkMode mode, bool settle = true) {
    net().SetMode(mode);
    overlay = &world().CreateObject("ErrorOverlay");
    label = &world().CreateObject("Message", overlay).AddComponent<sky::Label>();
    auto& cas = world().CreateObject("CASManager").AddComponent<CASManager>();
    cas.errorOverlay = overlay;
    cas.errorMessageText = label;
    StepFrames(1);
    // Let the first loads finish (half a second of real time).
    if (settle) StepSeconds(1);
    return cas;
  }

  // The requests' owner by default (made anew after ResetWorld).
  Host& caller() {
    if (!caller_) caller_ = &world().CreateObject("Caller").AddComponent<Host>();
    return *caller_;
  }
  sky::Ref<Host> caller_;
  sky::GameObject* overlay = nullptr;
  sky::Label* label = nullptr;

  // Callbacks that count into `a` and note the fakes' state at that moment.
  std::function<void()> Ok(Answers& a) {
    return [this, &a] {
      ++a.ok;
      a.masterAtAnswer = audio.master;
      a.controlsAtAnswer = controls.enabled;
    };
  }
  std::function<void()> Fail(Answers& a) {
    return [this, &a] {
      ++a.fail;
      a.masterAtAnswer = audio.master;
      a.controlsAtAnswer = controls.enabled;
    };
  }
  sky::RoutineHandle Rewarded(CASManager& cas, Answers& a, Host* on = nullptr) {
    return (on ? *on : caller()).StartCoroutine(cas.ShowRewardedAd(Ok(a), Fail(a)));
  }
  sky::RoutineHandle Interstitial(CASManager& cas, Answers& a, Host* on = nullptr) {
    return (on ? *on : caller()).StartCoroutine(cas.ShowInterstitialAd(Ok(a), Fail(a)));
  }
};

}  // namespace game::testing
