/*
 * Checks easing functions on their own first, then tweens and sequences by stepping a test world
 * and comparing fields with values worked out by hand. The tweens reach a field through a getter
 * and a setter, or work on a Transform, and the world advances them, so a test may drop the handle
 * and still see the field move. StepFrames advances 1/60 s a frame, which makes 60 frames one
 * second. The last test steps the world with random frame lengths instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "tests/support/game_test_context.h"

namespace {

using namespace sky;

// Something with tweenable fields, like a UI element or a label.
struct Widget : Component {
  float value = 0;
  Vec2 anchored{0};
  Color color = Color::White();
  int count = 0;
};

class TweenTest : public sky::testing::GameTestContext {
 protected:
  Widget& MakeWidget(const std::string& name = "w") { return world().CreateObject(name).AddComponent<Widget>(); }
  // Both lambdas hold w by reference, so the widget must outlive the tween's writes. Passing w as
  // the target as well is what lets Tweens::Kill find the tween and lets it end when the widget is
  // destroyed.
  static Tween FloatTween(Widget& w, float end, float duration) {
    return Tween::To(w, [&w] { return w.value; }, [&w](float v) { w.value = v; }, end, duration);
  }
};

TEST(Ease, ValuesAtStartMiddleEnd) {
  struct Case {
    Ease ease;
    float mid, end;
  };
  // mid is the eased value at half time. In-out eases pass 0.5 there by symmetry, and an out ease
  // is its in ease mirrored: InBack dips to -0.0877, so OutBack stands at 1 + 0.0877. InExpo gives
  // 2^(10 * (0.5 - 1)) = 2^-5 = 0.03125.
  const Case cases[] = {
      {Ease::Linear, 0.5f, 1},         {Ease::InQuad, 0.25f, 1},        {Ease::OutQuad, 0.75f, 1},
      {Ease::InOutQuad, 0.5f, 1},      {Ease::InCubic, 0.125f, 1},      {Ease::OutCubic, 0.875f, 1},
      {Ease::InOutCubic, 0.5f, 1},     {Ease::InSine, 0.2928932f, 1},   {Ease::OutSine, 0.7071068f, 1},
      {Ease::InOutSine, 0.5f, 1},      {Ease::InExpo, 0.03125f, 1},     {Ease::OutExpo, 0.96875f, 1},
      {Ease::InOutExpo, 0.5f, 1},      {Ease::InBack, -0.0876975f, 1},  {Ease::OutBack, 1.0876975f, 1},
      {Ease::InOutBack, 0.5f, 1},      {Ease::Flash, 0.5f, 1},          {Ease::InFlash, 0.25f, 1},
      {Ease::OutFlash, 0.75f, 1},      {Ease::InOutFlash, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EaseName(c.ease)));
    // The bare formula for InExpo gives 2^-10, about 0.001, at time 0, so this tolerance holds
    // only if the ends are treated exactly.
    EXPECT_NEAR(EaseValue(c.ease, 0), 0, 1e-6);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.mid, 1e-5);
    EXPECT_NEAR(EaseValue(c.ease, 1), c.end, 1e-6);
    Ease parsed;
    ASSERT_TRUE(ParseEase(EaseName(c.ease), parsed));
    EXPECT_EQ(parsed, c.ease);
  }
  // Back without overshoot is a cubic.
  EXPECT_NEAR(EaseValue(Ease::OutBack, 0.5f, 0), EaseValue(Ease::OutCubic, 0.5f), 1e-6);
  // Two flashes: there and back again.
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.5f, 2), 1, 1e-6);
  // Each of the two flashes takes half the time, so at 0.75 the second is halfway back. A tween
  // with two flashes ends where it began.
  EXPECT_NEAR(EaseValue(Ease::Flash, 0.75f, 2), 0.5f, 1e-6);
  EXPECT_NEAR(EaseValue(Ease::Flash, 1, 2), 0, 1e-6);
  Ease e;
  EXPECT_TRUE(ParseEase("out-back", e));
  EXPECT_EQ(e, Ease::OutBack);
  EXPECT_FALSE(ParseEase("bounce", e));

  Curve smooth = Curve::EaseInOut(0, 0, 1, 1);
  // The curve is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Past its last key, at 2,
  // it holds the last value.
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(smooth.Evaluate(2), 1);
  EXPECT_FLOAT_EQ(Curve::Linear(0, 2, 2, 4).Evaluate(1), 3);
}

TEST_F(TweenTest, EveryEaseReachesItsEndOnTheLastFrame) {
  const Ease eases[] = {Ease::Linear, Ease::InQuad,   Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                        Ease::OutCubic, Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine,
                        Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, Ease::InBack, Ease::OutBack,
                        Ease::InOutBack, Ease::Flash, Ease::OutFlash, Ease::Unset};
  std::vector<Widget*> widgets;
  // -1 stands for not completed yet. The vector has its full size before the callbacks take a
  // reference to it.
  std::vector<int> completedAt(std::size(eases), -1);
  for (std::size_t i = 0; i < std::size(eases); ++i) {
    Widget& w = MakeWidget();
    widgets.push_back(&w);
    w.value = 10;
    FloatTween(w, 20, 1.0f).SetEase(eases[i]).OnComplete([this, &completedAt, i] {
      completedAt[i] = static_cast<int>(world().time().frameCount);
    });
  }
  StepFrames(30);
  for (std::size_t i = 0; i < std::size(eases); ++i) {
    SCOPED_TRACE(std::string(EaseName(eases[i])));
    Ease e = eases[i] == Ease::Unset ? Ease::OutQuad : eases[i];  // the documented default
    EXPECT_NEAR(widgets[i]->value, 10 + 10 * EaseValue(e, 0.5f), 1e-3);
  }
  // Frame 59 must not complete and frame 60 must, though sixty steps of 1/60 s need not add up to
  // exactly 1 in floating point. The end value is compared exactly, so the last write has to be
  // the end itself and not an eased result close to it.
  StepFrames(29);
  for (int c : completedAt) EXPECT_EQ(c, -1);
  StepFrames(1);
  for (std::size_t i = 0; i < std::size(eases); ++i) {
    SCOPED_TRACE(std::string(EaseName(eases[i])));
    EXPECT_EQ(widgets[i]->value, 20);
    EXPECT_EQ(completedAt[i], 60);
  }
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ValueKindsCustomEaseAndStartReadWhenMoving) {
  Widget& w = MakeWidget();
  Tween::To(w, [&] { return w.color; }, [&](Color c) { w.color = c; }, Color(0, 0, 0, 0), 1).SetEase(Ease::Linear);
  Tween::To(w, [&] { return w.anchored; }, [&](Vec2 p) { w.anchored = p; }, Vec2(100, -50), 1)
      .SetEase(Curve::EaseInOut(0, 0, 1, 1));
  Tween::To(w, &Widget::count, 10, 1).SetEase(Ease::Linear);
  // Frames 1 to 30 are the delay and 31 to 60 the movement. At frame 45 half of the way from 1 to
  // 5 is done, giving 3, and elapsed is 0.25 because the delay is not counted.
  Tween delayed = FloatTween(w, 5, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
  StepFrames(15);
  w.value = 1;  // changed during the delay: the tween starts from here
  StepFrames(15);
  EXPECT_NEAR(w.color.r, 0.5f, 1e-3);
  EXPECT_NEAR(w.color.a, 0.5f, 1e-3);
  EXPECT_NEAR(w.anchored.x, 50, 1e-2);
  EXPECT_EQ(w.count, 5);
  EXPECT_NEAR(w.value, 1, 1e-5);
  StepFrames(15);
  EXPECT_NEAR(w.value, 3, 1e-3);
  EXPECT_NEAR(delayed.elapsed(), 0.25f, 1e-4);
  StepFrames(15);
  EXPECT_EQ(w.value, 5);
  EXPECT_EQ(w.anchored, Vec2(100, -50));
  EXPECT_EQ(w.color, Color(0, 0, 0, 0));
  EXPECT_FALSE(delayed.active());
  EXPECT_TRUE(delayed.completed());
}

TEST_F(TweenTest, GameTimeStopsAtTimeScaleZeroRealTimeDoesNot) {
  Widget& game = MakeWidget();
  Widget& real = MakeWidget();
  FloatTween(game, 1, 1).SetEase(Ease::Linear);
  FloatTween(real, 1, 1).SetEase(Ease::Linear).SetRealTime();
  StepFrames(15);
  world().time().timeScale = 0;
  StepFrames(15);
  EXPECT_NEAR(game.value, 0.25f, 1e-4);
  EXPECT_NEAR(real.value, 0.5f, 1e-4);
  // Fifteen frames at scale 2 add 0.5 s of game time to the 0.25 s from before the stop. The
  // real-time tween gets 0.25 s from each of the three stretches, so both meet at 0.75.
  world().time().timeScale = 2;
  StepFrames(15);
  EXPECT_NEAR(game.value, 0.75f, 1e-4);
  EXPECT_NEAR(real.value, 0.75f, 1e-4);
}

TEST_F(TweenTest, TransformTargetsAndRelativeMoves) {
  GameObject& parent = world().CreateObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  GameObject& go = world().CreateObject("child", &parent);
  Transform& t = go.transform();
  // Move works in world space: the parent stands at x 10, so a world target of x 10 leaves the
  // local x at 0.
  Tween::Move(t, {10, 4, 0}, 1).SetEase(Ease::Linear);
  Tween::Scale(t, 2.0f, 1).SetEase(Ease::Linear);
  StepFrames(60);
  EXPECT_NEAR(t.position().y, 4, 1e-5);
  EXPECT_NEAR(t.localPosition().x, 0, 1e-5);
  EXPECT_EQ(t.localScale(), Vec3(2));

  // Relative, the end is the start (0, 4, 0) plus (1, 0, 0). The z tween runs over the same
  // frames, so neither may undo what the other writes: x ends at 1 and z at 3.
  Tween::LocalMove(t, {1, 0, 0}, 0.5f).SetRelative().SetEase(Ease::Linear);
  Tween::LocalMoveZ(t, 3, 0.5f);
  StepFrames(30);
  EXPECT_NEAR(t.localPosition().x, 1, 1e-5);
  EXPECT_NEAR(t.localPosition().y, 4, 1e-5);
  EXPECT_NEAR(t.localPosition().z, 3, 1e-5);

  Tween::LocalMove(t, {0.4f, 0.6f, 0}, 0.5f, /*snapping=*/true);
  StepFrames(5);
  EXPECT_EQ(t.localPosition().x, std::round(t.localPosition().x));
}

