// Tweens made again and again: their storage is reused, and a tween on reused
// storage moves exactly like one made for the first time.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/routine_frames.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {

struct Lamp : Component {
  Color face = Color::White();
};

// Like a text pulse: the colour there and back in an endless sequence, the
// size back and forth for ever; starting it again ends what ran before.
void Pulse(Lamp& lamp) {
  Tweens::Kill(lamp);
  Tweens::Kill(lamp.transform());
  lamp.face = Color::White();
  Lamp* l = &lamp;
  auto get = [l] { return l->face; };
  auto set = [l](Color c) { l->face = c; };
  Sequence::Create()
      .Append(Tween::To(lamp, get, set, Color(1, 0.9f, 0, 1), 0.5f).SetEase(Ease::InOutSine))
      .Append(Tween::To(lamp, get, set, Color::White(), 0.5f).SetEase(Ease::InOutSine))
      .SetLoops(-1, LoopType::Restart)
      .SetTarget(lamp);
  lamp.transform().SetLocalScale(Vec3(1));
  Tween::Scale(lamp.transform(), 1.5f, 0.4f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

class TweenStorage : public testing::GameTestContext {};

TEST_F(TweenStorage, APulseStartedAgainAndAgainReusesItsStorageAndMovesLikeAFreshOne) {
  Lamp& restarted = world().CreateObject("restarted").AddComponent<Lamp>();
  const std::size_t before = detail::RoutineFrameStatsOfThisThread().handedOut;
  // The ended pulse's cores go back when the next update drops them: two sets at most.
  Pulse(restarted);
  StepFrames(37);
  Pulse(restarted);
  StepFrames(37);
  EXPECT_GT(detail::RoutineFrameStatsOfThisThread().handedOut, before) << "tweens are made in the pooled blocks";
  const std::size_t warm = detail::RoutineFrameStatsOfThisThread().fromHeap;
  for (int i = 0; i < 6; ++i) {
    Pulse(restarted);
    StepFrames(37);
  }
  EXPECT_EQ(detail::RoutineFrameStatsOfThisThread().fromHeap, warm) << "each start reuses what an ended pulse held";
  EXPECT_EQ(Tweens::ActiveCount(), 2);

  // Started on the same frame, the reused pulse and a new one agree exactly, through several loops.
  Lamp& fresh = world().CreateObject("fresh").AddComponent<Lamp>();
  Pulse(restarted);
  Pulse(fresh);
  for (int f = 1; f <= 150; ++f) {
    StepFrames(1);
    SCOPED_TRACE(f);
    ASSERT_EQ(restarted.face, fresh.face);
    ASSERT_EQ(restarted.transform().localScale(), fresh.transform().localScale());
  }
  EXPECT_NE(fresh.face, Color::White());
  EXPECT_EQ(Tweens::ActiveCount(), 4);
}

TEST_F(TweenStorage, SequencesOfAnyLengthCallBackInOrder) {
  // Short item lists come from the pooled blocks, long ones from the heap.
  for (int items : {1, 3, 40, 120}) {
    SCOPED_TRACE(items);
    Lamp& lamp = world().CreateObject("lamp").AddComponent<Lamp>();
    std::vector<int> called;
    Sequence s = Sequence::Create();
    for (int i = 0; i < items; ++i) s.AppendInterval(0.01f).AppendCallback([&called, i] { called.push_back(i); });
    s.SetTarget(lamp);
    StepSeconds(0.01 * items + 0.1);
    ASSERT_EQ(called.size(), static_cast<std::size_t>(items));
    for (int i = 0; i < items; ++i) EXPECT_EQ(called[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(s.active());
  }
}

}  // namespace
}  // namespace sky
