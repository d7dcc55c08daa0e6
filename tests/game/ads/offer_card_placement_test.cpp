// The reward offers' question card leaves in view what the player needs
// while it is open: the zone's floating sign, and on a phone the joystick,
// the jump button and the zoom slider (the controls stay on: walking out is
// the way to say no).
#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/ui/ui.h"
#include "game/ads/offers_data.h"
#include "game/ads/setup/offer_zones_builder.h"
#include "game/city/controls.h"
#include "tests/game/ads/offers_test_support.h"
#include "tests/game/core/orbit_camera_rig.h"

namespace game::testing {
namespace {

class OfferCard : public OffersTest {
 protected:
  // A screen rect that counts as covered (a hair's width of touching is not).
  static bool Covers(const sky::Rect& a, const sky::Rect& b) {
    return a.x + 1 < b.xMax() && b.x + 1 < a.xMax() && a.y + 1 < b.yMax() && b.y + 1 < a.yMax();
  }
  static sky::Rect ScreenRectOf(sky::GameObject& go) { return go.GetComponent<sky::RectTransform>()->ScreenRect(); }
};

TEST_F(OfferCard, TheQuestionLeavesTheSignAndThePhoneControlsInViewOnAnyScreen) {
  struct Case {
    const char* screen;
    int width, height;
    int wins, jumps;  // one amount: the short sign; both: the tall one
  };
  const Case cases[] = {
      {"desktop", 1280, 720, 5, 0},          {"large desktop", 1920, 1080, 10, 5},
      {"phone upright", 720, 1280, 5, 0},    {"phone upright, tall sign", 720, 1280, 3, 2},
      {"tall phone upright", 1080, 2400, 0, 3}, {"phone on its side", 1280, 720, 3, 2},
      {"tall phone on its side", 2400, 1080, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ResetWorld();
    MakeStage();
    sky::Screen::Of(world()).Set(c.width, c.height);
    sky::UiSystem& ui = sky::UiSystem::Of(world());
    ui.SetScreenSize(c.width, c.height);
    OffersData data;
    OfferZoneData zone;
    zone.wins = c.wins;
    zone.jumps = c.jumps;
    data.offerZones.push_back(zone);
    OfferZones zones = BuildOfferZones(world(), player, data);
    const PhoneControls controls = BuildPhoneControls(world());
    // The game's camera as a climb starts: 8 units behind the character's
    // camera target, 20 degrees up.
    const OrbitCameraRig rig = BuildOrbitCamera(world(), {0, 1.7f, 0});
    auto& camera = rig.camera->AddComponent<sky::Camera>();
    camera.fieldOfView = 60;
    StepFrames(1);
    rig.rig->SetRotation(0, 20);
    StepSeconds(1);
    zones.adQuestion->SetActive(true);
    StepFrames(1);
    ui.SetWorldCamera(camera.viewProjectionMatrix());

    sky::GameObject* card = zones.adQuestion->FindChild("Card");
    ASSERT_NE(card, nullptr);
    // The card and the disc standing out of its top edge.
    const sky::Rect parts[] = {ScreenRectOf(*card), ScreenRectOf(*card->FindChild("Icon"))};
    for (const sky::Rect& r : parts) {
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.xMax(), static_cast<float>(c.width)) << "on the screen";
      EXPECT_LE(r.yMax(), static_cast<float>(c.height)) << "on the screen";
    }

    sky::GameObject* sign = world().Find("OfferZones/Offer/Sign");
    ASSERT_NE(sign, nullptr);
    const sky::Rect signRect = ScreenRectOf(*sign);
    ASSERT_GT(signRect.height, 50) << "the sign is in the picture";
    struct Seen {
      const char* name;
      sky::Rect rect;
    };
    const Seen seen[] = {
        {"the sign", signRect},
        {"the joystick", ScreenRectOf(controls.joystick->gameObject())},
        {"the jump button", ScreenRectOf(controls.jumpButton->gameObject())},
        {"the zoom slider", ScreenRectOf(controls.zoomSlider->gameObject())},
    };
    for (const Seen& s : seen)
      for (const sky::Rect& r : parts) EXPECT_FALSE(Covers(r, s.rect)) << s.name << " stays in view";
  }
}

}  // namespace
}  // namespace game::testing