TEST_F(TweenTest, RotationShortestWayBeyond360AndRelative) {
  Transform& t = world().CreateObject("r").transform();
  t.SetLocalEulerAngles({0, 0, 350});
  Tween::LocalRotate(t, {0, 0, 10}, 1).SetEase(Ease::Linear);
  StepFrames(30);
  EXPECT_NEAR(Angle(t.localRotation(), Euler(0, 0, 0)), 0, 0.05);  // through 0, not back through 180
  StepFrames(30);
  EXPECT_NEAR(Angle(t.localRotation(), Euler(0, 0, 10)), 0, 0.05);

  t.SetLocalEulerAngles({0, 0, 0});
  int quarterTurns = 0;
  // The shortest way to 720 is no turn at all, as the end pose equals the start pose. Only the
  // pose in between tells FastBeyond360 from standing still.
  Tween::LocalRotate(t, {0, 0, 720}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  StepFrames(15);  // a quarter of two full turns: half a turn
  if (Angle(t.localRotation(), Euler(0, 0, 180)) < 0.05f) ++quarterTurns;
  StepFrames(45);
  EXPECT_EQ(quarterTurns, 1);
  EXPECT_NEAR(Angle(t.localRotation(), QuatIdentity()), 0, 0.05);

  Tween::LocalRotate(t, {0, 90, 0}, 0.5f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
  StepFrames(30);
  EXPECT_NEAR(Angle(t.localRotation(), Euler(0, 90, 0)), 0, 0.05);

  // A UI element's z angle through a getter and setter.
  Widget& w = MakeWidget();
  w.value = 350;
  // A plain float is not wrapped to 0..360. The short way from 350 to 10 is 20 forwards, so the
  // field ends at 370, not at 10.
  Tween::ToAngle(w, [&] { return w.value; }, [&](float v) { w.value = v; }, 10, 0.5f).SetEase(Ease::Linear);
  StepFrames(30);
  EXPECT_NEAR(w.value, 370, 1e-3);
  w.value = 0;
  Tween::ToAngle(w, [&] { return w.value; }, [&](float v) { w.value = v; }, 3 * 360 - 45, 0.5f,
                 RotateMode::FastBeyond360);
  StepFrames(30);
  EXPECT_NEAR(w.value, 1035, 1e-3);
}

// The counter pulse: scale up, flash colour, back, twice in a row.
TEST_F(TweenTest, SequenceTimelineWithJoinInsertIntervalAndCallbacks) {
  Widget& w = MakeWidget();
  Transform& t = w.transform();
  std::vector<std::string> events;
  auto color = [&](Color c, float d) {
    return Tween::To(w, [&] { return w.color; }, [&](Color v) { w.color = v; }, c, d).SetEase(Ease::Linear);
  };
  Sequence s = Sequence::Create();
  // One loop lies like this: scale up 0 to 0.3 s with red 0 to 0.2, scale down 0.3 to 0.4 with
  // black 0.3 to 0.6, then the interval and white 0.6 to 0.7. Join starts a tween together with
  // the last appended one, and Append goes after the longest so far, so the interval begins at 0.6
  // and not at 0.4.
  s.Append(Tween::Scale(t, 1.6f, 0.3f).SetEase(Ease::Linear))
      .Join(color(Color::Red(), 0.2f))
      .Append(Tween::Scale(t, 1.0f, 0.1f).SetEase(Ease::Linear))
      .Join(color(Color::Black(), 0.3f))
      .AppendInterval(0.1f)
      .Insert(0.6f, color(Color::White(), 0.1f))
      .InsertCallback(0, [&] { events.push_back("start@" + std::to_string(world().time().frameCount)); })
      .InsertCallback(0.3f, [&] { events.push_back("mid@" + std::to_string(world().time().frameCount)); })
      .SetLoops(2, LoopType::Restart)
      .OnStepComplete([&] { events.push_back("loop@" + std::to_string(world().time().frameCount)); })
      .OnComplete([&] { events.push_back("complete"); })
      .OnKill([&] { events.push_back("kill"); });
  EXPECT_FLOAT_EQ(s.duration(false), 0.7f);
  EXPECT_FLOAT_EQ(s.duration(), 1.4f);

  StepFrames(6);  // 0.1 s
  EXPECT_NEAR(t.localScale().x, 1.2f, 1e-3);
  EXPECT_NEAR(w.color.g, 0.5f, 1e-3);
  StepFrames(12);  // 0.3 s
  EXPECT_NEAR(t.localScale().x, 1.6f, 1e-3);
  EXPECT_EQ(w.color, Color::Red());
  StepFrames(3);  // 0.35 s
  EXPECT_NEAR(t.localScale().x, 1.3f, 1e-3);
  StepFrames(15);  // 0.6 s
  EXPECT_EQ(t.localScale(), Vec3(1));
  EXPECT_NEAR(w.color.r, 0, 1e-5);
  StepFrames(6);  // 0.7: end of the first loop
  EXPECT_NEAR(w.color.r, 1, 1e-3);
  StepFrames(6);  // 0.8: second loop restarted from the beginning
  EXPECT_NEAR(t.localScale().x, 1.2f, 1e-3);
  EXPECT_NEAR(w.color.g, 0.5f, 1e-3);
  EXPECT_TRUE(Tweens::IsTweening(t));  // found through the sequence
  StepFrames(36);
  EXPECT_FALSE(s.active());
  EXPECT_EQ(t.localScale(), Vec3(1));
  EXPECT_EQ(w.color, Color::White());
  // The restart runs the new loop's first callbacks before the loop is reported.
  const std::vector<std::string> want = {"start@1", "mid@18", "start@42", "loop@42", "mid@60",
                                         "loop@84", "complete", "kill"};
  EXPECT_EQ(events, want);
}

TEST_F(TweenTest, SequencePrependYoyoAndNestedSequences) {
  Widget& w = MakeWidget();
  std::vector<float> seen;
  Sequence inner = Sequence::Create();
  inner.Append(FloatTween(w, 10, 0.5f).SetEase(Ease::Linear)).AppendCallback([&] { seen.push_back(w.value); });
  Sequence outer = Sequence::Create();
  int passes = 0;
  // Each prepend pushes what is there later. The result is the interval from 0 to 0.25 s, the
  // tween to 2 up to 0.5 and the inner sequence up to 1. The callback at 0.6 is inserted last, so
  // its time is not shifted.
  outer.Append(inner).Prepend(FloatTween(w, 2, 0.25f).SetEase(Ease::Linear)).PrependInterval(0.25f);
  outer.InsertCallback(0.6f, [&] { ++passes; });
  outer.SetLoops(2, LoopType::Yoyo);
  EXPECT_FLOAT_EQ(outer.duration(false), 1.0f);
  StepFrames(15);
  EXPECT_NEAR(w.value, 0, 1e-5);  // the interval
  StepFrames(15);
  EXPECT_NEAR(w.value, 2, 1e-4);
  StepFrames(30);
  EXPECT_NEAR(w.value, 10, 1e-4);
  // After this, 1.5 s have passed, which is time 0.5 on the timeline going back, where the inner
  // tween began at 2. Its start value has to be kept from the way forwards for this to hold.
  StepFrames(30);  // back through the inner sequence
  EXPECT_NEAR(w.value, 2, 1e-3);
  StepFrames(30);
  EXPECT_EQ(w.value, 0);
  EXPECT_FALSE(outer.active());
  // A callback fires when passed going forwards and again going back; one at
  // the turning point only once.
  EXPECT_EQ(passes, 2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0], 10, 1e-4);
}

TEST_F(TweenTest, LoopsRestartYoyoAndEndless) {
  Widget& a = MakeWidget();
  Widget& b = MakeWidget();
  Widget& c = MakeWidget();
  int steps = 0;
  FloatTween(a, 10, 1).SetEase(Ease::Linear).SetLoops(3).OnStepComplete([&] { ++steps; });
  FloatTween(b, 10, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
  Tween endless = FloatTween(c, 10, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  StepFrames(90);
  EXPECT_NEAR(a.value, 5, 1e-3);
  // Halfway back this is 10 * 0.25 = 2.5; an ease begun afresh from the end value would give 10 -
  // 2.5 = 7.5.
  EXPECT_NEAR(b.value, 10 * EaseValue(Ease::InQuad, 0.5f), 1e-3);  // the ease mirrored in time
  EXPECT_NEAR(c.value, 5, 1e-3);
  StepFrames(30);
  EXPECT_EQ(b.value, 0);
  StepFrames(60 * 4 + 15);  // 6.25 s: loop 6 runs forwards
  EXPECT_EQ(a.value, 10);
  EXPECT_EQ(steps, 3);
  EXPECT_NEAR(c.value, 2.5f, 1e-3);
  EXPECT_TRUE(endless.active());
  StepFrames(60);  // 7.25 s: backwards
  EXPECT_NEAR(c.value, 7.5f, 1e-3);
  endless.Complete();  // finishes going forwards: at the end value
  EXPECT_EQ(c.value, 10);
  EXPECT_FALSE(endless.active());
}

TEST_F(TweenTest, KillByTargetWithOrWithoutCompleting) {
  Widget& w = MakeWidget();
  Widget& other = MakeWidget();
  std::vector<std::string> events;
  auto make = [&](Widget& x, const std::string& name) {
    return FloatTween(x, 10, 1)
        .SetEase(Ease::Linear)
        .OnComplete([&events, name] { events.push_back(name + " complete"); })
        .OnKill([&events, name] { events.push_back(name + " kill"); });
  };
  make(w, "a");
  make(other, "b");
  StepFrames(30);
  EXPECT_TRUE(Tweens::IsTweening(w));
  EXPECT_TRUE(Tweens::IsTweening(&w));
  EXPECT_TRUE(Tweens::IsTweening(static_cast<Component&>(w)));  // any base finds the same target
  // A plain kill runs OnKill but not OnComplete and leaves the value. With complete set, the value
  // goes to its end and both callbacks run, completion before kill.
  EXPECT_EQ(Tweens::Kill(w), 1);
  EXPECT_FALSE(Tweens::IsTweening(w));
  EXPECT_NEAR(w.value, 5, 1e-3);  // left where it was
  EXPECT_EQ(Tweens::Kill(other, /*complete=*/true), 1);
  EXPECT_EQ(other.value, 10);
  EXPECT_EQ(events, (std::vector<std::string>{"a kill", "b complete", "b kill"}));
  StepFrames(60);
  EXPECT_NEAR(w.value, 5, 1e-3);
  EXPECT_EQ(Tweens::Kill(w), 0);

  // Kill all, a paused tween counts as tweening, a handle kill twice is harmless.
  Tween paused = make(w, "p");
  paused.Pause();
  make(other, "q");
  EXPECT_TRUE(Tweens::IsTweening(w));
  EXPECT_FALSE(Tweens::IsTweening(w, /*alsoCheckPlaying=*/true));
  StepFrames(10);
  EXPECT_NEAR(w.value, 5, 1e-3);
  events.clear();
  // The paused tween counts too, which makes two. The later kills through its handle find it ended
  // and run no callback a second time.
  EXPECT_EQ(Tweens::KillAll(), 2);
  paused.Kill();
  paused.Kill(true);
  EXPECT_EQ(events, (std::vector<std::string>{"p kill", "q kill"}));
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // A material-like target that is not an Object, by pointer or shared_ptr.
  auto material = std::make_shared<Color>(Color::White());
  FloatTween(w, 1, 1).SetTarget(material);
  EXPECT_TRUE(Tweens::IsTweening(material.get()));
  EXPECT_FALSE(Tweens::IsTweening(w));
  EXPECT_EQ(Tweens::Kill(material), 1);
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweensWithoutGaps) {
  Widget& wheel = MakeWidget();
  std::vector<bool> tweening;
  // The first tween completes at frame 30. The one started in its callback must be known before
  // that frame ends, or the next sample would be false. The 85 samples stay inside the 90 frames
  // the two last together.
  FloatTween(wheel, 0, 0.5f).OnComplete([&] {
    FloatTween(wheel, 720, 1).SetEase(Ease::OutCubic);  // the spin follows the return to zero
  });
  for (int i = 0; i < 85; ++i) {
    tweening.push_back(Tweens::IsTweening(wheel));
    StepFrames(1);
  }
  EXPECT_EQ(std::count(tweening.begin(), tweening.end(), false), 0);
  StepUntil([&] { return !Tweens::IsTweening(wheel); });
  EXPECT_EQ(wheel.value, 720);

  // A tween that kills everything, itself included, from its update.
  Widget& w = MakeWidget();
  int updates = 0, kills = 0;
  // KillAll runs while the world is updating this very tween. It also ends the one on wheel, so
  // two kills are counted, and later frames bring no second update.
  FloatTween(w, 1, 1).OnUpdate([&] {
    ++updates;
    Tweens::KillAll();
  }).OnKill([&] { ++kills; });
  FloatTween(wheel, 0, 1).OnKill([&] { ++kills; });
  StepFrames(3);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(kills, 2);

  // A callback holding its own handle does not keep the finished tween alive.
  Tween self = FloatTween(w, 2, 0.1f);
  Sequence seq = Sequence::Create();
  // Each callback owns a copy of the handle to the tween that stores it, a cycle of shared
  // ownership. use_count comes down to 1, the local handle, only if the callbacks are dropped when
  // the tween ends.
  seq.Append(self).OnComplete([seq, self] { (void)seq.active(); });
  self.OnUpdate([self] { (void)self.elapsed(); });
  StepFrames(10);
  EXPECT_FALSE(seq.active());
  EXPECT_EQ(self.core().use_count(), 1);
  EXPECT_EQ(seq.core().use_count(), 1);
}

TEST_F(TweenTest, ShakeStaysOnItsAxesAndReturnsToRest) {
  Random::Seed(7);
  Transform& t = world().CreateObject("label").transform();
  t.SetLocalPosition({5, 6, 7});
  Tween shake = Tween::ShakePosition(t, 2, Vec3(10, 0, 0), 10, 90, false, true);
  float firstHalf = 0, secondHalf = 0;
  int signChanges = 0;
  float last = 0;
  // This runs 119 of the 120 frames, so the shake has not ended yet. A sign change of the offset
  // is a swing through rest; zero offsets are not stored in last, so a swing that pauses at rest
  // still counts.
  for (int i = 0; i < 119; ++i) {
    StepFrames(1);
    Vec3 p = t.localPosition();
    EXPECT_EQ(p.y, 6);
    EXPECT_EQ(p.z, 7);
    float off = p.x - 5;
    EXPECT_LE(std::fabs(off), 10.0f + 1e-4f);
    (i < 60 ? firstHalf : secondHalf) = std::max(i < 60 ? firstHalf : secondHalf, std::fabs(off));
    if (off * last < 0) ++signChanges;
    if (off != 0) last = off;
  }
  EXPECT_GT(firstHalf, secondHalf);  // fading out
  EXPECT_GE(signChanges, 10);        // it vibrates
  StepFrames(1);
  EXPECT_EQ(t.localPosition(), Vec3(5, 6, 7));
  EXPECT_FALSE(shake.active());

  // Killed half-way, it goes back to rest; snapping keeps whole numbers.
  Tween::ShakePosition(t, 1, 3.0f, 20, 90, /*snapping=*/true);
  StepFrames(7);
  Vec3 p = t.localPosition();
  EXPECT_EQ(p, glm::round(p));
  EXPECT_NE(p, Vec3(5, 6, 7));
  Tweens::Kill(t);
  EXPECT_EQ(t.localPosition(), Vec3(5, 6, 7));

  // A UI position through getter and setter.
  Widget& w = MakeWidget();
  Tween::Shake(w, [&] { return w.anchored; }, [&](Vec2 v) { w.anchored = v; }, 0.5f, Vec3(0, 4, 0));
  StepFrames(10);
  EXPECT_EQ(w.anchored.x, 0);
  EXPECT_NE(w.anchored.y, 0);
  StepFrames(20);
  EXPECT_EQ(w.anchored, Vec2(0));
}

TEST_F(TweenTest, DestroyedTargetMakesTweensInertWithoutCallbacks) {
  Widget& w = MakeWidget("gone");
  GameObject& go = w.gameObject();
  int callbacks = 0;
  FloatTween(w, 10, 1).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; }).OnUpdate([&] { ++callbacks; });
  Tween::Move(go.transform(), {0, 5, 0}, 1).OnKill([&] { ++callbacks; });
  Sequence s = Sequence::Create();
  s.Append(Tween::Scale(go.transform(), 2.0f, 1)).AppendCallback([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
  Tween loose = Tween::DelayedCall(w, 0.5f, [&] { ++callbacks; });
  StepFrames(10);
  const int before = callbacks;
  // The key is taken while the transform is alive, since reading the transform after Destroy has
  // taken effect would touch freed memory.
  const void* key = AnyTargetKey(go.transform());
  world().Destroy(&go);
  StepFrames(1);  // destroyed at the end of this frame
  EXPECT_FALSE(Tweens::IsTweeningKey(key, false));
  EXPECT_FALSE(s.active());
  EXPECT_FALSE(loose.active());
  StepFrames(120);  // any write now would touch freed memory
  EXPECT_EQ(callbacks, before + 1);  // the update of the frame it was still alive in
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  s.Kill(true);  // harmless
  EXPECT_EQ(Tweens::KillAll(), 0);
}

TEST_F(TweenTest, NestedTweenKilledByHandleGoesInertInsideItsSequence) {
  Widget& a = MakeWidget();
  Widget& b = MakeWidget();
  Tween first = FloatTween(a, 1, 0.5f).SetEase(Ease::Linear);
  Sequence s = Sequence::Create();
  s.Append(first).Append(FloatTween(b, 1, 0.5f).SetEase(Ease::Linear));
  StepFrames(15);
  EXPECT_TRUE(first.active());
  first.Kill();
  EXPECT_FALSE(first.active());
  // With the 15 frames before, this makes the full 1 s: b's tween still plays to its end after the
  // killed one, and the sequence then ends.
  StepFrames(45);
  EXPECT_NEAR(a.value, 0.5f, 1e-3);  // stopped where it was
  EXPECT_NEAR(b.value, 1, 1e-3);
  EXPECT_FALSE(s.active());
}

}  // namespace

namespace {

// Random timelines stepped with uneven frames (up to the capped 1/3 s step):
// every callback fires once per loop, every tween ends at its end value, and
// the sequence completes on the frame its time runs out.
TEST_F(TweenTest, RandomTimelinesWithUnevenStepsKeepTheirPromises) {
  for (int seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Random::Seed(static_cast<std::uint64_t>(seed));
    ResetWorld();
    const int loops = Random::Int(1, 3);
    std::vector<Widget*> widgets;
    std::vector<float> ends;
    std::vector<int> fired;
    fired.reserve(16);
    Sequence s = Sequence::Create();
    const int items = Random::Int(3, 8);
    for (int i = 0; i < items; ++i) {
      switch (Random::Int(0, 3)) {
        case 0:
        case 1: {
          Widget& w = MakeWidget();
          float end = Random::Real(1, 100);
          Tween t = FloatTween(w, end, Random::Real(0, 0.5f)).SetDelay(Random::Value() < 0.3f ? 0.1f : 0);
          if (Random::Value() < 0.5f)
            s.Append(t);
          else if (Random::Value() < 0.5f)
            s.Join(t);
          else
            s.Insert(Random::Real(0, 1), t);
          widgets.push_back(&w);
          ends.push_back(end);
          break;
        }
        case 2: {
          fired.push_back(0);
          std::size_t k = fired.size() - 1;
          // The callback keeps the vector and an index, not a pointer to the counter, so a
          // push_back that moves the elements can't leave it dangling.
          auto cb = [&fired, k] { ++fired[k]; };
          if (Random::Value() < 0.5f)
            s.AppendCallback(cb);
          else
            s.InsertCallback(Random::Real(0, 1), cb);
          break;
        }
        default: s.AppendInterval(Random::Real(0, 0.3f)); break;
      }
    }
    s.SetLoops(loops);
    const double full = s.duration();
    double time = 0;
    bool completed = false;
    s.OnComplete([&] { completed = true; });
    // The bound of one second past the full length ends the loop when completion never comes; the
    // check after the loop then reports it.
    while (!completed && time < full + 1) {
      // About one step in five is 1/3 s, long enough to pass several short items or the end of a
      // loop in one frame, and no callback may be lost or doubled by that.
      float dt = Random::Value() < 0.2f ? 1.0f / 3.0f : Random::Real(0.001f, 0.05f);
      world().Frame(dt);
      time += dt;
      if (!completed) {
        EXPECT_LT(time, full + 1e-4) << "late completion";
      }
    }
    EXPECT_TRUE(completed);
    EXPECT_GE(time, full - 1e-4);
    for (int f : fired) EXPECT_EQ(f, loops);
    for (std::size_t i = 0; i < widgets.size(); ++i) EXPECT_FLOAT_EQ(widgets[i]->value, ends[i]);
  }
}

}  // namespace
