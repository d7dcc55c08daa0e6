// The nickname field, the preview camera's transitions and the rotate buttons.
#include <gtest/gtest.h>

#include "engine/core/utf8.h"
#include "engine/render/components.h"
#include "engine/ui/ui_system.h"
#include "game/shop/shop_preview.h"
#include "tests/game/shop/shop_fixture.h"

namespace game::testing {
namespace {

// Drives the nickname cleaning directly, then the shop's name field, the preview camera and the
// rotate buttons through the events and stepped time they get in play. The nickname tests build a
// whole shop and follow one path: text goes into the field, the end of the edit cleans and applies
// it, and the result shows in the game state, the analytics and the log. The preview tests need no
// shop; they put single components on bare objects and compare sizes, positions and angles after a
// known stretch of time.
constexpr const char* kUnchanged = "ShopPlayerNameChanger: Имя игрока не изменилось.";
constexpr const char* kNoButtons =
    "ModelButtonRotator: RotateLeftButton и/или RotateRightButton не назначены в инспекторе.";

// The cases pin an order of steps as well as a result. In the one with three spaces before the Q,
// the cut at 16 code points keeps 15 letters and one space, so trimming must also happen after the
// cut. Invalid bytes are replaced, not dropped, while control characters vanish without a trace.
TEST(CleanPlayerName, KeepsANameSaneWhateverIsTyped) {
  struct Case {
    const char* typed;
    const char* clean;
  };
  const Case cases[] = {
      {"  Sky  ", "Sky"},
      {"\tSky\n", "Sky"},
      {"   ", ""},
      {"", ""},
      {"Sk\x01y\x7f", "Sky"},                                   // control characters go
      {"Sky\xc2\x85", "Sky"},                                   // so do the C1 ones
      {"Небесный Прыгун", "Небесный Прыгун"},                   // Cyrillic stays
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},             // 16 code points
      {"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"},               // counted in code points, not bytes
      {"ABCDEFGHIJKLMNO   Q", "ABCDEFGHIJKLMNO"},               // no trailing space after the cut
      {"\xffSky", "\xEF\xBF\xBDSky"},                           // an invalid byte becomes U+FFFD
      {"<b>\"Sky\"\\</b>", "<b>\"Sky\"\\</b>"},                 // markup and quotes are just text
      {"\xC2\xA0Sky\xE3\x80\x80", "Sky"},                       // Unicode spaces are trimmed too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(game::CleanPlayerName(c.typed), c.clean);
  }
}

class Nickname : public ShopTest {
 protected:
  // Runs one whole edit. The text is set while the field is active because deactivating it is what
  // applies the name.
  void EndEdit(Shop& s, const std::string& text) {
    s.field->ActivateInputField();
    s.field->SetText(text);
    s.field->DeactivateInputField();
  }
};

TEST_F(Nickname, EndingAnEditRenamesWithTheCleanedNameAndReportsItOnce) {
  struct Case {
    const char* typed;
    const char* name;  // the nickname afterwards
    // How many names the analytics receive for this one edit; any number but zero also makes the
    // test expect the rename line in the log.
    int reports;
  };
  const Case cases[] = {
      {"  Sky  ", "Sky", 1},
      {"Glimvault007", "Glimvault007", 0},  // the same name: nothing happens
      {"   ", "Glimvault007", 0},           // blank: the old name stays
      {"Прыгун", "Прыгун", 1},
      {"<color=red>Sky</color>", "<color=red>Sky</", 1},  // 16 code points, shown literally
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case needs a fresh world and an empty log, or the name and the rename line of the case
    // before would still be there to match.
    ResetWorld();
    log().Clear();
    Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
    s.shop->OpenShop();  // the field takes typing while the shop is open
    ASSERT_EQ(s.field->text(), "Glimvault007") << "filled from the game state";
    EndEdit(s, c.typed);
    EXPECT_EQ(s.game->playerName, c.name);
    EXPECT_EQ(static_cast<int>(s.analytics->names.size()), c.reports);
    if (c.reports) {
      EXPECT_TRUE(log().Contains(std::string("ShopPlayerNameChanger: Имя игрока изменено на ") + c.name + "."));
    }
  }
}

// The limit holds in the field itself, before any edit ends. The letter takes two bytes in UTF-8,
// so a limit of 16 bytes would leave only 8 of them.
TEST_F(Nickname, TheFieldRefusesMoreThanSixteenCodePoints) {
  Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
  s.field->SetText("ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ");
  EXPECT_EQ(sky::CodePointCount(s.field->text()), kMaxNicknameLength);
}

// The first rename changes the game state but not the name the field compares with, so typing the
// starting name again counts as no change when the edit ends. Until the purchase is confirmed, the
// field and the game state therefore disagree.
TEST_F(Nickname, TypingTheEarlierNameBackWaitsForTheConfirmationToRestoreIt) {
  MakeCas(AdNetworkMode::Instant);
  Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
  s.shop->OpenShop();
  EndEdit(s, "Sky");
  ASSERT_EQ(s.game->playerName, "Sky");
  EndEdit(s, "Glimvault007");  // equals initialName: the edit's end does nothing
  EXPECT_EQ(s.game->playerName, "Sky");
  s.shop->OnBuyButtonClick();
  // The confirmed name is checked only after two frames have run, not straight after the click.
  StepFrames(2);
  EXPECT_EQ(s.game->playerName, "Glimvault007") << "the confirmation applies the field once more";
  EXPECT_EQ(s.analytics->names, (std::vector<std::string>{"Sky", "Glimvault007"}));
}

TEST_F(Nickname, EndingAnEditWithoutAChangeDoesNothing) {
  Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
  s.shop->OpenShop();
  log().Clear();
  s.field->ActivateInputField();
  s.field->DeactivateInputField();
  EXPECT_FALSE(log().Contains(kUnchanged));
  EXPECT_TRUE(s.analytics->names.empty());
}

// Enter applies the text and Escape discards it. In the Backspace case nothing is typed, so the
// selection is still whole and one key press empties the field; the nickname survives because that
// edit has not ended.
TEST_F(Nickname, ThePencilSelectsTheWholeNameSoTypingReplacesIt) {
  struct Case {
    const char* typed;  // after the pencil
    sky::UiKey key;     // then
    const char* field;  // the field's text afterwards
    const char* name;   // the nickname afterwards
  };
  const Case cases[] = {
      {"SkyKid", sky::UiKey::Enter, "SkyKid", "SkyKid"},
      {"ABCDEFGHIJKLMNOPQRST", sky::UiKey::Enter, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},  // still cut at 16
      {"<b>Sky", sky::UiKey::Enter, "<b>Sky", "<b>Sky"},                                   // markup is just text
      {"", sky::UiKey::Backspace, "", "Glimvault007"},  // one Backspace clears the field; the edit goes on
      {"SkyKid", sky::UiKey::Escape, "Glimvault007", "Glimvault007"},  // Escape brings the old name back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " then key " + std::to_string(static_cast<int>(c.key)));
    ResetWorld();
    Shop s = BuildShop(SmallWardrobe(), SmallWardrobe());
    s.shop->OpenShop();
    sky::UiSystem& ui = sky::UiSystem::Of(world());
    s.editButton->Click();
    ASSERT_TRUE(s.field->isFocused());
    EXPECT_EQ(s.field->selectedText(), "Glimvault007");
    ui.TextInput(c.typed);
    ui.KeyDown(c.key);
    EXPECT_EQ(s.field->text(), c.field);
    EXPECT_EQ(s.game->playerName, c.name);
  }
}

class Preview : public sky::testing::GameTestContext {};

// The size starts at 3 and reads 4 after 0.25 s, half of the 0.5 s run, which puts the resting
// size at 5: 3 + (5 - 3) * 0.5 = 4. The first frame only starts the transition and must leave the
// size at 3.
TEST_F(Preview, ATransitionMovesLinearlyToItsTargetInHalfASecond) {
  auto& go = world().CreateObject("ShopCamera");
  auto& rt = go.AddComponent<sky::RectTransform>();
  auto& cam = go.AddComponent<sky::Camera>();
  cam.orthographicSize = 3;
  auto& ctl = go.AddComponent<ShopCameraInventoryController>();
  EXPECT_TRUE(cam.orthographic);
  StepFrames(1);  // Start: towards the resting placement, from size 3
  EXPECT_FLOAT_EQ(cam.orthographicSize, 3);
  StepSeconds(0.25);
  EXPECT_NEAR(cam.orthographicSize, 4.0f, 1e-4f);
  StepSeconds(0.25);
  EXPECT_FLOAT_EQ(cam.orthographicSize, ctl.defaultSize);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.y, ctl.defaultPosY);
  EXPECT_FLOAT_EQ(go.transform().localPosition().z, ctl.defaultPosZ);
  EXPECT_FLOAT_EQ(go.transform().localPosition().y, ctl.defaultPosY);
  // A new transition replaces the one in progress.
  ctl.SetCameraSettings(2, 10, 8);
  // Three frames leave the move to the other settings unfinished, so the reset has to take over
  // from a camera in motion.
  StepFrames(3);
  ctl.ResetCameraSettings();
  // Longer than the half second a transition lasts, so the reset must have arrived by then.
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(cam.orthographicSize, ctl.defaultSize);
}

