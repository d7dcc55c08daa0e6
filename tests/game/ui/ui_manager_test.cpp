// The main HUD: formats, start-up, the jumps-left display, pulses, bonus
// effects, the reset animation and the settings toggle.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "game/ui/ui_particles.h"
#include "tests/game/ui/hud_fixture.h"

namespace game::testing {
namespace {

// Checks the main HUD from its number formats to its animations. The format test needs no world;
// the others build the HUD, call it directly or through the game state, and step time before
// reading text, scale, colour and position. Pulses and the reset animation can act on the same
// label, so several tests start one effect over another and require the label to return to its
// resting scale, position and recorded colour. Durations are checked by adding up the steps, which
// makes the order of the steps part of each test.
TEST(HudFormats, NumbersAsTheHudWritesThem) {
  // Inputs are hundredths of a metre. The best height keeps one decimal (1234 gives 12.3), the
  // current height goes up to whole metres (250 gives 3), and a bonus drops trailing zeros (100
  // gives "+1m", 25 gives "+0.25m"). An increment keeps one decimal, so 11.5 still reads 0.1.
  struct Case {
    std::string got, want;
  } cases[] = {
      {FormatHeightText(1234), "12.3m"},
      {FormatHeightText(100), "1.0m"},
      {FormatHeightText(1000), "10.0m"},
      {FormatHeightText(0), "0.0m"},
      {FormatHeightIncrement(10), "+0.1 m/per second"},
      {FormatHeightIncrement(11.5f), "+0.1 m/per second"},
      {FormatCurrentHeight(0), "Height 0 m"},
      {FormatCurrentHeight(1), "Height 1 m"},
      {FormatCurrentHeight(250), "Height 3 m"},
      {FormatCurrentHeight(1250), "Height 13 m"},
      {FormatHeightBonus(50), "+0.5m"},
      {FormatHeightBonus(100), "+1m"},
      {FormatHeightBonus(25), "+0.25m"},
      {FormatJumpBonus(1), "+1 jump"},
      {FormatJumpBonus(2), "+2 jump"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(HudTest, StartShowsTheGameStateOrTheFallbacks) {
  // These values are set before the HUD starts, so the labels must show them with no later update
  // call.
  Build({.beforeStart = [this](Hud&) {
    gm->MaxJumpHeight = 1234;
    gm->MaxJumpCount = 5;
    gm->Wins = 7;
  }});
  EXPECT_EQ(hud.ui->HeightText->text(), "12.3m");
  EXPECT_EQ(hud.ui->JumpsText->text(), "5");
  EXPECT_EQ(hud.ui->WinsText->text(), "7");
  EXPECT_EQ(hud.ui->HeightIncrementText->text(), "");
  EXPECT_FALSE(hud.settingsCanvas->activeSelf());
  EXPECT_TRUE(hud.gameCanvas->activeSelf());

  ResetWorld();
  Build({.gameManager = false});
  // With no game manager the HUD falls back to a height of 1000, three jumps and no wins.
  EXPECT_EQ(hud.ui->HeightText->text(), "10.0m");
  EXPECT_EQ(hud.ui->JumpsText->text(), "3");
  EXPECT_EQ(hud.ui->WinsText->text(), "0");
}

TEST_F(HudTest, MissingCountersOrLayersStopTheStartUp) {
  // One missing counter is enough to stop the start-up, so even the height label, which is
  // present, is not filled in.
  Build({.beforeStart = [](Hud& h) { h.ui->WinsText = nullptr; }});
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error,
                             "UIManager: Все основные UI-элементы должны быть назначены в Inspector."));
  EXPECT_EQ(hud.ui->HeightText->text(), "0");  // the scene's text stays

  ResetWorld();
  // Keeps the errors of the first half out of the second check.
  log().Clear();
  Build({.beforeStart = [](Hud& h) { h.ui->SettingCanvas = nullptr; }});
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error,
                             "UIManager: GameCanvas и SettingCanvas должны быть назначены в Inspector."));
}

TEST_F(HudTest, JumpsLeftReturnsToThePlainCountTwoSecondsAfterTheLastJump) {
  Build();
  std::vector<std::string> seen;
  for (int left : {2, 1, 0}) {
    hud.ui->UpdateJumpsLeftDuringJump(left, 3);
    // Read straight after the call, because the text changes without waiting for a frame.
    seen.push_back(hud.ui->JumpsText->text());
    StepSeconds(0.5);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"2/3", "1/3", "0/3"}));
  // 0.5 s after the third jump, 1.5 s after the first return would have been due.
  StepSeconds(1.0);
  EXPECT_EQ(hud.ui->JumpsText->text(), "0/3");
  EXPECT_TRUE(hud.ui->isShowingJumpsLeft);
  // Now 0.5 + 1.0 + 0.51 = 2.01 s after the last jump, just past the 2 s after which the plain
  // count returns.
  StepSeconds(0.51);
  EXPECT_EQ(hud.ui->JumpsText->text(), "3");
  EXPECT_FALSE(hud.ui->isShowingJumpsLeft);
  EXPECT_FALSE(hud.ui->jumpTextReturnRoutine);
}

