// The lines over a character's head: seen from above they stand beyond the
// head, and in a crowd a farther bot's label makes way for a nearer one.
#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/ui/ui.h"
#include "game/core/camera_controller.h"
#include "game/ui/player_ui_manager.h"
#include "game/world/overhead_label.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

using Shown = OverheadLabel::Shown;

// Declutter is a plain function over rectangles, so these cases need no world. Results come back
// in the order of the input, whatever the depths.
TEST(OverheadLabels, AFartherLabelDropsItsDetailsThenItsNameWhereANearerOneIsShown) {
  // Screen rects: a label's whole block, and its name line on top.
  auto at = [](float x, float y, float depth, bool priority = false) {
    OverheadLabel::Placement p;
    p.all = {x, y, 100, 60};
    // The name is the top 20 units of the 60-unit block, as y grows upwards; the 40 below it are
    // the details.
    p.name = {x, y + 40, 100, 20};
    p.depth = depth;
    p.priority = priority;
    return p;
  };
  struct Case {
    const char* what;
    std::vector<OverheadLabel::Placement> labels;
    std::vector<Shown> expected;
  };
  // In the second case the farther block covers y 0 to 60 and the nearer -30 to 30: the details
  // collide, but the name at 40 to 60 is clear, so it stays. In the third the farther name covers
  // 50 to 70 and meets the nearer block, so nothing is left. In the fourth priority outweighs
  // depth 20 against 5.
  const Case cases[] = {
      {"apart", {at(0, 0, 5), at(300, 0, 9)}, {Shown::All, Shown::All}},
      {"the farther one's details under the nearer one", {at(0, 0, 9), at(0, -30, 5)}, {Shown::NameOnly, Shown::All}},
      {"even the name under it", {at(0, 0, 5), at(20, 10, 9)}, {Shown::All, Shown::None}},
      {"the player's first, however far", {at(0, 0, 5), at(20, 10, 20, true)}, {Shown::None, Shown::All}},
      {"a hidden one takes no room", {at(0, 0, 5), at(10, 5, 7), at(40, 15, 9)}, {Shown::All, Shown::None, Shown::None}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The caller supplies both buffers, one entry per label.
    std::vector<Shown> out(c.labels.size());
    std::vector<int> order(c.labels.size());
    OverheadLabel::Declutter(c.labels, out, order);
    EXPECT_EQ(out, c.expected);
  }
  // A label that made way comes back only once clear by a margin (no flicker in a crowd on the move).
  std::vector<Shown> out2(2);
  std::vector<int> order2(2);
  for (float gap : {2.0f, 20.0f}) {
    SCOPED_TRACE(gap);
    // The first label ends at x = 100 and the second starts gap units further, so they never
    // overlap. What decides is whether the gap exceeds the margin asked of a label that was
    // hidden.
    std::vector<OverheadLabel::Placement> pair{at(0, 0, 5), at(100 + gap, 0, 9)};
    pair[1].was = Shown::None;
    OverheadLabel::Declutter(pair, out2, order2);
    EXPECT_EQ(out2[1], gap > OverheadLabel::kRegainMargin ? Shown::All : Shown::None);
    pair[1].was = Shown::All;
    OverheadLabel::Declutter(pair, out2, order2);
    EXPECT_EQ(out2[1], Shown::All) << "one already shown keeps its place";
  }
  // Off screen: shown, and in nobody's way.
  std::vector<OverheadLabel::Placement> two{at(0, 0, 5), at(0, 0, 9)};
  // Both rectangles are identical, so on screen the nearer label would have hidden the farther one
  // completely.
  two[0].onScreen = false;
  std::vector<Shown> out(2);
  std::vector<int> order(2);
  OverheadLabel::Declutter(two, out, order);
  EXPECT_EQ(out, (std::vector<Shown>{Shown::All, Shown::All}));
}

class PlayerLines : public CityWorldTest {};

// The character's screen rect: its renderers' bounds, projected.
sky::Rect ScreenBox(sky::GameObject& root, const sky::Mat4& vp, sky::Vec2 screen) {
  // Starts inside out, so the first projected corner sets both limits.
  sky::Vec2 lo(1e9f), hi(-1e9f);
  for (auto* r : root.GetComponentsInChildren<sky::MeshRenderer>()) {
    if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
    const sky::Bounds b = r->bounds();
    for (int i = 0; i < 8; ++i) {
      // The three bits of i pick the sign on x, y and z: i = 5 gives +x, -y, +z. Together they
      // visit all eight corners of the box.
      const sky::Vec3 corner = b.center + b.extents * sky::Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
      const sky::Vec4 clip = vp * sky::Vec4(corner, 1);
      // Divides by w, then maps -1..1 to 0..1 and scales to pixels. This holds for corners in
      // front of the camera.
      const sky::Vec2 p = (sky::Vec2(clip) / clip.w * 0.5f + 0.5f) * screen;
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  return sky::Rect::MinMax(lo, hi);
}

TEST_F(PlayerLines, FromAnyPitchTheLinesStandAboveTheCharacterOnScreen) {
  struct Case {
    int width, height;
    float pitch;
  };
  // Wide and tall screens, from a nearly level view to one almost straight down, where a label
  // lifted only along world up would land on the body.
  const Case cases[] = {{1280, 720, 20}, {1280, 720, 55}, {1280, 720, 80}, {720, 1280, 20}, {720, 1280, 80}};
  PlayerUIManager& pui = *PlayerUIManager::Instance();
  // Added to the canvas that holds the nickname, once for all the cases.
  auto& lift = pui.PlayerNickName->GetComponentInParent<sky::Canvas>()->gameObject().AddComponent<OverheadLabel>();
  lift.priority = true;
  CameraController& cam = *CameraController::Instance();
  auto& ui = sky::UiSystem::Of(world());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " pitch " + std::to_string(c.pitch));
    sky::Screen::SetSize(c.width, c.height);
    ui.SetScreenSize(c.width, c.height);
    cam.SetRotation(0, c.pitch);
    // SetZoom takes a change rather than a distance, so the difference brings the camera back to
    // its initial distance.
    cam.SetZoom(cam.initialDistance - cam.desiredDistance);
    // Lets the camera settle before its matrix is read.
    StepSeconds(1.5f);
    const sky::Mat4 vp = sky::Camera::main()->viewProjectionMatrix();
    // Labels and body must be projected with the same matrix, or their rectangles could not be
    // compared.
    ui.SetWorldCamera(vp);
    const sky::Rect body = ScreenBox(*scene.player, vp, sky::Vec2(c.width, c.height));
    // With y upwards, a line's lower edge has to be at or above the top of the body's box.
    for (sky::Label* line : {pui.PlayerNickName.get(), pui.CurrentHeightText.get(), pui.JumpsLeftText.get()})
      EXPECT_GE(line->GetComponent<sky::RectTransform>()->ScreenRect().y, body.yMax())
          << line->gameObject().name() << " over the character";
  }
}

}  // namespace
}  // namespace game::testing
