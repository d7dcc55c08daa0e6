#include "tests/engine/ui/ui_fixture.h"

namespace sky {
namespace {
using testing::UiTest;

// Slider ----------------------------------------------------------------------

struct SliderCase {
  const char* name;
  float min, max;
  bool whole;
  float start, set;
  float expected;
  bool notified;
};

TEST_F(UiTest, SliderNotifiesWhenCodeChangesTheValue) {
  const SliderCase cases[] = {
      {"plain change", 0, 1, false, 0.2f, 0.7f, 0.7f, true},
      {"same value", 0, 1, false, 0.5f, 0.5f, 0.5f, false},
      {"clamped above", 0, 1, false, 0.5f, 3, 1, true},
      {"clamped below", 0.1f, 1, false, 0.5f, -3, 0.1f, true},
      {"already at the clamp", 0, 1, false, 1, 2, 1, false},
      {"whole numbers round", 0, 10, true, 2, 6.6f, 7, true},
      {"whole numbers, same after rounding", 0, 10, true, 7, 7.2f, 7, false},
      {"not a number", 0, 1, false, 0.5f, NAN, 0, true},
  };
  auto& canvas = MakeCanvas();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = MakeRect(canvas, c.name, {400, 40}).gameObject().AddComponent<Slider>();
    s.minValue = c.min;
    s.maxValue = c.max;
    s.wholeNumbers = c.whole;
    s.SetValueWithoutNotify(c.start);
    std::vector<float> heard;
    s.onValueChanged.Add([&](float v) { heard.push_back(v); });
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.expected);
    ASSERT_EQ(heard.size(), c.notified ? 1u : 0u);
    if (c.notified) {
      EXPECT_FLOAT_EQ(heard[0], c.expected);
    }
    heard.clear();
    s.SetValueWithoutNotify(c.min + (c.max - c.min) * 0.5f);
    EXPECT_TRUE(heard.empty());
  }
}

TEST_F(UiTest, SliderDragNotifiesAndMovesFillAndHandle) {
  auto& canvas = MakeCanvas();
  auto& rt = MakeRect(canvas, "Volume", {400, 40});  // x 760…1160
  auto& slider = rt.gameObject().AddComponent<Slider>();
  rt.gameObject().AddComponent<Image>();
  auto& fill = MakeRect(rt, "Fill");
  auto& area = MakeRect(rt, "Handle Slide Area");
  area.Stretch();
  auto& handle = MakeRect(area, "Handle", {30, 30});
  handle.gameObject().AddComponent<Image>();
  slider.fillRect = &fill;
  slider.handleRect = &handle;
  slider.minValue = 0;
  slider.maxValue = 100;
  std::vector<float> heard;
  slider.onValueChanged.Add([&](float v) { heard.push_back(v); });
  ui().PointerDown(0, {860, 540});  // a quarter along
  EXPECT_FLOAT_EQ(slider.value(), 25);
  ui().PointerMove(0, {1060, 545});
  EXPECT_FLOAT_EQ(slider.value(), 75);
  ui().PointerMove(0, {1500, 545});  // past the end: clamped
  EXPECT_FLOAT_EQ(slider.value(), 100);
  ui().PointerMove(0, {1600, 545});  // still the end: no news
  ui().PointerUp(0, {1600, 545});
  EXPECT_EQ(heard, (std::vector<float>{25, 75, 100}));
  EXPECT_EQ(fill.anchorMax.x, 1);
  slider.SetValue(50);  // from code: visuals follow too
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.5f);
  EXPECT_NEAR(handle.ScreenRect().center().x, 960, 0.01f);
  // The handle child is part of the slider: pressing it drags the slider.
  ui().PointerDown(1, {960, 540});
  ui().PointerMove(1, {760, 540});
  ui().PointerUp(1, {760, 540});
  EXPECT_FLOAT_EQ(slider.value(), 0);
  slider.interactable = false;
  ui().PointerDown(2, {1160, 540});
  EXPECT_FLOAT_EQ(slider.value(), 0);
}

// Input field --------------------------------------------------------------------

struct FieldFixture {
  InputField* field;
  Label* text;
  Label* placeholder;
  std::vector<std::string> changes, ends;
};

class InputFieldTest : public UiTest {
 protected:
  InputFieldTest() {
    auto& canvas = MakeCanvas();
    auto& rt = MakeRect(canvas, "Name", {500, 60});
    rt.gameObject().AddComponent<Image>();
    f.field = &rt.gameObject().AddComponent<InputField>();
    auto& t = MakeRect(rt, "Text");
    t.Stretch(8);
    f.text = &t.gameObject().AddComponent<Label>();
    f.text->alignment = TextAlign::MiddleLeft;
    auto& p = MakeRect(rt, "Placeholder");
    p.Stretch(8);
    f.placeholder = &p.gameObject().AddComponent<Label>();
    f.field->textComponent = f.text;
    f.field->placeholder = f.placeholder;
    f.field->onValueChanged.Add([this](const std::string& s) { f.changes.push_back(s); });
    f.field->onEndEdit.Add([this](const std::string& s) { f.ends.push_back(s); });
  }
  // The world outlives this fixture's fields: a field still focused then ends its edit.
  void TearDown() override {
    f.field->onEndEdit.Clear();
    f.field->onValueChanged.Clear();
  }
  FieldFixture f;
};

