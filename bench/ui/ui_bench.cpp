// Layout and text measurement of a 200-element HUD: counters, buttons with
// labels, panels and a leaderboard list, as the game shows them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/ui/ui.h"

namespace sky {
namespace {

struct Hud {
  World world;
  UiSystem& ui = UiSystem::Of(world);
  std::vector<Label*> labels;
  int elements = 0;

  RectTransform& Add(GameObject& parent, const std::string& name, Vec2 size, Vec2 pos) {
    auto& go = world.CreateObject(name, &parent);
    auto& rt = go.AddComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.anchoredPosition = pos;
    ++elements;
    return rt;
  }
  Label& AddLabel(GameObject& parent, const std::string& name, const std::string& text) {
    auto& rt = Add(parent, name, {160, 40}, {0, 0});
    rt.Stretch(4);
    auto& l = rt.gameObject().AddComponent<Label>();
    l.fontSize = 28;
    l.SetText(text);
    labels.push_back(&l);
    return l;
  }

  Hud() {
    ui.SetScreenSize(1920, 1080);
    auto& root = world.CreateObject("GameCanvas");
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
    // Counters and buttons around the edges: 20 panels, each with an icon and a label.
    for (int i = 0; i < 20; ++i) {
      auto& panel = Add(root, "Panel" + std::to_string(i), {220, 70}, {-800.0f + (i % 10) * 180, i < 10 ? 480.0f : -480.0f});
      auto& img = panel.gameObject().AddComponent<Image>();
      img.sprite = Sprite::RoundedRect(20);
      if (i % 2) panel.gameObject().AddComponent<Button>();
      Add(panel.gameObject(), "Icon", {50, 50}, {-80, 0}).gameObject().AddComponent<Image>().sprite = Sprite::Of(Shape::Star);
      AddLabel(panel.gameObject(), "Text", "<b>" + std::to_string(i * 137) + "</b>");
    }
    // A leaderboard: a scroll view with 32 rows of rank, name and height.
    auto& view = Add(root, "Leaderboard", {500, 600}, {600, 0});
    view.gameObject().AddComponent<Image>();
    auto& scroll = view.gameObject().AddComponent<ScrollRect>();
    auto& content = Add(view.gameObject(), "Content", {0, 0}, {0, 0});
    content.anchorMin = {0, 1};
    content.anchorMax = {1, 1};
    content.pivot = {0.5f, 1};
    content.gameObject().AddComponent<VerticalLayoutGroup>().spacing = 4;
    content.gameObject().AddComponent<ContentSizeFitter>();
    scroll.content = &content;
    for (int i = 0; i < 32; ++i) {
      auto& row = Add(content.gameObject(), "Row" + std::to_string(i), {0, 56}, {0, 0});
      row.gameObject().AddComponent<Image>().sprite = Sprite::RoundedRect(12);
      AddLabel(row.gameObject(), "Name", "Игрок_" + std::to_string(i));
      AddLabel(row.gameObject(), "Height", std::to_string(1000 - i * 13) + ".5m");
    }
    while (elements < 200) AddLabel(root, "Extra", "+0.1 m/per second");
  }

  void Change(int frame) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      labels[i]->SetText(std::to_string(frame * 31 + static_cast<int>(i)) + " m");
  }
};

void BM_HudLayoutUnchanged(benchmark::State& state) {
  Hud hud;
  hud.ui.UpdateLayout();
  for (auto _ : state) hud.ui.UpdateLayout();
  state.counters["elements"] = hud.elements;
  state.counters["labels"] = static_cast<double>(hud.labels.size());
}
BENCHMARK(BM_HudLayoutUnchanged)->Unit(benchmark::kMicrosecond);

void BM_HudLayoutEveryLabelChanged(benchmark::State& state) {
  Hud hud;
  hud.ui.UpdateLayout();
  int frame = 0;
  for (auto _ : state) {
    hud.Change(++frame);
    hud.ui.UpdateLayout();
  }
  state.counters["elements"] = hud.elements;
}
BENCHMARK(BM_HudLayoutEveryLabelChanged)->Unit(benchmark::kMicrosecond);

void BM_HudDrawList(benchmark::State& state) {
  Hud hud;
  hud.ui.BuildDrawList();
  for (auto _ : state) benchmark::DoNotOptimize(hud.ui.BuildDrawList().indices.size());
  state.counters["quads"] = static_cast<double>(hud.ui.drawList().indices.size() / 6);
}
BENCHMARK(BM_HudDrawList)->Unit(benchmark::kMicrosecond);

void BM_HudPointerMove(benchmark::State& state) {
  Hud hud;
  hud.ui.UpdateLayout();
  float x = 0;
  for (auto _ : state) {
    x = x > 1900 ? 0 : x + 7;
    hud.ui.PointerMove(-1, {x, 540});
  }
}
BENCHMARK(BM_HudPointerMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky
