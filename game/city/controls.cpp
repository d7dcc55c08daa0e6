#include "game/city/controls.h"

#include "game/core/engine_api.h"
#include "game/ui/panel_kit.h"

namespace game {
namespace {

sky::RectTransform& Rect(sky::GameObject& go, sky::Vec2 anchor, sky::Vec2 pivot, sky::Vec2 pos, sky::Vec2 size) {
  auto& rt = go.AddComponent<sky::RectTransform>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

sky::Image& Picture(sky::GameObject& go, sky::Sprite sprite, const sky::Color& c, bool raycast = true) {
  return kit::PanelKit(go.world()).Img(go, c, sprite, raycast);
}

// A landscape screen is only 1080 units high, and there the HUD's button
// column on the right edge reaches down beside the jump button. While the
// screen is wider than tall the button (a little smaller) and the zoom slider
// above it move in from the edge, clear of the column even on a 19.5:9 phone,
// whose HUD is drawn a tenth larger. Portrait keeps them at the edge.
class ControlsLandscapeInset : public sky::Component {
 public:
  sky::Ref<sky::RectTransform> jump, zoom;
  // From the right edge to the centres; the jump button's diameter.
  static constexpr float kPortraitX = -230, kPortraitJump = 250;
  static constexpr float kLandscapeX = -295, kLandscapeJump = 230;

  void OnEnable() override { Place(); }
  void LateUpdate() override { Place(); }

 private:
  void Place() {
    const sky::Vec2 screen = sky::UiSystem::Of(world()).screenSize();
    const bool landscape = screen.x > screen.y;
    const float x = landscape ? kLandscapeX : kPortraitX;
    const sky::Vec2 size(landscape ? kLandscapeJump : kPortraitJump);
    for (sky::RectTransform* rt : {jump.get(), zoom.get()})
      if (rt && rt->anchoredPosition.x != x) rt->anchoredPosition = {x, rt->anchoredPosition.y};
    if (jump && jump->sizeDelta != size) jump->sizeDelta = size;
  }
};

}  // namespace

// Sizes are canvas units at the 1920x1080 reference. The canvas scales by the
// screen's shorter side, so the thumbs reach the same distance on any phone
// held either way, and the stick and the button keep a clear gap between them
// even on a narrow portrait screen (the canvas is then 1080 units wide).
PhoneControls BuildPhoneControls(sky::World& w) {
  PhoneControls pc;
  auto& canvasObj = w.CreateObject("ControlsCanvas");
  canvasObj.SetLayer(sky::Layers::UI);
  auto& full = canvasObj.AddComponent<sky::RectTransform>();
  full.Stretch();
  auto& canvas = canvasObj.AddComponent<sky::Canvas>();
  canvas.referenceResolution = {1920, 1080};
  canvas.scaleMode = sky::Canvas::ScaleMode::ScaleWithShorterSide;
  canvas.sortingOrder = ui_layers::kControls;
  pc.canvas = &canvasObj;

  // Look area: the whole screen, behind the other controls (drawn first).
  auto& look = w.CreateObject("TouchField", &canvasObj);
  look.AddComponent<sky::RectTransform>().Stretch();
  Picture(look, sky::Sprite::Rect(), sky::Color(1, 1, 1, 0));
  pc.touchField = &look.AddComponent<TouchField>();

  // Joystick: bottom left.
  auto& stick = w.CreateObject("Joystick", &canvasObj);
  Rect(stick, {0, 0}, {0.5f, 0.5f}, {250, 250}, {320, 320});
  Picture(stick, sky::Sprite::Of(sky::Shape::Circle), sky::Color(1, 1, 1, 0.22f));
  auto& ring = w.CreateObject("Ring", &stick);
  ring.AddComponent<sky::RectTransform>().Stretch();
  Picture(ring, sky::Sprite::Of(sky::Shape::Ring, 0.06f), sky::Color(1, 1, 1, 0.6f), false);
  auto& knob = w.CreateObject("Handle", &stick);
  auto& knobRect = Rect(knob, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {140, 140});
  Picture(knob, sky::Sprite::Of(sky::Shape::Circle), sky::Color(1, 1, 1, 0.85f), false);
  auto& joystick = stick.AddComponent<sky::Joystick>();
  joystick.handle = &knobRect;
  joystick.handleRange = 1;
  pc.joystick = &joystick;

  // Jump button: bottom right.
  auto& jump = w.CreateObject("JumpButton", &canvasObj);
  auto& jumpRect = Rect(jump, {1, 0}, {0.5f, 0.5f}, {ControlsLandscapeInset::kPortraitX, 230},
                       sky::Vec2(ControlsLandscapeInset::kPortraitJump));
  Picture(jump, sky::Sprite::Of(sky::Shape::Circle), sky::Color::Hex(0xFFC53D, 0.92f));
  auto& arrow = w.CreateObject("Arrow", &jump);
  Rect(arrow, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 22}, {70, 90}).localRotationZ = 90;  // the chevron points up
  Picture(arrow, sky::Sprite::Of(sky::Shape::Chevron), sky::Color::Hex(0x6B3A00), false);
  auto& jl = w.CreateObject("Label", &jump);
  Rect(jl, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -48}, {220, 60});
  auto& label = jl.AddComponent<sky::Label>();
  label.SetText("JUMP");
  label.fontSize = 44;
  label.bold = true;
  label.color = sky::Color::Hex(0x6B3A00);
  pc.jumpButton = &jump.AddComponent<sky::Button>();
  jump.AddComponent<sky::PointerEventRelay>();  // the jump fires on the press

  // Zoom slider: vertical, above the jump button and left of the HUD's
  // button column on the right edge.
  auto& zoom = w.CreateObject("ZoomSlider", &canvasObj);
  auto& zoomRect = Rect(zoom, {1, 0.5f}, {0.5f, 0.5f}, {ControlsLandscapeInset::kPortraitX, 150}, {64, 440});
  Picture(zoom, sky::Sprite::RoundedRect(32), sky::Color(0, 0, 0, 0.25f));
  auto& fill = w.CreateObject("Fill", &zoom);
  auto& fillRect = fill.AddComponent<sky::RectTransform>();
  fillRect.Stretch(10);
  Picture(fill, sky::Sprite::RoundedRect(22), sky::Color(1, 1, 1, 0.35f), false);
  auto& area = w.CreateObject("Handle Slide Area", &zoom);
  area.AddComponent<sky::RectTransform>().Stretch(32);
  auto& handle = w.CreateObject("Handle", &area);
  auto& handleRect = Rect(handle, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {84, 84});
  Picture(handle, sky::Sprite::Of(sky::Shape::Circle), sky::Color(1, 1, 1, 0.9f));
  auto& slider = zoom.AddComponent<sky::Slider>();
  slider.direction = sky::Slider::Direction::BottomToTop;
  slider.fillRect = &fillRect;
  slider.handleRect = &handleRect;
  pc.zoomSlider = &slider;
  auto& inset = canvasObj.AddComponent<ControlsLandscapeInset>();
  inset.jump = &jumpRect;
  inset.zoom = &zoomRect;
  return pc;
}

}  // namespace game
