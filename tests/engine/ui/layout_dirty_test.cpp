// Layout runs for the canvases whose layout inputs changed, once per frame,
// and leaves them settled; a canvas nothing touched is not laid out again.
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

namespace sky {
namespace {
using testing::UiTest;

// A leaderboard on its own canvas: a list of rows that size themselves to
// their text, each row with a rank and a name, the last one holding a slider.
struct Board {
  Canvas* canvas = nullptr;
  RectTransform* list = nullptr;
  std::vector<RectTransform*> rows;
  std::vector<Label*> names;
  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
};

class LayoutDirtyTest : public UiTest {
 protected:
  Board MakeBoard(const std::string& name, int order = 0) {
    Board b;
    b.canvas = &MakeCanvas(name, order);
    auto& panel = MakeRect(*b.canvas, "Panel", {600, 900});
    b.list = &MakeRect(panel, "List", {600, 0});
    b.list->anchorMin = {0, 1};
    b.list->anchorMax = {1, 1};
    b.list->pivot = {0.5f, 1};
    auto& group = b.list->gameObject().AddComponent<VerticalLayoutGroup>();
    group.spacing = 10;
    group.childControlHeight = false;  // rows keep the height their fitters give them
    b.list->gameObject().AddComponent<ContentSizeFitter>();
    for (int i = 0; i < 4; ++i) {
      auto& row = MakeRect(*b.list, "Row" + std::to_string(i), {600, 40});
      row.gameObject().AddComponent<VerticalLayoutGroup>().childControlHeight = true;
      row.gameObject().AddComponent<ContentSizeFitter>();
      auto& text = MakeRect(row, "Name", {600, 40}).gameObject().AddComponent<Label>();
      text.wrap = false;
      text.SetText("Player " + std::to_string(i));
      b.rows.push_back(&row);
      b.names.push_back(&text);
    }
    auto& track = MakeRect(*b.rows.back(), "Track", {400, 20});
    b.fill = &MakeRect(track, "Fill", {0, 0});
    b.slider = &track.gameObject().AddComponent<Slider>();
    b.slider->fillRect = b.fill;
    return b;
  }
  void Frame() {
    StepFrames(1);
    ui().BuildDrawList();
  }
  static std::vector<float> Placement(const Board& b) {
    std::vector<float> out{b.list->sizeDelta.y, b.fill->anchorMax.x};
    for (RectTransform* r : b.rows) {
      if (!r->gameObject().activeInHierarchy()) continue;
      out.push_back(r->anchoredPosition.y);
      out.push_back(r->sizeDelta.y);
    }
    return out;
  }
  static void ExpectPlacement(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01f) << "value " << i;
  }
};

TEST_F(LayoutDirtyTest, ACanvasNothingTouchedIsNotLaidOutAgain) {
  Board b = MakeBoard("Board");
  Frame();
  const std::uint64_t passes = ui().layoutPassesOf(*b.canvas);
  EXPECT_GE(passes, 1u);
  for (int i = 0; i < 5; ++i) Frame();
  ui().UpdateLayout();
  ui().PointerMove(-1, {10, 10});
  EXPECT_EQ(ui().layoutPassesOf(*b.canvas), passes);
}

struct ChangeCase {
  const char* name;
  std::function<void(Board&)> change;
};

const ChangeCase kChanges[] = {
    {"a name deep in a row grows to three lines", [](Board& b) { b.names[1]->SetText("A\nlong\nname"); }},
    {"a row's text gets bigger", [](Board& b) { b.names[2]->fontSize = 60; }},
    {"a row is hidden", [](Board& b) { b.rows[0]->gameObject().SetActive(false); }},
    {"a row asks for more height", [](Board& b) {
       b.rows[1]->gameObject().AddComponent<LayoutElement>().minHeight = 120;
     }},
    {"the list's spacing changes", [](Board& b) { b.list->GetComponent<VerticalLayoutGroup>()->spacing = 30; }},
    {"the slider's value is set from code", [](Board& b) { b.slider->SetValueWithoutNotify(0.75f); }},
    {"the slider's range is changed in place", [](Board& b) { b.slider->maxValue = 0.5f; }},
};

TEST_F(LayoutDirtyTest, AChangeDeepInATreeLaysOutItsCanvasAndNoOther) {
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    ui().SetScreenSize(1920, 1080);
    // The same board with the change made before its first layout is what the
    // changed one must look like.
    Board want = MakeBoard("Reference");
    c.change(want);
    Board board = MakeBoard("Board");
    Board other = MakeBoard("Other", 1);
    board.slider->SetValueWithoutNotify(0.25f);
    want.slider->SetValueWithoutNotify(want.slider->value() == 0.75f ? 0.75f : 0.25f);
    Frame();
    const std::vector<float> before = Placement(board);
    const std::uint64_t passes = ui().layoutPassesOf(*board.canvas);
    const std::uint64_t otherPasses = ui().layoutPassesOf(*other.canvas);
    c.change(board);
    Frame();
    EXPECT_GT(ui().layoutPassesOf(*board.canvas), passes);
    EXPECT_LE(ui().layoutPassesOf(*board.canvas), passes + UiSystem::kLayoutPasses);
    EXPECT_EQ(ui().layoutPassesOf(*other.canvas), otherPasses);
    ExpectPlacement(Placement(board), Placement(want));
    EXPECT_NE(Placement(board), before);
  }
}

