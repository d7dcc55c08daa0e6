/*
 * Feeds synthetic pointer and wheel input to the UI system and checks who hears it: the topmost
 * target, the pressed object, a button's listeners or a clipped scroll view. Tests build
 * overlapping or neighbouring elements with the UiTest helpers, send presses, moves and releases
 * at screen positions, then compare counters, logs or content offsets. Screen y grows upwards and
 * {960, 540} is the screen centre, so an element's offset from its canvas centre adds straight to
 * that point. Tint fades and flings develop over time, so those checks step frames first.
 */
#include "tests/engine/ui/ui_fixture.h"

namespace sky {
namespace {
using testing::UiTest;

// Records the pointer events its object receives.
struct Recorder : Component {
  // Borrowed from the test and ignored while null. Recorders that share one vector also show the
  // order of events between objects.
  std::vector<std::string>* log = nullptr;
  void Note(const char* what, const PointerEventData& e) {
    // Pointer 7 pressing object A is logged as "A:down#7".
    if (log) log->push_back(name() + ":" + what + "#" + std::to_string(e.pointerId));
  }
  void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
  void OnPointerEnter(const PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(const PointerEventData& e) override { Note("exit", e); }
  void OnBeginDrag(const PointerEventData& e) override { Note("begindrag", e); }
  void OnEndDrag(const PointerEventData& e) override { Note("enddrag", e); }
};

enum class Setup { Plain, TopHidden, TopNotRaycast, TopGroupPassesThrough, TopDisabledButton, LowerCanvasOnTop, LabelOnTop };

// The expected clicks on each button after one tap at the screen centre, and whether that point
// still counts as over the UI.
struct ClickCase {
  const char* name;
  Setup setup;
  int bottomClicks, topClicks;
  bool overUi;
};

TEST_F(UiTest, ClicksGoToTheTopmostVisibleTarget) {
  const ClickCase cases[] = {
      {"later sibling is on top", Setup::Plain, 0, 1, true},
      {"hidden panels take nothing", Setup::TopHidden, 1, 0, true},
      {"a non-target image lets clicks through", Setup::TopNotRaycast, 1, 0, true},
      {"a group that blocks no raycasts", Setup::TopGroupPassesThrough, 1, 0, true},
      {"a disabled button still covers what is below", Setup::TopDisabledButton, 0, 0, true},
      {"canvas sort order beats creation order", Setup::LowerCanvasOnTop, 1, 0, true},
      {"a label child passes the click to its button", Setup::LabelOnTop, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Buttons left from the previous case would sit under the same tap and take it.
    ResetWorld();
    // The UI system is looked up from the world, so the size set by the fixture's constructor is
    // set again after the reset.
    ui().SetScreenSize(1920, 1080);
    auto& back = MakeCanvas("Back", 0);
    auto& front = MakeCanvas("Front", 1);
    int bottom = 0, top = 0;
    // Normally both buttons share the back canvas, where the later sibling wins. Here "Bottom"
    // moves to the canvas with order 1 and must win although it was created first.
    Canvas& bottomCanvas = c.setup == Setup::LowerCanvasOnTop ? front : back;
    // Both buttons are centred, 400 and 200 wide, so the tap at {960, 540} lies inside both and
    // only the routing rules decide.
    Button& b = MakeButton(bottomCanvas, "Bottom", {400, 400});
    Button& t = MakeButton(back, "Top", {200, 200});
    b.onClick.Add([&] { ++bottom; });
    t.onClick.Add([&] { ++top; });
    switch (c.setup) {
      case Setup::TopHidden: t.gameObject().SetActive(false); break;
      case Setup::TopNotRaycast: t.GetComponent<Image>()->raycastTarget = false; break;
      case Setup::TopGroupPassesThrough: t.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false; break;
      // The image stays a raycast target, so the press stops here and neither button counts a
      // click.
      case Setup::TopDisabledButton: t.interactable = false; break;
      case Setup::LabelOnTop: {
        auto& l = MakeRect(t, "Text", {200, 200}).gameObject().AddComponent<Label>();
        // Makes the label itself the thing hit, so the click has to travel up to the button.
        l.raycastTarget = true;
        l.SetText("Play");
        break;
      }
      default: break;
    }
    Tap({960, 540});
    EXPECT_EQ(bottom, c.bottomClicks);
    EXPECT_EQ(top, c.topClicks);
    EXPECT_EQ(ui().IsPointOverUi({960, 540}), c.overUi);
    // The larger button covers x 760 to 1160 and y 340 to 740, so this corner is empty.
    EXPECT_FALSE(ui().IsPointOverUi({10, 10}));
  }
}

// A covers x 710 to 810 and B covers x 1110 to 1210, both around y 540. The exact logs pin the
// order of events as well as their receivers.
TEST_F(UiTest, PressReleaseSequencesAndClickRules) {
  std::vector<std::string> log;
  auto& canvas = MakeCanvas();
  auto& a = MakeImage(canvas, "A", {100, 100}, {-200, 0}).gameObject().AddComponent<Recorder>();
  auto& b = MakeImage(canvas, "B", {100, 100}, {200, 0}).gameObject().AddComponent<Recorder>();
  a.log = b.log = &log;
  // Mouse: hover, press, release, click, leave.
  ui().PointerMove(-1, {760, 540});
  ui().PointerDown(-1, {760, 540});
  // Two pixels right and one up from the press is still a click, not a drag.
  ui().PointerUp(-1, {762, 541});
  ui().PointerMove(-1, {100, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter#-1", "A:down#-1", "A:up#-1", "A:click#-1", "A:exit#-1"}));
  log.clear();
  // Released over another object: up goes to the pressed one, no click anywhere.
  ui().PointerDown(7, {760, 540});
  ui().PointerMove(7, {1160, 540});
  ui().PointerUp(7, {1160, 540});
  // Hover follows the finger to B, while the drag and the release stay with A, which was pressed.
  // Lifting a finger also ends its hover, whereas the mouse above left A only when it moved away.
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter#7", "A:down#7", "A:exit#7", "B:enter#7", "A:begindrag#7",
                                           "A:up#7", "A:enddrag#7", "B:exit#7"}));
  log.clear();
  // Two fingers at once, each routed on its own.
  ui().PointerDown(1, {760, 540});
  ui().PointerDown(2, {1160, 540});
  EXPECT_TRUE(ui().IsPointerOverUi(1));
  EXPECT_TRUE(ui().IsPointerOverUi(2));
  // The second finger lifts first and gets its click while the first is still down, so press state
  // must be kept per pointer id.
  ui().PointerUp(2, {1160, 540});
  ui().PointerUp(1, {760, 540});
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter#1", "A:down#1", "B:enter#2", "B:down#2", "B:up#2", "B:click#2",
                                           "B:exit#2", "A:up#1", "A:click#1", "A:exit#1"}));
  EXPECT_FALSE(ui().IsPointerOverUi(1));  // lifted
}

