/*
 * Checks by worked numbers where rectangles land on a 1920×1080 screen whose origin is the
 * bottom-left corner, with y going up. Tests build a canvas and child rectangles through the
 * fixture, set their fields, and compare ScreenRect() with pixels computed by hand. Anchors,
 * transforms, canvas scale and the world camera show up in ScreenRect() with no explicit layout
 * call. Layout groups and fitters write sizes and positions into their rectangles, so those tests
 * call UpdateLayout() before reading. World-space canvases also need SetWorldCamera() first, and
 * the draw list and hit tests must agree with the placement.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "tests/engine/ui/ui_fixture.h"

namespace sky {
namespace {
using testing::UiTest;

// The tolerance absorbs float rounding from rotations and from scales such as 2/3. A failure is
// reported at a line in here, so callers that loop over cases name the case with SCOPED_TRACE.
void ExpectRect(const Rect& r, const Rect& e) {
  EXPECT_NEAR(r.x, e.x, 0.01f);
  EXPECT_NEAR(r.y, e.y, 0.01f);
  EXPECT_NEAR(r.width, e.width, 0.01f);
  EXPECT_NEAR(r.height, e.height, 0.01f);
}

// size is added to the span between the anchors: {-20, -20} stretched over the 800×600 panel gives
// 780×580, while anchors that coincide span nothing and size is the whole size. For a rotated
// case, expected is the upright box around the result.
struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, pos, size;
  Vec2 scale;
  float rotation;
  Rect expected;  // screen rect; parent panel is (560, 240, 800, 600)
};

TEST_F(UiTest, AnchoringMath) {
  const AnchorCase cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {1, 1}, 0, {910, 490, 100, 100}},
      {"bottom-left offset", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 40}, {1, 1}, 0, {570, 260, 50, 40}},
      {"top-right inset", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1, 1}, 0, {1250, 780, 100, 50}},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {1, 1}, 0, {570, 250, 780, 580}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {1, 1}, 0, {560, 760, 800, 80}},
      {"top-left pivot at centre anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100}, {1, 1}, 0,
       {960, 440, 100, 100}},
      {"stretch shifted", {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {15, 5}, {0, 0}, {1, 1}, 0, {575, 245, 800, 300}},
      {"scaled about the pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {2, 2}, 0,
       {860, 440, 200, 200}},
      {"scaled about a corner pivot", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {1.5f, 2}, 0, {560, 240, 150, 100}},
      {"rotated a quarter", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {1, 1}, 90,
       {910, 440, 100, 200}},
  };
  auto& canvas = MakeCanvas();
  // Centred on the screen, so its corner is ((1920 - 800) / 2, (1080 - 600) / 2) = (560, 240),
  // which every expected rectangle below builds on.
  auto& panel = MakeRect(canvas, "Panel", {800, 600});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases stay behind as siblings; with no layout group on the panel they cannot move
    // this one.
    auto& rt = MakeRect(panel, c.name);
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.pos;
    rt.sizeDelta = c.size;
    rt.localRotationZ = c.rotation;
    rt.transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    ExpectRect(rt.ScreenRect(), c.expected);
    // The centre of the expected rectangle is inside; a point just outside it is not.
    EXPECT_TRUE(RectangleContainsScreenPoint(rt, c.expected.center()));
    // In the rotated case this point is (1011, 540), which the unrotated 860…1060 span would
    // contain, so the hit test has to honour the rotation.
    EXPECT_FALSE(RectangleContainsScreenPoint(rt, {c.expected.xMax() + 1, c.expected.center().y}));
  }
}

// The transform's own position and rotation come on top of the anchored placement: 200×100 centred
// starts at (860, 490), and (10, -5) moves it to (870, 485). The position is zeroed before turning
// so that the second rectangle is again centred on (960, 540).
TEST_F(UiTest, TransformRotationAndPositionAddToThePlacement) {
  auto& canvas = MakeCanvas();
  auto& rt = MakeRect(canvas, "Shaken", {200, 100});
  rt.transform().SetLocalPosition({10, -5, 0});
  ExpectRect(rt.ScreenRect(), {870, 485, 200, 100});
  rt.transform().SetLocalPosition({0, 0, 0});
  rt.transform().SetLocalEulerAngles({0, 0, 90});
  ExpectRect(rt.ScreenRect(), {910, 440, 100, 200});
}

// match 0 follows the width ratio to 1920×1080, 1 the height ratio, and values between blend them
// geometrically: 1080×1920 has ratios 0.5625 and 1.778, and at 0.5 their product's square root is
// 1, where a plain average would give 1.17.
struct ScalerCase {
  int w, h;
  float match;
  float factor;
  Rect topRightButton;  // 100×100 anchored top right, 20 canvas units in
};

TEST_F(UiTest, ReferenceResolutionScaler) {
  const ScalerCase cases[] = {
      {1920, 1080, 0.5f, 1, {1800, 960, 100, 100}},
      {1280, 720, 0.5f, 2.0f / 3, {1280 - 80, 720 - 80, 200.0f / 3, 200.0f / 3}},
      {3840, 2160, 0.5f, 2, {3840 - 240, 2160 - 240, 200, 200}},
      {1080, 1920, 0.5f, 1, {1080 - 120, 1920 - 120, 100, 100}},  // portrait phone
      {1080, 1920, 0.0f, 0.5625f, {1080 - 67.5f, 1920 - 67.5f, 56.25f, 56.25f}},
      {2400, 1080, 1.0f, 1, {2400 - 120, 1080 - 120, 100, 100}},  // wide phone, match height
  };
  auto& canvas = MakeCanvas();
  auto& rt = MakeRect(canvas, "Button");
  // With anchor and pivot both in the top-right corner, the button's left edge is the screen width
  // minus (20 + 100) × factor: at 1280 wide, 1280 - 120 × 2/3 = 1200.
  rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
  rt.anchoredPosition = {-20, -20};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " match " << c.match);
    canvas.matchWidthOrHeight = c.match;
    ui().SetScreenSize(c.w, c.h);
    EXPECT_NEAR(canvas.ScaleFactorFor({float(c.w), float(c.h)}), c.factor, 1e-4f);
    ExpectRect(rt.ScreenRect(), c.topRightButton);
  }
}

TEST_F(UiTest, WorldCanvasFollowsItsObjectAndHidesBehindTheCamera) {
  auto& go = world().CreateObject("Nameplate");
  go.transform().SetPosition({0, 2, 10});
  auto& rt = go.AddComponent<RectTransform>();
  rt.sizeDelta = {200, 50};
  auto& canvas = go.AddComponent<Canvas>();
  canvas.renderMode = Canvas::Mode::WorldSpace;
  auto& label = MakeRect(canvas, "Name", {200, 50});
  // Camera at the origin looking along +Z (left-handed: view z forward).
  Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 1920.0f / 1080.0f, 0.1f, 100.0f);
  // The eye is at height 2, level with the nameplate, which is why its centre projects to the
  // middle of the screen.
  Mat4 view = glm::lookAtLH(Vec3(0, 2, 0), Vec3(0, 2, 1), Vec3(0, 1, 0));
  ui().SetWorldCamera(proj * view);
  Rect r = label.ScreenRect();
  EXPECT_NEAR(r.center().x, 960, 0.5f);
  EXPECT_NEAR(r.center().y, 540, 0.5f);
  // 2 world units wide (200 × 0.01) at 10 m with a 60° vertical view.
  float ppu = 1080 / (2 * 10 * std::tan(glm::radians(30.0f)));
  EXPECT_NEAR(r.width, 2 * ppu, 1.0f);
  // Farther away is smaller.
  go.transform().SetPosition({0, 2, 20});
  EXPECT_NEAR(label.ScreenRect().width, ppu, 1.0f);
  // In front: drawn and hit where it appears.
  label.gameObject().AddComponent<Image>();
  EXPECT_EQ(ui().BuildDrawList().indices.size(), 6u);
  EXPECT_TRUE(ui().IsPointOverUi({960, 540}));
  // Behind the camera: not on screen, not hit, not drawn.
  go.transform().SetPosition({0, 2, -10});
  // Dividing by the negative w of a point behind the eye would still put this centre at (960,
  // 540), so the canvas has to be rejected by its depth, not by its projected position.
  EXPECT_FALSE(label.onScreen());
  EXPECT_FALSE(ui().IsPointOverUi({960, 540}));
  EXPECT_TRUE(ui().BuildDrawList().indices.empty());
}

TEST_F(UiTest, WorldCanvasesAreDepthTestedAtTheirPlaneScreenCanvasesAreNot) {
  auto& hud = MakeCanvas("Hud");
  MakeImage(hud, "Counter");
  auto& go = world().CreateObject("Sign");
  go.transform().SetPosition({0, 2, 10});
  go.AddComponent<RectTransform>().sizeDelta = {200, 50};
  auto& sign = go.AddComponent<Canvas>();
  sign.renderMode = Canvas::Mode::WorldSpace;
  MakeImage(sign, "Board", {200, 50});
  Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 1920.0f / 1080.0f, 0.1f, 100.0f);
  Mat4 view = glm::lookAtLH(Vec3(0, 2, 0), Vec3(0, 2, 1), Vec3(0, 1, 0));
  ui().SetWorldCamera(proj * view);
  const UiDrawList& list = ui().BuildDrawList();
  ASSERT_EQ(list.batches.size(), 2u) << "one per canvas: depth tests do not merge";
  const UiDrawBatch& world = list.batches[0];  // world canvases are drawn first
  const UiDrawBatch& screen = list.batches[1];
  EXPECT_TRUE(world.depthTest);
  Vec4 c = proj * view * Vec4(0, 2, 10, 1);
  // Depth is the canvas origin's z after the perspective divide, in the -1…1 range of the NO
  // projection: about 0.982 at 10 units with these planes.
  EXPECT_NEAR(world.depth, c.z / c.w, 1e-5f);
  EXPECT_FALSE(screen.depthTest) << "the HUD stays on top";

  sign.drawOverScene = true;
  // BuildDrawList refills the same list, so the batch references taken above must not be used
  // after this call. With neither canvas depth tested, their two quads share one batch of 12
  // indices.
  const UiDrawList& over = ui().BuildDrawList();
  ASSERT_EQ(over.batches.size(), 1u);
  EXPECT_FALSE(over.batches[0].depthTest) << "a label over the scene; still first, under the HUD";
  EXPECT_EQ(over.indices.size(), 12u);
}

// The canvas grows with distance by d / 8, held between 0.5 and 2, which cancels perspective from
// 4 to 16 units. Outside that range the scale stays at its limit and perspective shows: at 1 unit
// 0.5 × 8 / 1 = 4 times the reference width, at 32 units 2 × 8 / 32 = 0.5.
TEST_F(UiTest, AWorldCanvasWithAReferenceDistanceKeepsItsScreenSizeWithinLimits) {
  auto& go = world().CreateObject("NameTag");
  go.AddComponent<RectTransform>().sizeDelta = {200, 50};
  auto& canvas = go.AddComponent<Canvas>();
  canvas.renderMode = Canvas::Mode::WorldSpace;
  canvas.sizeReferenceDistance = 8;
  canvas.sizeMinDistanceScale = 0.5f;
  canvas.sizeMaxDistanceScale = 2;
  auto& label = MakeRect(canvas, "Name", {200, 50});
  Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 1920.0f / 1080.0f, 0.1f, 200.0f);
  Mat4 view = glm::lookAtLH(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  ui().SetWorldCamera(proj * view);
  auto widthAt = [&](float d) {
    go.transform().SetPosition({0, 0, d});
    return label.ScreenRect().width;
  };
  // Measured at the reference distance, where the scale is exactly 1, so the cases compare ratios
  // and need no pixel sizes.
  const float reference = widthAt(8);
  struct Case {
    float distance, widthOverReference;
  };
  const Case cases[] = {{1, 4}, {2, 2}, {4, 1}, {6, 1}, {12, 1}, {16, 1}, {32, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR(widthAt(c.distance) / reference, c.widthOverReference, 1e-3f);
  }
}

TEST_F(UiTest, VerticalListAndContentSizeFitter) {
  auto& canvas = MakeCanvas();
  auto& content = MakeRect(canvas, "Content", {400, 0});
  content.anchorMin = content.anchorMax = content.pivot = {0.5f, 1};
  auto& list = content.gameObject().AddComponent<VerticalLayoutGroup>();
  list.padding = {10, 10, 5, 5};
  list.spacing = 4;
  // Only the height is fitted by default; the width stays at 400, and the rows get 400 - 10 - 10 =
  // 380 of it in place of their own 50.
  content.gameObject().AddComponent<ContentSizeFitter>();
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(&MakeRect(content, "Row" + std::to_string(i), {50, 30 + 10.0f * i}));
  }
  rows[1]->gameObject().SetActive(false);  // hidden rows take no room
  ui().UpdateLayout();
  // A hidden row drops its spacing as well as its height: 94 here, and 138 once the 40-high row
  // and its gap of 4 return.
  EXPECT_FLOAT_EQ(content.sizeDelta.y, 5 + 30 + 4 + 50 + 5);
  // Rows fill the width inside the padding, stacked from the top.
  ExpectRect(rows[0]->ScreenRect(), {770, 1080 - 5 - 30, 380, 30});
  ExpectRect(rows[2]->ScreenRect(), {770, 1080 - 5 - 30 - 4 - 50, 380, 50});
  rows[1]->gameObject().SetActive(true);
  ui().UpdateLayout();
  EXPECT_FLOAT_EQ(content.sizeDelta.y, 5 + 30 + 4 + 40 + 4 + 50 + 5);
}

TEST_F(UiTest, GridFillsRowsFromTheTopLeft) {
  auto& canvas = MakeCanvas();
  auto& content = MakeRect(canvas, "Cards", {430, 0});
  content.anchorMin = content.anchorMax = content.pivot = {0, 1};
  auto& grid = content.gameObject().AddComponent<GridLayoutGroup>();
  grid.cellSize = {100, 150};
  grid.spacing = {10, 20};
  grid.padding = {5, 5, 5, 5};
  content.gameObject().AddComponent<ContentSizeFitter>();
  std::vector<RectTransform*> cards;
  for (int i = 0; i < 7; ++i) cards.push_back(&MakeRect(content, "Card" + std::to_string(i)));
  ui().UpdateLayout();
  // 430 wide fits 3 columns (5 + 3×100 + 2×10 + 5 = 330; 4 would need 440); 7 cards make 3 rows.
  EXPECT_EQ(grid.ColumnsFor(430, 7), 3);
  EXPECT_FLOAT_EQ(content.sizeDelta.y, 5 + 3 * 150 + 2 * 20 + 5);
  ExpectRect(cards[0]->ScreenRect(), {5, 1080 - 5 - 150, 100, 150});
  // Index 4 in three columns is row 1, column 1: one step of 100 + 10 to the right and one of 150
  // + 20 down.
  ExpectRect(cards[4]->ScreenRect(), {5 + 110, 1080 - 5 - 150 - 170, 100, 150});
  grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  // A fixed count overrides what the width would fit: 7 cards in 2 columns need 4 rows, and card 6
  // starts the last one, three steps of 170 down.
  grid.constraintCount = 2;
  ui().UpdateLayout();
  EXPECT_FLOAT_EQ(content.sizeDelta.y, 5 + 4 * 150 + 3 * 20 + 5);
  ExpectRect(cards[6]->ScreenRect(), {5, 1080 - 5 - 150 - 3 * 170, 100, 150});
}

TEST_F(UiTest, LabelFitterUsesTextSize) {
  auto& canvas = MakeCanvas();
  auto& rt = MakeRect(canvas, "Tag", {10, 10});
  auto& label = rt.gameObject().AddComponent<Label>();
  label.SetText("Hello");
  auto& fit = rt.gameObject().AddComponent<ContentSizeFitter>();
  // Width fitting has to be asked for, while the height follows the text without it, as the last
  // check shows.
  fit.horizontalFit = ContentSizeFitter::Fit::PreferredSize;
  ui().UpdateLayout();
  // The label sets nothing but its text, so this style has to equal a new Label's defaults;
  // changing those means changing it here too.
  Vec2 m = MeasureText("Hello", {36, Color::White(), false});
  EXPECT_FLOAT_EQ(rt.sizeDelta.x, m.x);
  EXPECT_FLOAT_EQ(rt.sizeDelta.y, m.y);
}

}  // namespace
}  // namespace sky