TEST_F(InputFieldTest, TypingCyrillicWithALimitInCodePoints) {
  f.field->characterLimit = 5;
  Tap({960, 540});
  ASSERT_TRUE(f.field->isFocused());
  ui().TextInput("При");
  ui().TextInput("вет");  // only "ве" fits
  EXPECT_EQ(f.field->text(), "Приве");
  EXPECT_EQ(f.field->caretPosition(), 5);
  ui().TextInput("x");  // full
  EXPECT_EQ(f.field->text(), "Приве");
  ui().KeyDown(UiKey::Backspace);  // one letter, two bytes
  EXPECT_EQ(f.field->text(), "Прив");
  ui().KeyDown(UiKey::Home);
  ui().KeyDown(UiKey::Delete);
  EXPECT_EQ(f.field->text(), "рив");
  ui().KeyDown(UiKey::SelectRight);
  ui().KeyDown(UiKey::SelectRight);
  EXPECT_EQ(f.field->selectedText(), "ри");
  ui().TextInput("Жё");  // replaces the selection
  EXPECT_EQ(f.field->text(), "Жёв");
  EXPECT_EQ(f.field->caretPosition(), 2);
  EXPECT_EQ(f.changes, (std::vector<std::string>{"При", "Приве", "Прив", "рив", "Жёв"}));
  EXPECT_TRUE(f.ends.empty());
  // The shown text follows, literally; the placeholder hides.
  EXPECT_EQ(f.text->text(), "Жёв");
  EXPECT_FALSE(f.placeholder->gameObject().activeSelf());
}

TEST_F(InputFieldTest, TypedMarkupIsShownLiterally) {
  f.text->richText = true;
  f.field->ActivateInputField();
  ui().TextInput("<color=red>x</color>");
  EXPECT_EQ(f.field->text(), "<color=red>x</color>");
  EXPECT_FALSE(f.text->richText);
  EXPECT_EQ(f.text->LayoutFor(484, 44).glyphs.size(), 20u);
  // Control characters and newlines never enter a one-line field.
  f.field->SetText("a\nb\tc\x01");
  EXPECT_EQ(f.field->text(), "ab c");
}

TEST_F(InputFieldTest, FocusAndEndEdit) {
  auto& canvas = *world().FindObjectOfType<Canvas>();
  bool clicked = false;
  MakeButton(canvas, "Other", {100, 100}, {0, 300}).onClick.Add([&] { clicked = true; });
  // Enter ends the edit once, with the text.
  f.field->ActivateInputField();
  ui().TextInput("Bob");
  ui().KeyDown(UiKey::Enter);
  EXPECT_FALSE(f.field->isFocused());
  EXPECT_EQ(f.ends, (std::vector<std::string>{"Bob"}));
  // Keys and text go nowhere without focus.
  ui().TextInput("zz");
  EXPECT_EQ(f.field->text(), "Bob");
  // Pressing elsewhere ends the edit; the other button still gets its click.
  Tap({960, 540});
  ui().TextInput("!");
  Tap({960, 840});
  EXPECT_TRUE(clicked);
  EXPECT_EQ(f.ends, (std::vector<std::string>{"Bob", "Bob!"}));
  // Escape puts the text back as it was when the edit began.
  f.field->ActivateInputField();
  ui().TextInput("???");
  ui().KeyDown(UiKey::Escape);
  EXPECT_EQ(f.field->text(), "Bob!");
  EXPECT_EQ(f.ends.back(), "Bob!");
  // A copy of a focused field is a field of its own, not focused, showing its own label.
  f.field->ActivateInputField();
  InputField& copy = world().Instantiate(*f.field, &canvas.gameObject());
  EXPECT_FALSE(copy.isFocused());
  EXPECT_NE(copy.textComponent.get(), f.text);
  EXPECT_EQ(ui().focusedField(), f.field);
  // Hiding a focused field ends its edit.
  f.field->gameObject().SetActive(false);
  EXPECT_FALSE(f.field->isFocused());
  EXPECT_EQ(ui().focusedField(), nullptr);
  EXPECT_EQ(f.ends.size(), 4u);
}

TEST_F(InputFieldTest, AKeyTheFocusedFieldTookIsKnownUntilTheFrameEnds) {
  struct Case {
    const char* name;
    bool focused;  // a field is being edited when the key comes
    UiKey key;
  };
  const Case cases[] = {
      {"Escape cancelling an edit", true, UiKey::Escape},
      {"Enter ending an edit", true, UiKey::Enter},
      {"Escape with no field being edited", false, UiKey::Escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.focused) f.field->ActivateInputField();
    EXPECT_EQ(ui().KeyDown(c.key), c.focused);
    EXPECT_FALSE(f.field->isFocused()) << "the edit is over either way";
    EXPECT_EQ(ui().FieldTookKey(c.key), c.focused);
    EXPECT_FALSE(ui().FieldTookKey(UiKey::Tab)) << "only the key that came";
    StepFrames(1);
    EXPECT_FALSE(ui().FieldTookKey(c.key)) << "forgotten once the frame is over";
  }
}