TEST_F(UiTest, ButtonListenersAndLabel) {
  auto& canvas = MakeCanvas();
  Button& b = MakeButton(canvas, "Settings");
  EXPECT_EQ(b.label(), nullptr);
  auto& inner = MakeRect(b, "Inner");
  auto& text = MakeRect(inner, "Text").gameObject().AddComponent<Label>();
  inner.gameObject().SetActive(false);
  EXPECT_EQ(b.label(), &text);  // below the button, hidden or not
  int x = 0, y = 0;
  // Add returns the index that Remove takes later.
  int idx = b.onClick.Add([&] { ++x; });
  b.onClick.Add([&] { ++y; });
  Tap({960, 540});
  b.onClick.Remove(idx);
  Tap({960, 540});
  b.onClick.Clear();
  Tap({960, 540});
  // Of the three taps, x hears the first, y the first two, and the last finds no listeners.
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  // Tints follow the state; a group that is not interactable disables the button.
  Image& img = *b.GetComponent<Image>();
  ui().PointerDown(0, {960, 540});
  StepSeconds(0.2);  // the tint fades in
  EXPECT_EQ(img.transitionTint, b.colors.pressed);
  ui().PointerUp(0, {960, 540});
  // The group sits on the canvas, so its flag has to reach the button below it.
  canvas.gameObject().AddComponent<CanvasGroup>().interactable = false;
  // Added after the release above, so that click is not counted; x staying at 1 then shows that
  // the disabled button ignored the tap.
  b.onClick.Add([&] { ++x; });
  Tap({960, 540});
  EXPECT_EQ(x, 1);
  StepSeconds(0.2);
  EXPECT_EQ(img.transitionTint, b.colors.disabled);
}

TEST_F(UiTest, RectangleContainsScreenPointHelper) {
  auto& canvas = MakeCanvas();
  auto& hint = MakeRect(canvas, "JoystickHint", {300, 300});
  // Anchors and pivot at the lower-left corner make the rectangle run from 50 to 350 on both axes.
  hint.anchorMin = hint.anchorMax = hint.pivot = {0, 0};
  hint.anchoredPosition = {50, 50};
  EXPECT_TRUE(RectangleContainsScreenPoint(hint, {60, 60}));
  EXPECT_TRUE(RectangleContainsScreenPoint(hint, {350, 350}));  // edge
  EXPECT_FALSE(RectangleContainsScreenPoint(hint, {351, 200}));
  // Half-size screen: canvas units shrink with it.
  ui().SetScreenSize(960, 540);
  // At half scale the rectangle runs from 25 to 175, so 170 is inside and x 200 is outside.
  EXPECT_TRUE(RectangleContainsScreenPoint(hint, {170, 170}));
  EXPECT_FALSE(RectangleContainsScreenPoint(hint, {200, 100}));
}