TEST_F(HudTest, JumpBonusShowsTheNewMaximumThenItsJumpsLeft) {
  Build();
  // The bonus raises the maximum from 3 to 4 and fills the jumps left to match, hence "4/4".
  gm->ApplyJumpBonus(1);
  EXPECT_EQ(hud.ui->JumpsText->text(), "4/4");
  EXPECT_EQ(hud.playerUi->JumpsLeftText->text(), "Jumps left 4");
  StepSeconds(1.9);
  EXPECT_EQ(hud.ui->JumpsText->text(), "4/4");
  StepSeconds(0.15);
  EXPECT_EQ(hud.ui->JumpsText->text(), "4");
  // A later count change while the jumps-left display is up does not cancel the return.
  hud.ui->UpdateJumpsLeftDuringJump(3, 4);
  // Writes the plain count over "3/4" but leaves the flag set.
  hud.ui->UpdateMaxJumpCount(4);
  EXPECT_EQ(hud.ui->JumpsText->text(), "4");
  EXPECT_TRUE(hud.ui->isShowingJumpsLeft);
}

// Two counters share one font material whose face colour is not white.
void ShareTintedFont(Hud& h) {
  auto font = std::make_shared<sky::FontMaterial>();
  font->faceColor = sky::Color(0.2f, 0.8f, 1.0f, 1);
  // Both labels hold the same material object, so a pulse that wrote to it would tint the jumps
  // counter as well. Run before the start, this also makes the tint the colour that a pulse has to
  // restore.
  h.ui->WinsText->SetFontSharedMaterial(font);
  h.ui->JumpsText->SetFontSharedMaterial(font);
}

TEST_F(HudTest, PulsePlaysItsTimelineOnTheLabelsOwnMaterial) {
  Build({.beforeStart = ShareTintedFont});
  const sky::Color recorded(0.2f, 0.8f, 1.0f, 1);
  sky::Label& wins = *hud.ui->WinsText;
  hud.ui->PlayWinBonusEffects();
  EXPECT_TRUE(hud.ui->isAnimatingWins);
  // The pulse colours a material of the label's own, which is what keeps the shared one unchanged.
  EXPECT_TRUE(wins.hasOwnMaterial());
  StepFrames(12);  // 0.2 s: flashed to the start colour, still growing
  EXPECT_TRUE(Near(wins.faceColor(), sky::Color::Red()));
  EXPECT_GT(ScaleOf(hud.ui->WinsText), 1.3f);
  StepFrames(6);  // 0.3 s: full size
  EXPECT_NEAR(ScaleOf(hud.ui->WinsText), 1.6f, 1e-3f);
  StepFrames(6);  // 0.4 s: back to 1
  EXPECT_NEAR(ScaleOf(hud.ui->WinsText), 1.0f, 1e-3f);
  StepFrames(12);  // 0.6 s: faded to the end colour
  EXPECT_TRUE(Near(wins.faceColor(), sky::Color::Black()));
  // The shared material and the label sharing it keep their colour throughout.
  EXPECT_EQ(wins.fontSharedMaterial()->faceColor, recorded);
  EXPECT_EQ(hud.ui->JumpsText->faceColor(), recorded);
  // The steps so far make 36 frames; 60 more reach 1.6 s, safely past the end of the second round.
  StepFrames(60);  // the second round, 1.4 s in all
  EXPECT_FALSE(hud.ui->isAnimatingWins);
  EXPECT_EQ(ScaleOf(hud.ui->WinsText), 1.0f);
  EXPECT_EQ(wins.faceColor(), recorded);
}