TEST_F(LayoutDirtyTest, OneRunLeavesAListOfSelfSizingRowsSettled) {
  // The list reads its rows' heights, which the rows' fitters set after it:
  // one layout run still places every row where many runs would.
  Board b = MakeBoard("Board");
  b.names[0]->SetText("Two\nlines");
  ui().UpdateLayout();
  const std::vector<float> once = Placement(b);
  for (int i = 0; i < 4; ++i) {
    b.names[3]->SetText(i % 2 ? "x" : "y");  // force more runs
    ui().UpdateLayout();
  }
  b.names[3]->SetText("Player 3");
  ui().UpdateLayout();
  ExpectPlacement(Placement(b), once);
}

TEST_F(LayoutDirtyTest, AFrameLaysOutAChangedCanvasInOneRunOnly) {
  Board b = MakeBoard("Board");
  Frame();
  for (int i = 0; i < 4; ++i) {
    b.names[1]->SetText("Height " + std::to_string(100 + i));  // same size, new text
    const std::uint64_t before = ui().layoutPasses();
    StepFrames(1);
    const std::uint64_t afterFrame = ui().layoutPasses();
    ui().BuildDrawList();
    EXPECT_EQ(afterFrame - before, 1u);                // one pass: nothing moved
    EXPECT_EQ(ui().layoutPasses(), afterFrame);         // drawing found nothing to lay out
  }
}

TEST_F(LayoutDirtyTest, ALabelWhoseTextChangesBackShowsItAgain) {
  auto& canvas = MakeCanvas();
  auto& rt = MakeRect(canvas, "Counter", {10, 50});
  rt.gameObject().AddComponent<ContentSizeFitter>().horizontalFit = ContentSizeFitter::Fit::PreferredSize;
  auto& label = rt.gameObject().AddComponent<Label>();
  const char* values[] = {"1", "22222", "1", "1", "22222"};
  float width1 = 0;
  for (const char* v : values) {
    SCOPED_TRACE(v);
    label.SetText(v);
    Frame();
    ASSERT_FALSE(label.layout().glyphs.empty());
    EXPECT_EQ(label.layout().glyphs.size(), std::string(v).size());
    EXPECT_EQ(label.layout().glyphs[0].cp, static_cast<char32_t>(v[0]));
    if (std::string(v) == "1") {
      if (width1 == 0) width1 = rt.sizeDelta.x;
      EXPECT_NEAR(rt.sizeDelta.x, width1, 0.01f);
    } else {
      EXPECT_GT(rt.sizeDelta.x, 3 * width1);
    }
  }
}

TEST_F(LayoutDirtyTest, EqualTextChangesNothing) {
  auto& canvas = MakeCanvas();
  auto& label = MakeRect(canvas, "Counter", {200, 50}).gameObject().AddComponent<Label>();
  label.SetText("42 m");
  Frame();
  const std::uint64_t version = label.textVersion();
  const std::uint64_t passes = ui().layoutPassesOf(canvas);
  std::string same = "42 m";
  label.SetText(same);
  label.SetText(std::string("42 m"));
  Frame();
  EXPECT_EQ(label.textVersion(), version);
  EXPECT_EQ(ui().layoutPassesOf(canvas), passes);
}

TEST_F(LayoutDirtyTest, ComponentsAddedAndRemovedAfterALayoutAreSeen) {
  Board b = MakeBoard("Board");
  Frame();
  // An image added to a row after a layout is arranged and drawn...
  auto& icon = MakeImage(*b.rows[2], "Icon", {30, 30});
  Frame();
  // ...and an image destroyed after it was drawn is neither drawn nor touched again.
  const std::size_t quads = ui().drawList().indices.size();
  world().Destroy(&icon);
  Frame();
  EXPECT_LT(ui().drawList().indices.size(), quads);
  auto& grid = b.rows[3]->gameObject();
  world().Destroy(grid.GetComponent<VerticalLayoutGroup>());
  Frame();
  b.names[3]->SetText("Still here");
  Frame();
  EXPECT_EQ(b.names[3]->layout().glyphs.size(), 10u);
}

}  // namespace
}  // namespace sky
