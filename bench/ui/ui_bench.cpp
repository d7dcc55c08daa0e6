// Layout and text measurement of a 200-element HUD: counters, buttons with
// labels, panels and a leaderboard list, as the game shows them; frames of a
// world with that HUD and a second, untouched canvas; the atlas rows a glyph
// sends to the GPU.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "engine/ui/ui_atlas.h"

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

// A second canvas that nothing touches (a shop panel behind the HUD).
void AddStillPanel(Hud& hud) {
  auto& root = hud.world.CreateObject("ShopCanvas");
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>().sortingOrder = -1;
  auto& list = hud.Add(root, "Cards", {1200, 800}, {0, 0});
  list.gameObject().AddComponent<GridLayoutGroup>().cellSize = {280, 360};
  for (int i = 0; i < 12; ++i) {
    auto& card = hud.Add(list.gameObject(), "Card" + std::to_string(i), {280, 360}, {0, 0});
    card.gameObject().AddComponent<Image>().sprite = Sprite::RoundedRect(24);
    hud.AddLabel(card.gameObject(), "Price", std::to_string(100 + i * 25) + " WINS");
  }
}

void BM_HudLayoutUnchanged(benchmark::State& state) {
  Hud hud;
  hud.ui.UpdateLayout();
  for (auto _ : state) hud.ui.UpdateLayout();
  state.counters["elements"] = hud.elements;
  state.counters["labels"] = static_cast<double>(hud.labels.size());
  state.SetLabel("target <= 200 us");
}
BENCHMARK(BM_HudLayoutUnchanged)->Unit(benchmark::kMicrosecond);

// Whole frames as the game runs them (layout after LateUpdate, then the draw
// list): the altimeter and the jump counter change every frame, the rest of
// the HUD and the shop canvas stay as they are.
void BM_FrameWithHudCounters(benchmark::State& state) {
  Hud hud;
  AddStillPanel(hud);
  hud.world.Frame(1.0f / 60);
  hud.ui.BuildDrawList();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    hud.labels[0]->SetText(std::to_string(frame / 3) + " m");
    hud.labels[1]->SetText(std::to_string(frame % 7));
    hud.world.Frame(1.0f / 60);
    benchmark::DoNotOptimize(hud.ui.BuildDrawList().indices.size());
  }
  state.SetLabel("target <= 300 us");
}
BENCHMARK(BM_FrameWithHudCounters)->Unit(benchmark::kMicrosecond);

// The same frames with nothing changing at all.
void BM_FrameWithStillHud(benchmark::State& state) {
  Hud hud;
  AddStillPanel(hud);
  hud.world.Frame(1.0f / 60);
  hud.ui.BuildDrawList();
  for (auto _ : state) {
    hud.world.Frame(1.0f / 60);
    benchmark::DoNotOptimize(hud.ui.BuildDrawList().indices.size());
  }
  state.SetLabel("target <= 250 us");
}
BENCHMARK(BM_FrameWithStillHud)->Unit(benchmark::kMicrosecond);

// Layout passes per frame with the counters changing: the HUD canvas once
// (twice when a size changes), the shop canvas never (before: every canvas
// twice per frame).
void BM_LayoutPassesPerFrame(benchmark::State& state) {
  Hud hud;
  AddStillPanel(hud);
  hud.world.Frame(1.0f / 60);
  hud.ui.BuildDrawList();
  int frame = 0;
  std::uint64_t before = hud.ui.layoutPasses();
  std::int64_t frames = 0;
  for (auto _ : state) {
    ++frame;
    hud.labels[0]->SetText(std::to_string(frame / 3) + " m");
    hud.world.Frame(1.0f / 60);
    hud.ui.BuildDrawList();
    ++frames;
  }
  state.counters["passes_per_frame"] =
      static_cast<double>(hud.ui.layoutPasses() - before) / static_cast<double>(std::max<std::int64_t>(1, frames));
  state.SetLabel("target <= 2 passes (one canvas); before: 4 (2 canvases x 2)");
}
BENCHMARK(BM_LayoutPassesPerFrame)->Unit(benchmark::kMicrosecond);

// Texels a renderer sends when one new glyph lands in a busy atlas: only the
// rows it changed (before: every used row, about 2.3 M texels for the city's
// text).
void BM_AtlasTexelsPerNewGlyph(benchmark::State& state) {
  ui_detail::AtlasCache atlas;
  // Fill about as much of the atlas as the city's text and panels do.
  char32_t cp = 0x20;
  for (int size = 12; atlas.atlas().usedRows < 1100 && size < 120; size += 2)
    for (char32_t c = 0x21; c < 0x7F; ++c) atlas.Glyph(FontFace::Regular, c, size);
  for (char32_t c = 0x410; c < 0x450; ++c) atlas.Glyph(FontFace::Bold, c, 40);
  double texels = 0;
  std::int64_t glyphs = 0;
  int size = 13;
  for (auto _ : state) {
    std::uint64_t since = atlas.atlas().version;
    if (++cp > 0x4FF) cp = 0x410, size += 2;
    atlas.Glyph(FontFace::Regular, cp, size);
    int first = 0, end = 0;
    atlas.atlas().ChangedRows(since, first, end);
    texels += static_cast<double>(end - first) * atlas.atlas().width;
    ++glyphs;
  }
  state.counters["texels_per_glyph"] = texels / static_cast<double>(std::max<std::int64_t>(1, glyphs));
  state.counters["used_rows"] = atlas.atlas().usedRows;
  state.counters["whole_used_part"] = static_cast<double>(atlas.atlas().usedRows) * atlas.atlas().width;
  state.SetLabel("target <= 100 k texels (before: the whole used part)");
}
BENCHMARK(BM_AtlasTexelsPerNewGlyph)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_HudLayoutEveryLabelChanged(benchmark::State& state) {
  Hud hud;
  hud.ui.UpdateLayout();
  int frame = 0;
  for (auto _ : state) {
    hud.Change(++frame);
    hud.ui.UpdateLayout();
  }
  state.counters["elements"] = hud.elements;
  state.SetLabel("target <= 1 ms");
}
BENCHMARK(BM_HudLayoutEveryLabelChanged)->Unit(benchmark::kMicrosecond);

void BM_HudDrawList(benchmark::State& state) {
  Hud hud;
  hud.ui.BuildDrawList();
  for (auto _ : state) benchmark::DoNotOptimize(hud.ui.BuildDrawList().indices.size());
  state.counters["quads"] = static_cast<double>(hud.ui.drawList().indices.size() / 6);
  state.SetLabel("target <= 500 us");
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
  state.SetLabel("target <= 100 us");
}
BENCHMARK(BM_HudPointerMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky
