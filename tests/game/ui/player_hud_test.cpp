// The player's labels, the bonus pop-ups and the two pop-up panels.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "tests/game/ui/hud_fixture.h"

namespace game::testing {
namespace {

// Drives the player's side of the HUD and reads back what it shows: labels, bonus messages, the
// altimeter and the jumps-left panel. A test builds the HUD through the fixture, with beforeStart
// for state that must exist ahead of start-up, then changes the game state or the character's
// height and steps time before reading text, scale or visibility. The frame counts assume 60
// frames a second, so 30 frames are 0.5 s. Several checks sit just before and just after a
// deadline, so a changed duration needs both sides moved.
TEST_F(HudTest, NicknameIsShownLiterallyNeverAsMarkup) {
  const std::string name = "<color=red><b>Bob</b></color><size=200>";
  Build({.beforeStart = [this, name](Hud&) { gm->playerName = name; }});
  sky::Label& nick = *hud.playerUi->PlayerNickName;
  EXPECT_EQ(nick.text(), name);
  EXPECT_FALSE(nick.richText);
  // The laid-out text has every character of the name, tags included.
  sky::UiSystem::Of(world()).UpdateLayout();
  EXPECT_EQ(static_cast<int>(nick.layout().glyphs.size()), sky::Utf8Length(name));

  nick.richText = true;  // even a label switched back is made literal again
  // An empty name stays empty; the "Player Unknown" fallback belongs to a missing game manager, as
  // the next test shows.
  gm->playerName = "";
  hud.playerUi->UpdatePlayerNickName();
  EXPECT_EQ(nick.text(), "");
  EXPECT_FALSE(nick.richText);
}

TEST_F(HudTest, PlayerLabelsWithoutTheGameState) {
  Build({.gameManager = false});
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "PlayerUIManager: GameManager.Instance не найден."));
  EXPECT_EQ(hud.playerUi->PlayerNickName->text(), "Player Unknown");
  EXPECT_EQ(hud.playerUi->JumpsLeftText->text(), "Jumps left 0");
  EXPECT_EQ(hud.playerUi->CurrentHeightText->text(), "Height 0 m");
  EXPECT_FALSE(Shown(hud.playerUi->HeightBonusMessageText));
  EXPECT_FALSE(Shown(hud.playerUi->JumpBonusMessageText));
}

TEST_F(HudTest, CurrentHeightFollowsTheCharacter) {
  Build();
  // Part metres go up: 2.5 reads 3, while an exact 12.0 stays 12. Naming std::pair in the first
  // entry lets the others be plain braces.
  for (auto [y, text] : {std::pair{0.0f, "Height 0 m"}, {2.5f, "Height 3 m"}, {12.0f, "Height 12 m"}}) {
    SetHeight(y);
    StepFrames(1);
    EXPECT_EQ(hud.playerUi->CurrentHeightText->text(), text);
  }
}

TEST_F(HudTest, BonusMessagePopsInHoldsAndPopsOut) {
  Build();
  auto& msg = hud.playerUi->HeightBonusMessageText;
  // Bonuses are in hundredths of a metre, so 50 becomes "+0.5m".
  gm->ApplyHeightBonus(50);
  EXPECT_EQ(msg->text(), "+0.5m");
  EXPECT_EQ(msg->color, hud.playerUi->heightBonusColor);
  EXPECT_EQ(PlayerUIManager().heightBonusColor, sky::Color::Green());
  EXPECT_EQ(PlayerUIManager().jumpBonusColor, sky::Color::Blue());
  EXPECT_TRUE(Shown(msg));
  // The message is active before a frame has passed, but at scale 0, where the pop-in starts.
  EXPECT_EQ(ScaleOf(msg), 0.0f);
  EXPECT_EQ(sky::AudioLog::Count(hud.playerUi->bonusSoundClip->name()), 1);
  struct Sample {
    int frame;  // since the bonus
    bool shown;
    float minScale, maxScale;
  } samples[] = {
      {15, true, 0.5f, 1.2f},     // growing (out-back overshoots)
      {30, true, 0.999f, 1.001f}, // full size at 0.5 s
      {119, true, 0.999f, 1.001f},// still full just before 2 s
      {145, true, 0.05f, 0.95f},  // shrinking (in-back first swells a little)
      {150, false, 0, 0.001f},    // hidden at 2.5 s
  };
  int at = 0;
  for (const Sample& s : samples) {
    // Sample frames count from the bonus, so the steps are the differences: 15, 15, 89, 26 and 5.
    StepFrames(s.frame - at);
    at = s.frame;
    EXPECT_EQ(Shown(msg), s.shown) << "frame " << s.frame;
    EXPECT_GE(ScaleOf(msg), s.minScale) << "frame " << s.frame;
    EXPECT_LE(ScaleOf(msg), s.maxScale) << "frame " << s.frame;
  }

  gm->ApplyJumpBonus(2);
  EXPECT_EQ(hud.playerUi->JumpBonusMessageText->text(), "+2 jump");
  EXPECT_EQ(hud.playerUi->JumpBonusMessageText->color, hud.playerUi->jumpBonusColor);
}