// The object has neither a RectTransform nor a Camera, and no frame is stepped, so both errors
// must be logged while the component is being added.
TEST_F(Preview, TheCameraMissingIsReported) {
  world().CreateObject("ShopCamera").AddComponent<ShopCameraInventoryController>();
  EXPECT_EQ(log().CountLevel(sky::LogLevel::Error), 2);
}

// Half a second to the right gives 45 degrees, a rate of 90 degrees per second. Holding both
// buttons adds nothing, then 0.25 s of left alone takes off 22.5, leaving 45 - 22.5 = 22.5. The
// tolerance of 2 degrees leaves room for a frame more or less.
TEST_F(Preview, HoldingARotateButtonTurnsTheModelAndBothCancelOut) {
  auto& model = world().CreateObject("Preview");
  auto& rot = model.AddComponent<ModelButtonRotator>();
  auto button = [&](const char* name) -> sky::Button& {
    auto& go = world().CreateObject(name);
    go.AddComponent<sky::RectTransform>();
    return go.AddComponent<sky::Button>();
  };
  rot.rotateLeftButton = &button("Left");
  rot.rotateRightButton = &button("Right");
  // The buttons must be assigned before this first frame. The test adds no pointer relay to them
  // itself, yet expects one on each afterwards.
  StepFrames(1);
  auto* leftRelay = rot.rotateLeftButton->gameObject().GetComponent<sky::PointerEventRelay>();
  auto* rightRelay = rot.rotateRightButton->gameObject().GetComponent<sky::PointerEventRelay>();
  ASSERT_NE(leftRelay, nullptr);
  ASSERT_NE(rightRelay, nullptr);
  auto yaw = [&] { return model.transform().eulerAngles().y; };

  rightRelay->OnPointerDown({});
  StepSeconds(0.5);
  rightRelay->OnPointerUp({});
  EXPECT_NEAR(yaw(), 45, 2);
  leftRelay->OnPointerDown({});
  rightRelay->OnPointerDown({});
  StepSeconds(0.5);
  EXPECT_NEAR(yaw(), 45, 2) << "both held cancel out";
  rightRelay->OnPointerUp({});
  StepSeconds(0.25);
  leftRelay->OnPointerUp({});
  // Time runs on after the last release, so a button that stayed held would turn the model well
  // past the expected angle.
  StepSeconds(0.25);
  EXPECT_NEAR(yaw(), 22.5f, 2);
  EXPECT_FALSE(rot.isRotatingLeft);
}

TEST_F(Preview, RotateButtonsMissingAreReported) {
  world().CreateObject("Preview").AddComponent<ModelButtonRotator>();
  // Unlike the camera's errors, this one is looked for only after a frame has run.
  StepFrames(1);
  EXPECT_TRUE(log().Contains(sky::LogLevel::Error, kNoButtons));
}

}  // namespace
}  // namespace game::testing
