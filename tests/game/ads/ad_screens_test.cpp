// What the player sees: the stand-in advertisement on top of everything, its
// countdown and buttons, and the service's error overlay.
#include <cstdlib>

#include <gmock/gmock.h>

#include "engine/ui/ui.h"
#include "game/ads/ad_service_setup.h"
#include "game/ads/platform/ad_screen_panel.h"
#include "tests/game/ads/ads_test_support.h"
#include "tests/game/ads/ui_snapshot.h"

namespace game::testing {
namespace {

using sky::Vec2;

class AdScreens : public AdsTest {
 public:
  AdScreens() { ui().SetScreenSize(1280, 720); }
  sky::UiSystem& ui() { return sky::UiSystem::Of(world()); }

  // A game layer with a button under the advertisement.
  sky::Button& GameButton(int* clicks) {
    auto& root = world().CreateObject("GameCanvas");
    root.AddComponent<sky::Canvas>().sortingOrder = 10;
    auto& go = world().CreateObject("Play", &root);
    // Stretched over its canvas, so a press that leaks through the advertisement anywhere would
    // count as a game click.
    go.AddComponent<sky::RectTransform>().Stretch();
    go.AddComponent<sky::Image>();
    auto& b = go.AddComponent<sky::Button>();
    // The button keeps the bare pointer, so the caller's counter must outlive every click.
    b.onClick.Add([clicks] { ++*clicks; });
    return b;
  }
  // The draw list is built anew for each look, so the picture shows the state of that moment. The
  // PNG is written only when the environment variable is set; the checks use the returned snapshot
  // either way.
  Snapshot Look(const char* name) {
    Snapshot s = Paint(ui().BuildDrawList(), ui().atlas());
    if (const char* dir = std::getenv("SKYHOP_SNAPSHOT_DIR")) s.SavePng(std::string(dir) + "/" + name + ".png");
    return s;
  }
  static Vec2 Centre(const sky::Button& b) { return b.GetComponent<sky::RectTransform>()->ScreenRect().center(); }
};

TEST_F(AdScreens, CountdownTexts) {
  struct Case {
    AdType type;
    float elapsed;
    const char* text;
  };
  // The seconds left are rounded up: 4.1 of 5 leaves 0.9, which reads as 1, and 0.2 leaves 4.8,
  // which still reads as 5. At the very end the number gives way to the reward text, or to nothing
  // for an interstitial.
  const Case cases[] = {
      {AdType::Rewarded, 0, "Reward in 5"},   {AdType::Rewarded, 0.2f, "Reward in 5"},
      {AdType::Rewarded, 4.1f, "Reward in 1"}, {AdType::Rewarded, 5, "Reward earned"},
      {AdType::Interstitial, 0, "Close in 3"}, {AdType::Interstitial, 3, ""},
  };
  for (const Case& c : cases) {
    AdShowState s{c.type, c.type == AdType::Rewarded ? 5.0f : 3.0f, c.elapsed};
    EXPECT_EQ(AdScreenPanel::CountdownText(s), c.text) << AdTypeName(c.type) << " " << c.elapsed;
  }
}

// A rewarded show through the real panel, driven like the app's presenter:
// the panel covers the game and takes every press; skip is there from the
// start, close only at the end.
TEST_F(AdScreens, TheAdvertisementCoversTheGameUntilClosed) {
  int gameClicks = 0;
  GameButton(&gameClicks);
  auto& cas = CreateAdService(world());
  StepSeconds(1);
  auto* panel = world().FindObjectOfType<AdScreenPanel>(true);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->panel->activeSelf());
  const Vec2 middle{640, 360};

