// An offer zone's floating sign is scenery the orbit camera stays in front of:
// from inside, its back would fill the view.
#include "engine/core/math.h"
#include "game/ads/offers_data.h"
#include "game/ads/setup/offer_zones_builder.h"
#include "tests/game/ads/offers_test_support.h"
#include "tests/game/core/orbit_camera_rig.h"

namespace game::testing {
namespace {

class OfferSignCamera : public OffersTest {};

TEST_F(OfferSignCamera, ASignBetweenTheCameraAndTheTargetPullsTheCameraInFrontOfIt) {
  struct Case {
    int wins, jumps;  // one amount: the short sign; both: the tall one
  };
  const Case cases[] = {{5, 0}, {0, 3}, {10, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wins) + " wins " + std::to_string(c.jumps) + " jumps");
    ResetWorld();
    MakeStage();
    OffersData data;
    OfferZoneData zone;
    zone.position = {0, 0, 3};
    zone.wins = c.wins;
    zone.jumps = c.jumps;
    data.offerZones.push_back(zone);
    BuildOfferZones(world(), player, data);
    // The camera's target level with the sign, the sign 3 units towards the camera.
    const sky::Vec3 target{0, zone.wins > 0 && zone.jumps > 0 ? 4.2f : 3.8f, 0};
    const OrbitCameraRig camera = BuildOrbitCamera(world(), target);
    StepFrames(1);
    camera.rig->SetRotation(0, 0);
    StepSeconds(1);
    const sky::Vec3 cam = camera.camera->transform().position();
    EXPECT_GT(cam.z, target.z) << "on its own side of the target";
    EXPECT_LT(cam.z, zone.position.z - 0.2f) << "in front of the sign, not inside or behind it";
  }
}

}  // namespace
}  // namespace game::testing
