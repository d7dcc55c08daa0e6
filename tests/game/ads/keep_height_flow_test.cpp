// How the roof's keep-height question pays through the service: the zone
// runs the request on itself and waits for it; the answer arrives in the
// request's first step, so a single-use zone that removes itself the frame
// after the click has already been answered.
#include "tests/game/ads/ads_test_support.h"

namespace game::testing {
namespace {

// The shape of the win zone's yes answer, reduced to what concerns the service.
struct RoofZone : Host {
  float* maxJumpHeight = nullptr;
  AdsTest::FakeControls* controls = nullptr;
  bool oneTimeWin = true;
  std::vector<std::string> log;

  void OnYesButtonClicked() {
    StartCoroutine(ShowRewardedAd());
    if (oneTimeWin) world().Destroy(&gameObject());  // the arrival routine's second step
  }
  sky::Routine ShowRewardedAd() {
    CASManager* cas = CASManager::Instance();
    float* height = maxJumpHeight;
    auto* c = controls;
    std::vector<std::string>* out = &log;
    co_await cas->ShowRewardedAd(
        [c, out] {  // callbacks hold no zone state: they stay valid if the zone goes
          out->push_back("kept");
          c->enabled = true;
        },
        [height, c, out] {
          out->push_back("reset");
          *height = 100;
          c->enabled = true;
        });
  }
};

class KeepHeight : public AdsTest {};

TEST_F(KeepHeight, YesPaysThroughTheServiceAndControlsComeBack) {
  struct Case {
    AdNetworkMode mode;
    float heightAfter;
  };
  const Case cases[] = {{AdNetworkMode::Instant, 1250}, {AdNetworkMode::Fill, 1250}, {AdNetworkMode::Skip, 100},
                        {AdNetworkMode::NoFill, 100},   {AdNetworkMode::Fail, 100},  {AdNetworkMode::Throw, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AdNetworkModeName(c.mode));
    ResetWorld();
    controls = {};
    MakeCas(c.mode);
    float height = 1250;
    auto& zone = world().CreateObject("WinZone").AddComponent<RoofZone>();
    zone.maxJumpHeight = &height;
    zone.controls = &controls;
    controls.enabled = false;  // the question panel took them
    zone.OnYesButtonClicked();
    const std::vector<std::string> seen = zone.log;
    StepSeconds(3);
    EXPECT_EQ(seen.size(), 1u) << "answered before the zone went";
    EXPECT_EQ(height, c.heightAfter);
    EXPECT_TRUE(controls.enabled);
    EXPECT_EQ(world().Find("WinZone"), nullptr);
  }
}

}  // namespace
}  // namespace game::testing