  struct Seen {
    // The flags start at the opposite of what is expected, so a presenter that never ran fails the
    // test. Only textsFit starts true, because it is narrowed by each label in turn.
    bool covered = false, closeEarly = true, skipEarly = false, closeAtEnd = false, skipAtEnd = true;
    std::string countdown, kind;
    bool textsFit = true;  // every line inside its card
    sky::Color bannerEarly, closeAtEndPixel;
  } seen;
  net().SetPresenter([&](AdNetwork& n) {
    // Two of the five seconds pass, which leaves the 3 that the countdown must show.
    n.Tick(2);
    // It is enough that the hit object lies somewhere under the panel; which child takes the press
    // does not matter.
    seen.covered = ui().RaycastAt(middle) != nullptr && ui().RaycastAt(middle)->transform().IsChildOf(
                                                             panel->gameObject().transform());
    seen.countdown = panel->countdownText->text();
    seen.kind = panel->kindText->text();
    for (sky::Label* l : {panel->kindText.get(), panel->titleText.get(), panel->countdownText.get()}) {
      const sky::Rect box = ui().GeometryOf(l->gameObject()).local;
      const sky::TextLayout& shown = l->layout();
      // Half a unit of slack absorbs rounding. One label that overflows keeps the result false for
      // the rest of the loop.
      seen.textsFit = seen.textsFit && shown.width <= box.width + 0.5f && shown.height <= box.height + 0.5f;
    }
    seen.closeEarly = panel->closeButton->gameObject().activeInHierarchy();
    seen.skipEarly = panel->skipButton->gameObject().activeInHierarchy();
    Snapshot early = Look("rewarded_ad");
    seen.bannerEarly = early.At(640, 700);
    n.PointerDown(middle);  // a press on the backdrop is swallowed
    n.PointerUp(middle);
    // The total is now 5.5 s, past the 5 s of a rewarded show, so close must have taken the place
    // of skip.
    n.Tick(3.5f);
    seen.closeAtEnd = panel->closeButton->gameObject().activeInHierarchy();
    seen.skipAtEnd = panel->skipButton->gameObject().activeInHierarchy();
    Vec2 close = Centre(*panel->closeButton);
    // The sample lies 30 pixels off the centre, so the button has to reach at least that far for
    // its own colour to be read.
    seen.closeAtEndPixel = Look("rewarded_ad_end").At(static_cast<int>(close.x), static_cast<int>(close.y) - 30);
    n.PointerDown(close);
    n.PointerUp(close);
  });
  Answers a;
  // The whole show runs inside this call, so the answer and everything in seen are there on the
  // next line.
  Rewarded(cas, a);
  EXPECT_EQ(a.ok, 1);
  EXPECT_TRUE(seen.covered);
  EXPECT_TRUE(seen.textsFit) << "the subtitle shrinks to its card";
  EXPECT_EQ(seen.countdown, "Reward in 3");
  EXPECT_THAT(seen.kind, ::testing::HasSubstr("Rewarded"));
  EXPECT_FALSE(seen.closeEarly);
  EXPECT_TRUE(seen.skipEarly);
  EXPECT_TRUE(seen.closeAtEnd);
  EXPECT_FALSE(seen.skipAtEnd);
  EXPECT_GT(seen.bannerEarly.r, 0.8f) << "the yellow stand-in banner across the top";
  EXPECT_GT(seen.closeAtEndPixel.g, seen.closeAtEndPixel.r) << "the green close button";
  EXPECT_FALSE(panel->panel->activeSelf());
  // One more frame runs before the clicks are counted, so a click delivered late would be caught
  // too.
  StepFrames(1);
  EXPECT_EQ(gameClicks, 0);

  // The skip button ends a rewarded one early, without the reward.
  StepSeconds(1);
  net().SetPresenter([&](AdNetwork& n) {
    n.Tick(1);
    Vec2 skip = Centre(*panel->skipButton);
    n.PointerDown(skip);
    n.PointerUp(skip);
  });
  Answers b;
  Rewarded(cas, b);
  EXPECT_EQ(b.fail, 1);
  // Skipping gives back the same as watching to the end: the volume returns to its starting -3 and
  // the controls are on.
  EXPECT_EQ(audio.master, -3);
  EXPECT_TRUE(controls.enabled);
}

TEST_F(AdScreens, TheErrorOverlayShowsItsMessageOnTopAndHidesItself) {
  net().SetMode(AdNetworkMode::NoFill);
  auto& cas = CreateAdService(world());
  StepFrames(1);
  ASSERT_TRUE(cas.errorOverlay);
  EXPECT_FALSE(cas.errorOverlay->activeSelf());
  Answers a;
  Rewarded(cas, a);
  StepFrames(1);
  EXPECT_TRUE(cas.errorOverlay->activeSelf());
  EXPECT_EQ(cas.errorMessageText->text(), "Ad is not ready");
  auto* canvas = cas.GetComponent<sky::Canvas>();
  ASSERT_NE(canvas, nullptr);
  // The notice lies above the game's layers but below the advertisement, so it can never cover a
  // running show.
  EXPECT_GT(canvas->sortingOrder, 1000);
  EXPECT_LT(canvas->sortingOrder, AdScreenPanel::kSortingOrder);
  Snapshot s = Look("error_overlay");
  sky::Vec2 c = cas.errorOverlay->GetComponent<sky::RectTransform>()->ScreenRect().center();
  // This reads the background 200 pixels left of the centre, so the notice must stay wider than
  // 400 pixels.
  sky::Color bg = s.At(static_cast<int>(c.x) - 200, static_cast<int>(c.y));
  EXPECT_GT(bg.r, 0.4f) << "the red notice";
  StepSeconds(1.5);
  EXPECT_FALSE(cas.errorOverlay->activeSelf());
  EXPECT_EQ(a.fail, 1);
}

}  // namespace
}  // namespace game::testing
