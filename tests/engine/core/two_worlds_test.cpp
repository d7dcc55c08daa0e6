// Two worlds side by side: what belongs to a world stays in it. Each engine
// module adds its own part of the check beside its own tests.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/singleton.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"

namespace sky {
namespace {

struct Dial : Component {
  float value = 0;
};

struct Registry : Component, Singleton<Registry> {
  bool claimed = false;
  // Awake has run by the time AddComponent returns, so the tests read claimed straight away.
  // ClaimInstance gives false when the registry's world already has an instance.
  void Awake() override { claimed = ClaimInstance(*this); }
};

// Two live worlds, `a` made first; neither is stepped unless a test says so.
class TwoWorlds : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;
  // Members are destroyed in reverse order, so the log capture, declared first, outlives both
  // worlds, and b goes before a unless a test resets them itself.
  LogCapture log;
  std::unique_ptr<World> a = std::make_unique<World>();
  std::unique_ptr<World> b = std::make_unique<World>();

  static Dial& MakeDial(World& w) { return w.CreateObject("dial").AddComponent<Dial>(); }
  // The linear ease makes the expected value plain: after 30 steps a turn to 1 over 1 s stands at
  // 0.5.
  static Tween Turn(Dial& d, float end, float duration) {
    return Tween::To(d, [&d] { return d.value; }, [&d](float v) { d.value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
};

TEST_F(TwoWorlds, TheMostRecentLiveWorldIsCurrentAndTheOneBeforeFollowsWhenItGoes) {
  EXPECT_EQ(World::Current(), b.get()) << "the most recently made world";
  a->MakeCurrent();
  EXPECT_EQ(World::Current(), a.get());
  b->Frame(kStep);
  EXPECT_EQ(World::Current(), a.get()) << "a frame of another world leaves the current one alone";
  a.reset();
  EXPECT_EQ(World::Current(), b.get()) << "the current world went: the most recent one left takes over";
  b.reset();
  EXPECT_EQ(World::Current(), nullptr);
}

TEST_F(TwoWorlds, ATweenRunsOnItsTargetsWorldWhicheverWorldIsCurrent) {
  a->MakeCurrent();
  Dial& inB = MakeDial(*b);
  // The handle is dropped at once; the tween is kept by b, the world of its target, though a is
  // current while it is made.
  Turn(inB, 1, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0) << "the current world does not hold the other world's tween";
  a->Frames(30, kStep);
  EXPECT_EQ(inB.value, 0) << "the other world's clock does not move it";
  b->Frames(30, kStep);
  EXPECT_NEAR(inB.value, 0.5f, 1e-4f);
  b->MakeCurrent();
  EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TwoWorlds, KillingByTargetReachesOnlyTheTargetsTweens) {
  Dial& inA = MakeDial(*a);
  Dial& inB = MakeDial(*b);
  Turn(inA, 1, 1);
  Turn(inB, 1, 1);
  a->MakeCurrent();
  EXPECT_TRUE(Tweens::IsTweening(inB)) << "found in the target's own world";
  EXPECT_EQ(Tweens::Kill(inB), 1);
  EXPECT_FALSE(Tweens::IsTweening(inB));
  EXPECT_TRUE(Tweens::IsTweening(inA));
  // The tween on inB is already gone, so the one counted here is the tween on inA.
  EXPECT_EQ(Tweens::KillAll(), 1) << "KillAll ends the current world's tweens only";
}

TEST_F(TwoWorlds, ASequenceJoinsTheWorldOfTheFirstTweenPutInIt) {
  a->MakeCurrent();
  Dial& inB = MakeDial(*b);
  // Create is given no target, so the sequence can't know its world until Append brings in a tween
  // on inB.
  Sequence s = Sequence::Create();
  s.Append(Turn(inB, 1, 1));
  a->Frames(30, kStep);
  EXPECT_EQ(inB.value, 0);
  b->Frames(60, kStep);
  EXPECT_FLOAT_EQ(inB.value, 1);
  EXPECT_TRUE(s.completed());
}

TEST_F(TwoWorlds, EachWorldHasItsOwnDefaultEase) {
  a->MakeCurrent();
  Tweens::SetDefaultEase(Ease::Linear);
  EXPECT_EQ(Tweens::DefaultEase(), Ease::Linear);
  b->MakeCurrent();
  EXPECT_EQ(Tweens::DefaultEase(), Ease::OutQuad) << "the other world keeps the usual default";

  Dial& inA = MakeDial(*a);
  Dial& inB = MakeDial(*b);
  // Made without Turn, which would set an ease of its own. Both are made while b is current, yet
  // each takes the default of its target's world: at half time linear gives 0.5 and out-quad gives
  // 1 - 0.5 * 0.5 = 0.75.
  Tween::To(inA, [&] { return inA.value; }, [&](float v) { inA.value = v; }, 1.0f, 1);
  Tween::To(inB, [&] { return inB.value; }, [&](float v) { inB.value = v; }, 1.0f, 1);
  a->Frames(30, kStep);
  b->Frames(30, kStep);
  EXPECT_NEAR(inA.value, 0.5f, 1e-4f) << "linear";
  EXPECT_NEAR(inB.value, 0.75f, 1e-4f) << "out-quad";
}

TEST_F(TwoWorlds, EachWorldHasItsOwnManagerInstance) {
  Registry& inA = a->CreateObject("registry").AddComponent<Registry>();
  Registry& inB = b->CreateObject("registry").AddComponent<Registry>();
  EXPECT_TRUE(inA.claimed);
  EXPECT_TRUE(inB.claimed) << "a second world's manager is not a duplicate";
  a->MakeCurrent();
  EXPECT_EQ(Registry::Instance(), &inA);
  b->MakeCurrent();
  EXPECT_EQ(Registry::Instance(), &inB);

  Registry& again = b->CreateObject("again").AddComponent<Registry>();
  EXPECT_FALSE(again.claimed) << "within one world the first copy stays the instance";
  // With b gone a becomes current again, and Instance follows the current world back to inA.
  b.reset();
  EXPECT_EQ(World::Current(), a.get());
  EXPECT_EQ(Registry::Instance(), &inA);
}

TEST_F(TwoWorlds, AStepInOneWorldLeavesTheOthersClockAlone) {
  // b is not stepped here, so its frame count and time must still be zero.
  a->Frames(3, kStep);
  EXPECT_EQ(a->time().frameCount, 3);
  EXPECT_EQ(b->time().frameCount, 0);
  EXPECT_EQ(b->time().time, 0);
}

}  // namespace
}  // namespace sky