TEST_F(HudTest, OverlappingPulsesEndAtScaleOneAndTheRecordedColour) {
  Build({.beforeStart = ShareTintedFont});
  const sky::Color recorded(0.2f, 0.8f, 1.0f, 1);
  hud.ui->PlayWinBonusEffects();
  StepSeconds(0.2);
  ASSERT_GT(ScaleOf(hud.ui->WinsText), 1.2f);
  // Called at 0.2 s, while the label is enlarged and recoloured. No frame follows before the
  // checks, so the call itself has to undo the first pulse.
  hud.ui->PlayWinBonusEffects();
  // The second call starts from rest, not from the first pulse's state.
  EXPECT_EQ(ScaleOf(hud.ui->WinsText), 1.0f);
  EXPECT_EQ(hud.ui->WinsText->faceColor(), recorded);
  EXPECT_TRUE(hud.ui->isAnimatingWins);
  StepSeconds(0.7);
  EXPECT_TRUE(hud.ui->isAnimatingWins);  // the first pulse's end did not clear the second's flag
  // 1.45 s after the second call, just over the 1.4 s a pulse takes.
  StepSeconds(0.75);
  EXPECT_FALSE(hud.ui->isAnimatingWins);
  EXPECT_EQ(ScaleOf(hud.ui->WinsText), 1.0f);
  EXPECT_EQ(hud.ui->WinsText->faceColor(), recorded);
  EXPECT_EQ(hud.ui->pulsesStarted(), 2);
}

TEST_F(HudTest, BonusEffectPlacesABurstOnTheCounterThatGoesAway) {
  Build();
  hud.ui->PlayHeightBonusEffects(50);
  auto* burst = hud.ui->HeightText->GetComponentInChildren<UiParticleBurst>();
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->GetComponent<sky::RectTransform>()->anchoredPosition, sky::Vec2(0));
  EXPECT_EQ(sky::AudioLog::Count(hud.ui->bonusSoundClip->name()), 1);
  StepFrames(20);
  EXPECT_GT(burst->aliveParticles(), 0);
  // Allows for a particle born at the very end of the burst to live out its time. The burst then
  // removes itself, so it is looked up again below instead of using the old pointer.
  StepSeconds(burst->duration + burst->startLifetime + 0.05);
  EXPECT_EQ(hud.ui->HeightText->GetComponentInChildren<UiParticleBurst>(), nullptr);
}

TEST_F(HudTest, BonusEffectWithoutItsTemplateOnlyWarns) {
  Build();
  // Without the template the whole effect is skipped: a warning is logged, but there is no sound
  // and no pulse.
  hud.ui->winBonusParticleEffect = nullptr;
  hud.ui->PlayWinBonusEffects();
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "PlayWinBonusEffects: winBonusParticleEffect не назначен."));
  EXPECT_EQ(sky::AudioLog::Count(hud.ui->bonusSoundClip->name()), 0);
  EXPECT_FALSE(hud.ui->isAnimatingWins);
  EXPECT_EQ(hud.ui->pulsesStarted(), 0);
}

TEST_F(HudTest, BonusDispatchByTypeName) {
  Build();
  // The type name is matched without regard to case, as the three spellings show.
  hud.ui->PlayBonusEffects("WIN", 0);
  hud.ui->PlayBonusEffects("Jump", 1);
  hud.ui->PlayBonusEffects("height", 50);
  EXPECT_TRUE(hud.ui->isAnimatingWins && hud.ui->isAnimatingJumps && hud.ui->isAnimatingHeight);
  hud.ui->PlayBonusEffects("coins", 1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "PlayBonusEffects: Неизвестный тип бонуса 'coins'."));
  hud.ui->AnimateBonusText(nullptr);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "AnimateBonusText: Переданный текст является null."));
}

TEST_F(HudTest, ResetAnimationShakesSidewaysAndFlashesRedToBlack) {
  Build();
  const sky::Color original = hud.ui->HeightText->faceColor();
  sky::Transform& t = hud.ui->HeightText->transform();
  const sky::Vec3 rest = t.localPosition();
  gm->ResetMaxJumpHeight();
  // The label already reads the target here, and the countdown starts from the number on screen,
  // so the text stays "1.0m" throughout.
  EXPECT_EQ(hud.ui->HeightText->text(), "1.0m");
  EXPECT_EQ(hud.ui->HeightText->faceColor(), sky::Color::Red());
  // Collects the largest sideways offset over 120 frames, 2 s in all. The height must not move,
  // even by a rounding error.
  float maxDx = 0;
  for (int i = 0; i < 120; ++i) {
    StepFrames(1);
    maxDx = std::max(maxDx, std::abs(t.localPosition().x - rest.x));
    EXPECT_EQ(t.localPosition().y, rest.y);
    EXPECT_EQ(hud.ui->HeightText->text(), "1.0m");
  }
  EXPECT_GT(maxDx, 3.0f);
  EXPECT_LE(maxDx, 10.5f);
  EXPECT_TRUE(Near(hud.ui->HeightText->faceColor(), sky::Color::Black()));
  EXPECT_EQ(t.localPosition(), rest);
  StepSeconds(0.12);
  EXPECT_EQ(hud.ui->HeightText->faceColor(), original);
}

