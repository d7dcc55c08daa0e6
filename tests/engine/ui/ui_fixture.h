#pragma once
// A world with a UI system on a 1920×1080 screen (the canvases' reference
// resolution, so canvas units are pixels) and helpers to build elements.
#include "engine/ui/ui.h"
#include "tests/support/game_test_context.h"

namespace sky::testing {

class UiTest : public GameTestContext {
 protected:
  UiTest() { ui().SetScreenSize(1920, 1080); }
  UiSystem& ui() { return UiSystem::Of(world()); }

  Canvas& MakeCanvas(const std::string& name = "Canvas", int order = 0) {
    auto& go = world().CreateObject(name);
    go.AddComponent<RectTransform>();
    auto& c = go.AddComponent<Canvas>();
    c.sortingOrder = order;
    return c;
  }
  // An element at the parent's centre unless placed otherwise.
  RectTransform& MakeRect(Component& parent, const std::string& name, Vec2 size = {100, 100}, Vec2 pos = {0, 0}) {
    auto& go = world().CreateObject(name, &parent.gameObject());
    auto& rt = go.AddComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = pos;
    return rt;
  }
  Image& MakeImage(Component& parent, const std::string& name, Vec2 size = {100, 100}, Vec2 pos = {0, 0}) {
    return MakeRect(parent, name, size, pos).gameObject().AddComponent<Image>();
  }
  Button& MakeButton(Component& parent, const std::string& name, Vec2 size = {100, 100}, Vec2 pos = {0, 0}) {
    auto& img = MakeImage(parent, name, size, pos);
    return img.gameObject().AddComponent<Button>();
  }
  void Tap(Vec2 p, int id = -1) {
    ui().PointerDown(id, p);
    ui().PointerUp(id, p);
  }
  void Drag(int id, Vec2 from, Vec2 to, int steps = 4) {
    ui().PointerDown(id, from);
    for (int i = 1; i <= steps; ++i) ui().PointerMove(id, from + (to - from) * (float(i) / steps));
    ui().PointerUp(id, to);
  }
};

}  // namespace sky::testing
