// The luck wheel as built for the city: its reward icons and amounts stay
// upright on screen at rest, while turning and where the spin stops.
#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "game/ads/luck_spin_controller.h"
#include "game/ads/setup/luck_wheel_builder.h"
#include "tests/game/ads/offers_test_support.h"

namespace game::testing {
namespace {

// The element's turn on screen (its own and every ancestor's), folded into
// [-180, 180) degrees.
float TurnOnScreen(const sky::Transform& t) {
  float sum = 0;
  for (const sky::Transform* at = &t; at; at = at->parent()) {
    if (auto* r = at->gameObject().GetComponent<sky::RectTransform>()) sum += r->localRotationZ;
  }
  return std::remainder(sum, 360.0f);
}

class WheelLabels : public OffersTest {
 protected:
  void SetUp() override {
    MakeStage();
    OffersData data;
    const RewardType kinds[3] = {RewardType::Jumps, RewardType::Wins, RewardType::Height};
    for (int i = 0; i < 8; ++i) data.sectors.push_back({kinds[i % 3], 3, 12.5f});
    wheel = BuildLuckWheel(world(), data);
    StepFrames(1);
    wheel.canvas->SetActive(true);  // the panel open
  }
  LuckWheel wheel;
};

TEST_F(WheelLabels, EverySectorsIconAndAmountReadUprightWhateverTheWheelsAngle) {
  sky::Transform& disc = wheel.controller->wheel->gameObject().transform();
  struct Case {
    const char* moment;
    float angle;
  };
  const Case cases[] = {{"at rest", 0}, {"turning", 137}, {"past a whole turn", 583.5f}, {"backwards", -71}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    wheel.controller->wheel->localRotationZ = c.angle;
    StepFrames(1);
    for (int a = 0; a < 8; ++a) {
      for (const char* part : {"Icon", "Amount"}) {
        const std::string path = "Reward" + std::to_string(a) + "/" + part;
        SCOPED_TRACE(path);
        const sky::Transform* t = disc.Find(path);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(TurnOnScreen(*t), 0.0f, 0.01f);
      }
    }
  }
}

}  // namespace
}  // namespace game::testing
