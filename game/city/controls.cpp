#include "game/city/controls.h"

#include "game/core/engine_api.h"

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

}  // namespace

PhoneControls BuildPhoneControls(sky::World& w) {
  PhoneControls pc;
  auto& canvasObj = w.CreateObject("ControlsCanvas");
  canvasObj.SetLayer(sky::Layers::UI);
  auto& canvas = canvasObj.AddComponent<sky::Canvas>();
  canvas.referenceResolution = {1920, 1080};
  canvas.matchWidthOrHeight = 0.5f;
  canvas.sortingOrder = -10;  // below the HUD
  auto& full = canvasObj.AddComponent<sky::RectTransform>();
  full.anchorMin = {0, 0};
  full.anchorMax = {1, 1};
  full.sizeDelta = {0, 0};
  pc.canvas = &canvasObj;

  // Look area: the whole screen, behind the other controls.
  auto& look = w.CreateObject("TouchField", &canvasObj);
  auto& lr = look.AddComponent<sky::RectTransform>();
  lr.anchorMin = {0, 0};
  lr.anchorMax = {1, 1};
  lr.sizeDelta = {0, 0};
  auto& li = look.AddComponent<sky::Image>();
  li.color = sky::Color(1, 1, 1, 0);
  li.raycastTarget = true;
  pc.touchField = &look.AddComponent<TouchField>();

  // Joystick: bottom left, within a thumb's reach.
  auto& stick = w.CreateObject("Joystick", &canvasObj);
  Rect(stick, {0, 0}, {0.5f, 0.5f}, {260, 260}, {340, 340});
  auto& si = stick.AddComponent<sky::Image>();
  si.color = sky::Color(1, 1, 1, 0.25f);
  auto& knob = w.CreateObject("Handle", &stick);
  Rect(knob, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {150, 150});
  knob.AddComponent<sky::Image>().color = sky::Color(1, 1, 1, 0.7f);
  pc.joystick = &stick.AddComponent<sky::Joystick>();

  // Jump button: bottom right.
  auto& jump = w.CreateObject("JumpButton", &canvasObj);
  Rect(jump, {1, 0}, {0.5f, 0.5f}, {-240, 240}, {260, 260});
  jump.AddComponent<sky::Image>().color = sky::Color(1.0f, 0.78f, 0.2f, 0.9f);
  auto& jl = w.CreateObject("Label", &jump);
  Rect(jl, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 100});
  auto& label = jl.AddComponent<sky::Label>();
  label.SetText("JUMP");
  label.fontSize = 56;
  pc.jumpButton = &jump.AddComponent<sky::Button>();

  // Zoom slider: along the right edge, above the jump button.
  auto& zoom = w.CreateObject("ZoomSlider", &canvasObj);
  Rect(zoom, {1, 0.5f}, {0.5f, 0.5f}, {-90, 120}, {70, 420});
  zoom.AddComponent<sky::Image>().color = sky::Color(1, 1, 1, 0.25f);
  pc.zoomSlider = &zoom.AddComponent<sky::Slider>();
  return pc;
}

}  // namespace game