// Scroll view -------------------------------------------------------------------

class ScrollTest : public UiTest {
 protected:
  // Builds a 300-high view over twenty rows of 100, which leaves 1700 to scroll.
  ScrollTest() {
    auto& canvas = MakeCanvas();
    view = &MakeRect(canvas, "Leaderboard", {400, 300});  // x 760…1160, y 390…690
    view->gameObject().AddComponent<Image>();
    scroll = &view->gameObject().AddComponent<ScrollRect>();
    content = &MakeRect(*view, "Content", {0, 0});
    // Stretched along the view's top edge with a top pivot, the content hangs down from there. Its
    // anchoredPosition.y is then the distance scrolled, and sizeDelta.y is its full height.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    auto& list = content->gameObject().AddComponent<VerticalLayoutGroup>();
    (void)list;
    content->gameObject().AddComponent<ContentSizeFitter>();
    for (int i = 0; i < 20; ++i) {
      Button& row = MakeButton(*content, "Row" + std::to_string(i), {0, 100});
      row.onClick.Add([this, i] { clicked.push_back(i); });
      rows.push_back(&row);
    }
    scroll->content = content;
    // Tests read the content's height straight away, so the layout must have run by now.
    ui().UpdateLayout();
  }
  RectTransform* view = nullptr;
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<Button*> rows;
  std::vector<int> clicked;
};

TEST_F(ScrollTest, ClipsContentToTheViewport) {
  EXPECT_FLOAT_EQ(content->sizeDelta.y, 2000);
  // 1 is the top of the list and 0 the end.
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  const UiDrawList& dl = ui().BuildDrawList();
  // Rows are drawn with the viewport as their scissor; rows far below are culled.
  int clippedIndices = 0;
  for (auto& b : dl.batches)
    if (b.clip) {
      EXPECT_FLOAT_EQ(b.clipX, 760);
      EXPECT_FLOAT_EQ(b.clipY, 390);
      EXPECT_FLOAT_EQ(b.clipW, 400);
      EXPECT_FLOAT_EQ(b.clipH, 300);
      clippedIndices += b.indexCount;
    }
  // Three whole rows fit in the view, at 6 indices a quad. The upper bound leaves room for two
  // neighbours; all twenty rows would give 120.
  EXPECT_GE(clippedIndices, 3 * 6);
  EXPECT_LE(clippedIndices, 5 * 6);
  // A row below the viewport is not clickable through the clip; a visible row is.
  Rect hidden = rows[5]->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_LT(hidden.yMax(), 390);
  Tap({960, hidden.center().y});
  // Row 0 spans y 590 to 690, so it is the one clicked.
  Tap({960, 640});
  EXPECT_EQ(clicked, (std::vector<int>{0}));
}

TEST_F(ScrollTest, WheelAndDragScrollWithinBounds) {
  ui().Scroll({960, 540}, -1);  // towards the user: further down the list
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, scroll->scrollSensitivity);
  ui().Scroll({960, 540}, 5);  // back past the top: stops at the top
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
  ui().Scroll({100, 100}, -1);  // outside: nothing
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
  // Dragging a row scrolls instead of clicking it.
  Drag(0, {960, 400}, {960, 650});
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 250);
  EXPECT_TRUE(clicked.empty());
  scroll->SetVerticalNormalizedPosition(0);
  // The end of the list is content height less view height: 2000 - 300.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 1700);
  scroll->inertia = false;
  Drag(0, {960, 400}, {960, 1000});
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 1700);  // already at the end
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  // A content shorter than the view stays at the top.
  for (int i = 2; i < 20; ++i) rows[i]->gameObject().SetActive(false);
  StepFrames(1);
  EXPECT_FLOAT_EQ(content->sizeDelta.y, 200);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(ScrollTest, FlingKeepsMovingAndSlowsDown) {
  ui().PointerDown(0, {960, 400});
  for (int i = 1; i <= 5; ++i) {
    ui().PointerMove(0, {960, 400 + 40.0f * i});
    // A frame between moves gives the drag a speed: 40 pixels a frame.
    StepFrames(1);
  }
  ui().PointerUp(0, {960, 600});
  float released = content->anchoredPosition.y;
  StepFrames(1);
  float v1 = content->anchoredPosition.y - released;
  StepFrames(10);
  float before = content->anchoredPosition.y;
  StepFrames(1);
  float v2 = content->anchoredPosition.y - before;
  EXPECT_GT(v1, 0);
  // v2 is the twelfth frame after release. Even at a steady 40 pixels a frame the content would
  // reach only about 680 of 1700, so it is slowing down, not hitting the end.
  EXPECT_GT(v1, v2);
}

}  // namespace
}  // namespace sky