TEST_F(HudTest, ResetAnimationCountsDownFromTheNumberOnScreen) {
  Build();
  hud.ui->UpdateMaxJumpHeight(2000);
  hud.ui->AnimateResetMaxJumpHeight(100, 2);
  StepSeconds(1.0);
  // Halfway from 20.0 to 1.0: 20 - 19 / 2 = 10.5.
  EXPECT_EQ(hud.ui->HeightText->text(), "10.5m");
  StepSeconds(1.0);
  EXPECT_EQ(hud.ui->HeightText->text(), "1.0m");

  // Text that cannot be read as a number leaves no starting point. The error is logged, and the
  // target is on screen already halfway through the requested second.
  hud.ui->HeightText->SetText("high");
  hud.ui->AnimateResetMaxJumpHeight(300, 1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error,
                             "AnimateResetMaxJumpHeight: Не удалось распарсить текущую высоту из HeightText."));
  StepSeconds(0.5);
  EXPECT_EQ(hud.ui->HeightText->text(), "3.0m");
}

TEST_F(HudTest, AStoppedShakePutsTheHeightCounterBackAtRest) {
  Build();
  sky::Transform& t = hud.ui->HeightText->transform();
  const sky::Vec3 rest = t.localPosition();
  const sky::Color original = hud.ui->HeightText->faceColor();
  // Steps until the label is seen away from rest, or reports false after the given number of
  // frames. A shake can pass through its resting place, so a fixed count might stop at a moment
  // that proves nothing.
  auto displacedAfter = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      StepFrames(1);
      if (t.localPosition() != rest) return true;
    }
    return false;
  };

  // A second reset part-way.
  hud.ui->AnimateResetMaxJumpHeight(100, 2);
  ASSERT_TRUE(displacedAfter(30));
  hud.ui->AnimateResetMaxJumpHeight(100, 2);
  // No frame has passed since the second reset, so the call itself must have put the label back
  // before starting again in red.
  EXPECT_EQ(t.localPosition(), rest);
  EXPECT_EQ(hud.ui->HeightText->faceColor(), sky::Color::Red());

  // A height pulse over a pulse stops the shake too.
  ASSERT_TRUE(displacedAfter(30));
  hud.ui->PlayHeightBonusEffects(50);
  hud.ui->PlayHeightBonusEffects(50);
  EXPECT_EQ(t.localPosition(), rest);

  // Everything stopped at once (the restart).
  hud.ui->AnimateResetMaxJumpHeight(100, 2);
  ASSERT_TRUE(displacedAfter(30));
  // Stopping the tweens must also restore position, colour and scale, since no later frame will
  // finish the animation.
  sky::Tweens::KillAll();
  EXPECT_EQ(t.localPosition(), rest);
  EXPECT_EQ(hud.ui->HeightText->faceColor(), original);
  EXPECT_EQ(ScaleOf(hud.ui->HeightText), 1.0f);
  // Longer than the 2 s animation, to show that nothing is left to move the label again.
  StepSeconds(2.5);
  EXPECT_EQ(t.localPosition(), rest);
}

TEST_F(HudTest, SettingsToggleSwapsTheLayersAndBack) {
  Build();
  hud.ui->SettingsButton->Click();
  EXPECT_TRUE(hud.settingsCanvas->activeSelf());
  EXPECT_FALSE(hud.gameCanvas->activeSelf());
  // The layers swap within the click, but the settings panel needs a frame to wire itself.
  StepFrames(1);
  EXPECT_TRUE(hud.settings->wired());
  hud.ui->SettingsCloseButton->Click();
  EXPECT_FALSE(hud.settingsCanvas->activeSelf());
  EXPECT_TRUE(hud.gameCanvas->activeSelf());
}

TEST_F(HudTest, IncrementAnnouncementAndItsMissingLabel) {
  Build();
  hud.ui->ShowHeightIncrement(10);
  EXPECT_EQ(hud.ui->HeightIncrementText->text(), "+0.1 m/per second");
  // The missing label costs a warning, not an error, unlike the missing counters at start-up.
  hud.ui->HeightIncrementText = nullptr;
  hud.ui->ShowHeightIncrement(10);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Warning, "ShowHeightIncrement: HeightIncrementText не назначен."));
}

}  // namespace
}  // namespace game::testing
