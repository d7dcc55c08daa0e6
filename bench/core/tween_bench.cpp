/*
 * Measures one 1/60 s step of 1,000 looping tweens: plain values, transforms and two-step
 * sequences. Values and sequences call TweenSystem::Update directly, leaving the rest of the frame
 * out, while the transform case pays for a whole World::Frame. Each benchmark takes one untimed
 * step first and ends in Report, which works out the cost per item.
 */
#include <benchmark/benchmark.h>

#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"

namespace {

struct Widget : sky::Component {
  float value = 0;
  sky::Color color;
};

constexpr int kTweens = 1000;

// Relies on every timed iteration stepping kTweens items; a benchmark with another count would get
// wrong figures.
void Report(benchmark::State& state, const char* counter = "ns_per_tween_step") {
  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters[counter] = benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 1,000 getter/setter tweens of reals and colours (the UI's kind), endless so
// none finishes during the run.
void BM_Tweens1kValues(benchmark::State& state) {
  sky::World world;
  for (int i = 0; i < kTweens; ++i) {
    auto& w = world.CreateObject("w").AddComponent<Widget>();
    // Odd indexes tween a float, even ones a colour. Float durations run from 1.001 s (i = 1) to
    // 1.999 s (i = 999), so they do not all turn round in the same update. The lambdas refer to
    // the widget itself, which must outlive its tween.
    if (i % 2)
      sky::Tween::To(w, [&w] { return w.value; }, [&w](float v) { w.value = v; }, 10.0f, 1.0f + i * 0.001f)
          .SetLoops(-1, sky::LoopType::Yoyo);
    else
      sky::Tween::To(w, [&w] { return w.color; }, [&w](sky::Color c) { w.color = c; }, sky::Color::Red(), 2.0f)
          .SetEase(sky::Ease::InOutSine)
          .SetLoops(-1, sky::LoopType::Yoyo);
  }
  auto& tweens = world.System<sky::TweenSystem>();
  tweens.Update(1.0f / 60, 1.0f / 60);
  for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
  Report(state);
}
BENCHMARK(BM_Tweens1kValues)->Unit(benchmark::kMicrosecond);

// 1,000 transform tweens (local moves, scales, rotations), through whole frames.
void BM_Tweens1kTransformsInFrames(benchmark::State& state) {
  sky::World world;
  for (int i = 0; i < kTweens; ++i) {
    sky::Transform& t = world.CreateObject("o").transform();
    switch (i % 3) {
      case 0: sky::Tween::LocalMove(t, {1, 2, 3}, 1).SetLoops(-1, sky::LoopType::Yoyo); break;
      case 1: sky::Tween::Scale(t, 1.5f, 0.7f).SetEase(sky::Ease::OutBack).SetLoops(-1, sky::LoopType::Yoyo); break;
      // A 360 degree turn ends in the orientation it began with, so it can loop without Yoyo.
      default: sky::Tween::LocalRotate(t, {0, 0, 360}, 2, sky::RotateMode::FastBeyond360).SetLoops(-1); break;
    }
  }
  world.Frame(1.0f / 60);
  for (auto _ : state) world.Frame(1.0f / 60);
  Report(state);
}
BENCHMARK(BM_Tweens1kTransformsInFrames)->Unit(benchmark::kMicrosecond);

// 1,000 sequences of two steps each (move then scale), a common UI pattern.
void BM_Sequences1k(benchmark::State& state) {
  sky::World world;
  for (int i = 0; i < kTweens; ++i) {
    sky::Transform& t = world.CreateObject("o").transform();
    sky::Sequence s = sky::Sequence::Create();
    // One pass lasts 0.5 + 0.5 = 1 s. Report counts the whole sequence as one item, not its two
    // tweens.
    s.Append(sky::Tween::LocalMove(t, {0, 1, 0}, 0.5f)).Append(sky::Tween::Scale(t, 2.0f, 0.5f)).SetLoops(-1);
  }
  auto& tweens = world.System<sky::TweenSystem>();
  tweens.Update(1.0f / 60, 1.0f / 60);
  for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
  Report(state, "ns_per_sequence_step");
}
BENCHMARK(BM_Sequences1k)->Unit(benchmark::kMicrosecond);

}  // namespace