// A later message replaces the text and restarts the pop-in, but the first message's hide stays
// due. With calls at 0 s and 1 s, the label is gone by 2.55 s, although the second alone would
// have lasted until 3.5 s.
TEST_F(HudTest, ASecondMessageIsCutShortByTheFirstOnesEnd) {
  Build();
  auto& msg = hud.playerUi->HeightBonusMessageText;
  hud.playerUi->ShowHeightBonusMessage(50);
  StepSeconds(1.0);
  hud.playerUi->ShowHeightBonusMessage(100);
  EXPECT_EQ(msg->text(), "+1m");
  EXPECT_EQ(ScaleOf(msg), 0.0f);  // the pop-in starts again
  StepSeconds(1.55);
  EXPECT_FALSE(Shown(msg));  // hidden 2.5 s after the first
  // This reaches 4.05 s, past the second message's own end, to show that it does not bring the
  // label back.
  StepSeconds(1.5);
  EXPECT_FALSE(Shown(msg));
  EXPECT_EQ(hud.playerUi->messagesShown(), 2);
}

TEST_F(HudTest, MessagesForMissingLabelsAreErrors) {
  Build();
  hud.playerUi->JumpBonusMessageText = nullptr;
  hud.playerUi->HeightBonusMessageText = nullptr;
  hud.playerUi->ShowJumpBonusMessage(1);
  hud.playerUi->ShowHeightBonusMessage(50);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "ShowJumpBonusMessage: JumpBonusMessageText не назначен."));
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, "ShowHeightBonusMessage: HeightBonusMessageText не назначен."));
}

TEST_F(HudTest, AltimeterShowsWhileTheHeightMovesAndHidesAtRest) {
  Build();
  auto shown = [this] { return hud.altimeter->altimeterCanvas->activeSelf(); };
  EXPECT_FALSE(shown());
  SetHeight(0.05f);
  StepFrames(1);
  EXPECT_FALSE(shown());  // below the threshold
  // The height is 0.125 m, which already reads "1m" because part metres count up.
  SetHeight(0.125f);
  StepFrames(1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(hud.altimeter->altimeterText->text(), "1m");
  for (float y = 1; y <= 12; y += 1) {
    SetHeight(y);
    StepFrames(1);
  }
  EXPECT_EQ(hud.altimeter->altimeterText->text(), "12m");
  SetHeight(12.5f);
  StepFrames(1);
  EXPECT_EQ(hud.altimeter->altimeterText->text(), "13m");
  // The panel hides 2 s after the last movement: still up at 1.9 s, gone at 2.05 s.
  StepSeconds(1.9);
  EXPECT_TRUE(shown());
  StepSeconds(0.15);
  EXPECT_FALSE(shown());
  // A drift below the threshold each frame still adds up.
  for (int i = 0; i < 4; ++i) {
    // Movement is measured from a kept height, not from the previous frame. Three steps add up to
    // 0.09375 m and stay hidden; the fourth makes 0.125 m and shows the panel. Steps of 1/32 m are
    // exact in binary, so rounding cannot shift the result.
    SetHeight(12.5f + 0.03125f * static_cast<float>(i + 1));
    StepFrames(1);
    EXPECT_EQ(shown(), i == 3) << i;
  }
}

TEST_F(HudTest, AltimeterStaysHiddenAfterLoadingHighUp) {
  // The starting height has to become the reference. Measured from zero, loading at 80 m would
  // look like a big climb and open the panel.
  Build({.playerY = 80});
  EXPECT_FALSE(hud.altimeter->altimeterCanvas->activeSelf()) << "the first frame";
  StepFrames(1);
  EXPECT_FALSE(hud.altimeter->altimeterCanvas->activeSelf());
  StepSeconds(3);
  EXPECT_FALSE(hud.altimeter->altimeterCanvas->activeSelf());
}

TEST_F(HudTest, StandingOnASurfaceShowsItsHeightInWholeMetres) {
  struct Case {
    float worldY;
    const char* altimeter;
    const char* label;
  };
  // A resting capsule sits this far above the surface, so plain rounding up would read 7 when
  // standing on 6. The rounding must absorb the gap and still turn 3.02 into 4.
  const float gap = sky::CharacterController::kContactGap;  // where the capsule rests
  const Case cases[] = {{0 + gap, "0m", "Height 0 m"},   {6 + gap, "6m", "Height 6 m"},
                        {25 + gap, "25m", "Height 25 m"}, {12.2f, "13m", "Height 13 m"},
                        {12.5f, "13m", "Height 13 m"},    {12.0f, "12m", "Height 12 m"},
                        {3.02f, "4m", "Height 4 m"}};
  // Starting at 40 makes the first case a large move; the smallest later one, 12.2 to 12.5, is
  // still above the threshold, so the panel is up for each reading.
  Build({.playerY = 40});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worldY);
    SetHeight(c.worldY);
    StepFrames(1);
    ASSERT_TRUE(hud.altimeter->altimeterCanvas->activeSelf());
    EXPECT_EQ(hud.altimeter->altimeterText->text(), c.altimeter);
    EXPECT_EQ(hud.playerUi->CurrentHeightText->text(), c.label);
  }
}