TEST_F(InputFieldTest, LongTextIsClippedAndFollowsTheCaret) {
  f.field->ActivateInputField();
  ui().TextInput("Очень длинное имя игрока, которое не помещается в поле");
  Rect box = f.text->GetComponent<RectTransform>()->ScreenRect();  // 726…1194
  const UiDrawList& dl = ui().BuildDrawList();
  float caretRight = -1e9f;
  bool clipped = false;
  for (auto& b : dl.batches)
    if (b.clip) {
      clipped = true;
      EXPECT_NEAR(b.clipX, box.x, 0.5f);
      EXPECT_NEAR(b.clipW, box.width, 0.5f);
      for (std::uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i)
        caretRight = std::max(caretRight, dl.vertices[dl.indices[i]].x);
    }
  EXPECT_TRUE(clipped);
  // The end of the text (and the caret after it) is in view, at the right edge.
  EXPECT_GT(caretRight, box.xMax() - 20);
  EXPECT_LT(caretRight, box.xMax() + 2);
  // Home: back to the start.
  ui().KeyDown(UiKey::Home);
  ui().BuildDrawList();
  EXPECT_FLOAT_EQ(f.field->textScroll(), 0);
}

TEST_F(InputFieldTest, ClickPlacesTheCaret) {
  f.field->SetText("abcdef");
  const TextLayout& lay = f.text->LayoutFor(484, 44);
  Rect r = f.text->GetComponent<RectTransform>()->ScreenRect();
  // Just right of the third glyph's start: between 'c' and 'd' is nearer than 'b'/'c'.
  float xd = r.x + lay.glyphs[3].x + 1;
  Tap({xd, 540});
  EXPECT_EQ(f.field->caretPosition(), 3);
  ui().TextInput("X");
  EXPECT_EQ(f.field->text(), "abcXdef");
}

// Joystick ------------------------------------------------------------------------

struct StickCase {
  Vec2 offset;  // from the centre, in radii
  Vec2 value;
};

TEST_F(UiTest, JoystickValuesHandleAndRelease) {
  const StickCase cases[] = {
      {{0, 0}, {0, 0}},
      {{1, 0}, {1, 0}},
      {{0, -0.5f}, {0, -0.5f}},
      {{2, 0}, {1, 0}},  // beyond the rim: clamped to the rim
      {{3, 3}, {0.70710678f, 0.70710678f}},
      {{-0.3f, 0.4f}, {-0.3f, 0.4f}},
  };
  auto& canvas = MakeCanvas();
  auto& bg = MakeRect(canvas, "Joystick", {200, 200});  // radius 100 at (960, 540)
  bg.gameObject().AddComponent<Image>().sprite = Sprite::Of(Shape::Circle);
  auto& stick = bg.gameObject().AddComponent<Joystick>();
  auto& handle = MakeRect(bg, "Handle", {80, 80});
  handle.gameObject().AddComponent<Image>();
  stick.handle = &handle;
  stick.handleRange = 0.5f;
  const Vec2 centre{960, 540};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset.x << "," << c.offset.y);
    ui().PointerDown(3, centre + Vec2(0.1f, 0.1f));
    ui().PointerMove(3, centre + Vec2(30, 0));  // past the drag threshold
    ui().PointerMove(3, centre + c.offset * 100.0f);
    EXPECT_NEAR(stick.Horizontal(), c.value.x, 1e-4f);
    EXPECT_NEAR(stick.Vertical(), c.value.y, 1e-4f);
    EXPECT_NEAR(handle.anchoredPosition.x, c.value.x * 50, 1e-3f);  // half the radius
    EXPECT_NEAR(handle.anchoredPosition.y, c.value.y * 50, 1e-3f);
    ui().PointerUp(3, centre + c.offset * 100.0f);
    EXPECT_EQ(stick.Horizontal(), 0);
    EXPECT_EQ(stick.Vertical(), 0);
    EXPECT_EQ(handle.anchoredPosition, Vec2(0));
  }
  // The press alone moves the stick (no drag needed).
  ui().PointerDown(4, centre + Vec2(50, 0));
  EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-4f);
  // A release from code (an overlay opening) centres it while the finger is down.
  stick.OnPointerUp(PointerEventData{});
  EXPECT_EQ(stick.Direction(), Vec2(0));
  EXPECT_EQ(handle.anchoredPosition, Vec2(0));
  ui().PointerUp(4, centre);
  // A hidden joystick keeps its value until code releases it.
  ui().PointerDown(5, centre + Vec2(0, 80));
  EXPECT_GT(stick.Vertical(), 0.7f);
  bg.gameObject().SetActive(false);
  EXPECT_GT(stick.Vertical(), 0.7f);
  stick.Release();
  EXPECT_EQ(stick.Vertical(), 0);
}

}  // namespace
}  // namespace sky
