// The luck wheel as built for the city: its reward icons and amounts stay
// upright on screen at rest, while turning and where the spin stops; the
// sector a spin won lights up; the HUD button's countdown shows only with its
// text.
#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "game/ads/luck_spin_controller.h"
#include "game/ads/luck_spin_manager.h"
#include "game/ui/hud_button_bar.h"
#include "game/ads/setup/luck_wheel_builder.h"
#include "tests/game/ads/offers_test_support.h"

namespace game::testing {
namespace {

// The element's turn on screen (its own and every ancestor's), folded into
// [-180, 180) degrees.
float TurnOnScreen(const sky::Transform& t) {
  float sum = 0;
  // Ancestors without a RectTransform add no turn. The fold makes whole turns vanish, so a label
  // that cancels 583.5° exactly and one that cancels only the 223.5° beyond the full turn both
  // come out as upright.
  for (const sky::Transform* at = &t; at; at = at->parent()) {
    if (auto* r = at->gameObject().GetComponent<sky::RectTransform>()) sum += r->localRotationZ;
  }
  return std::remainder(sum, 360.0f);
}

// Checks the layout alone: no advertisement service is created, and the tests set the wheel's
// angle by hand instead of spinning it.
class WheelLabels : public OffersTest {
 protected:
  void SetUp() override {
    MakeStage();
    OffersData data;
    const RewardType kinds[3] = {RewardType::Jumps, RewardType::Wins, RewardType::Height};
    // Eight sectors cycle through the three reward kinds, so icons and amounts of every kind are
    // checked at several places round the wheel.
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
    // Written straight to the transform, without a tween. The labels must follow the wheel's
    // current angle, and the frame stepped next gives them the chance to do so.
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

class WheelSpin : public OffersTest {
 protected:
  void SetUp() override {
    MakeCas(AdNetworkMode::Fill);
    MakeStage();
    OffersData data;
    for (int i = 0; i < 8; ++i) data.sectors.push_back({RewardType::Wins, static_cast<float>(i + 1), 12.5f});
    // A short cooldown, so that the 31 s steps in the tests run past its end.
    data.wheelCooldown = 30;
    wheel = BuildLuckWheel(world(), data);
    hud->AddComponent<sky::RectTransform>().Stretch();
    auto& bar = world().CreateObject("HudButtons", hud);
    bar.AddComponent<sky::RectTransform>().Stretch();
    button = bar.AddComponent<kit::HudButtonBar>().AddButton("LuckWheelButton", sky::Shape::Star, "SPIN", sky::Color::White());
    // Joins the separately built HUD button to the wheel: from here on, clicking it opens the
    // canvas, and its label carries the countdown.
    UseAsLuckWheelHudButton(wheel, button, hud);
    StepFrames(1);
  }
  void SpinAndStop() {
    wheel.manager->spinButton->Click();
    StepFrames(2);
    // A failed ASSERT in a helper leaves only the helper, not the calling test. The first test
    // therefore asserts the cooldown itself after the spin.
    ASSERT_TRUE(wheel.manager->isSpinning);
    EXPECT_FALSE(wheel.wonGlow->shown()) << "dark while the wheel turns";
    StepUntil([&] { return !wheel.manager->isSpinning && !sky::Tweens::IsTweening(*wheel.manager->wheel); }, 1200);
    StepFrames(2);
  }
  LuckWheel wheel;
  kit::HudButton button;
};

TEST_F(WheelSpin, TheSectorTheSpinWonLightsUpUnderThePointerUntilASpinIsAvailableAgain) {
  button.button->Click();
  ASSERT_TRUE(wheel.canvas->activeSelf());
  StepFrames(1);
  EXPECT_FALSE(wheel.wonGlow->shown()) << "nothing won yet";
  SpinAndStop();
  ASSERT_TRUE(wheel.manager->isCooldown);
  EXPECT_TRUE(wheel.wonGlow->shown());
  // The glow sits where the wheel stopped the sector it drew.
  const int chosen = wheel.controller->chosenSector();
  // Without a drawn sector the index would be negative and the name built below would match no
  // sector.
  ASSERT_GE(chosen, 0);
  const sky::Transform* sector = wheel.controller->wheel->gameObject().transform().Find("Sector" + std::to_string(chosen));
  ASSERT_NE(sector, nullptr);
  // Compares the turns as seen on screen, so the check holds whether or not the glow is a child of
  // the turning wheel.
  EXPECT_NEAR(TurnOnScreen(*sector), TurnOnScreen(wheel.wonGlow->glow->transform()), 0.01f);
  // The amount comes from lastRewardIndex(), not from the chosen sector, because reward entries
  // count round the wheel in the opposite direction.
  EXPECT_EQ(game->Wins, wheel.manager->sectorRewards[static_cast<std::size_t>(wheel.manager->lastRewardIndex())].intValue);
  StepSeconds(31);
  EXPECT_FALSE(wheel.manager->isCooldown);
  EXPECT_FALSE(wheel.wonGlow->shown()) << "a spin is available again";
}

TEST_F(WheelSpin, TheHudButtonsCountdownPillShowsOnlyWithItsCountdown) {
  sky::GameObject* pill = button.root->FindChild("CooldownText");
  ASSERT_NE(pill, nullptr);
  EXPECT_FALSE(pill->activeSelf()) << "no empty pill over the wheel icon";
  button.button->Click();
  SpinAndStop();
  // The panel hides the HUD while it is open. It has to close before the pill can be active in the
  // hierarchy.
  wheel.manager->luckSpinExitButton->Click();
  StepFrames(2);
  EXPECT_TRUE(pill->activeInHierarchy());
  // Only the minutes are compared: the cooldown is 30 s, so they stay 00, while the seconds depend
  // on how many frames have passed since the stop.
  EXPECT_EQ(wheel.manager->externalCooldownText->text().substr(0, 3), "00:");
  StepSeconds(31);
  EXPECT_FALSE(pill->activeSelf());
}

}  // namespace
}  // namespace game::testing