TEST_F(HudTest, TheAltimeterSettlesOnTheHeightTheCharacterComesToRestAtAsItsLabelDoes) {
  struct Case {
    float from, landing;  // last two heights before the rest, less than the threshold above it
    float rest;
    const char* altimeter;
    const char* label;
  };
  const float gap = sky::CharacterController::kContactGap;
  // The final step is too small to count as movement, yet it changes the number: 6.08 would read
  // 7, and resting on 6 must read 6. The last row steps upwards instead, from 11.95 (12) to 12.02
  // (13).
  const Case cases[] = {{30, 0.09f, 0 + gap, "0m", "Height 0 m"},
                        {2, 6.08f, 6 + gap, "6m", "Height 6 m"},
                        {0, 11.95f, 12.02f, "13m", "Height 13 m"}};
  Build({.playerY = 40});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    SetHeight(c.from);
    StepFrames(1);
    SetHeight(c.landing);
    StepFrames(1);
    ASSERT_TRUE(hud.altimeter->altimeterCanvas->activeSelf());
    SetHeight(c.rest);
    StepFrames(2);
    EXPECT_EQ(hud.altimeter->altimeterText->text(), c.altimeter);
    EXPECT_EQ(hud.playerUi->CurrentHeightText->text(), c.label);
    // Refreshing the text at rest must not keep renewing the hide timer, or the panel would stay
    // up for good.
    StepSeconds(2.1);
    EXPECT_FALSE(hud.altimeter->altimeterCanvas->activeSelf()) << "and still hides once at rest";
  }
}

TEST_F(HudTest, JumpsLeftPanelShowsEachChangeAndHidesTwoSecondsAfterTheLast) {
  Build({.beforeStart = [this](Hud&) { gm->JumpsLeft = 3; }});
  auto shown = [this] { return hud.jumpsLeft->leftJumpCountCanvas->activeSelf(); };
  EXPECT_FALSE(shown());
  for (int left : {2, 1, 0}) {
    gm->UpdateJumpsLeft(left);
    StepFrames(1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(hud.jumpsLeft->jumpsLeftText->text(), std::to_string(left));
    // Changes half a second apart fall inside the 2 s display time, so the panel stays up
    // throughout and its enabling is logged once.
    StepSeconds(0.5);
  }
  gm->UpdateJumpsLeft(3);  // the landing's refill
  StepFrames(1);
  EXPECT_EQ(hud.jumpsLeft->jumpsLeftText->text(), "3");
  EXPECT_EQ(log().Count("LeftJumpCount Canvas Enabled"), 1);
  StepSeconds(1.95);
  EXPECT_TRUE(shown());
  StepSeconds(0.1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(log().Count("LeftJumpCount Canvas Disabled"), 1);
}

TEST_F(HudTest, TheJumpsLeftBadgeHoldsOneToThreeDigitsAndStaysRoundForOne) {
  sky::UiSystem::Of(world()).SetScreenSize(1920, 1080);  // canvas units are pixels
  // Starting from 0 makes the first case, 3, a real change.
  Build({.beforeStart = [this](Hud&) { gm->JumpsLeft = 0; }});
  sky::GameObject& panel = *hud.jumpsLeft->leftJumpCountCanvas;
  auto rectOf = [&](const char* path) { return panel.FindChild(path)->GetComponent<sky::RectTransform>(); };
  struct Case {
    int left;
    bool round;
  };
  const Case cases[] = {{3, true}, {8, true}, {11, false}, {28, false}, {100, false}, {999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    gm->UpdateJumpsLeft(c.left);
    StepFrames(2);
    const sky::Rect badge = rectOf("Disc")->ScreenRect();
    const sky::Rect caption = rectOf("Caption")->ScreenRect();
    const sky::Rect whole = panel.GetComponent<sky::RectTransform>()->ScreenRect();
    sky::Label& digits = *hud.jumpsLeft->jumpsLeftText;
    const float textWidth = digits.LayoutFor(badge.width, badge.height).width;
    // The digits sit inside the straight part of the pill (or the circle's middle),
    // a margin clear of its rounded ends.
    EXPECT_LE(textWidth, badge.width - 0.3f * badge.height) << "digits spill out of the badge";
    // One digit keeps width and height exactly equal; from two digits on, the badge must widen.
    EXPECT_EQ(badge.width == badge.height, c.round);
    EXPECT_GE(digits.shownFontSize(), 40) << "the digits keep their size up to three";
    EXPECT_GE(badge.x, caption.x + caption.width + 8) << "the badge crowds JUMPS LEFT";
    EXPECT_LE(badge.x + badge.width, whole.x + whole.width) << "the badge leaves its panel";
  }
}

}  // namespace
}  // namespace game::testing
