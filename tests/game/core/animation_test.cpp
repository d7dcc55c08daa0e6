// Idle switching, its blend, and the animation state machine.
#include <cmath>
#include <algorithm>
#include <set>

#include "tests/game/core/core_fixture.h"

namespace game::testing {
namespace {

// Holds a bare character with the two animators and nothing else: no ground, mover or player
// controller. Whatever moves or changes state in these tests is therefore driven by the test
// itself.
class Animation : public sky::testing::GameTestContext {
 protected:
  void SetUp() override {
    auto& go = world().CreateObject("Character");
    machine = &go.AddComponent<CharacterAnimator>();
    anim = &go.AddComponent<PlayerAnimator>();
  }
  CharacterAnimator* machine = nullptr;
  PlayerAnimator* anim = nullptr;
};

TEST_F(Animation, IdleBlendNeverJumpsAndAlwaysGoesSomewhereNew) {
  float prev = anim->idleVariation;
  // Starts at variation 0, so the initial pose does not count as a switch; 0 enters the set below
  // once a later switch returns to it.
  float lastTarget = 0;
  int switches = 0;
  std::set<int> seen;
  for (int i = 0; i < 60 * 120; ++i) {
    StepFrames(1);
    float v = anim->idleVariation;
    // Largest possible move: 4 whole steps over a 0.5 s blend.
    EXPECT_LE(std::fabs(v - prev), 4.0f / (0.5f * 60) + 1e-4f) << "frame " << i;
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 4);
    if (anim->targetIdleVariation != lastTarget) {
      // Targets are whole variations; fractions appear in idleVariation while a blend is under
      // way.
      EXPECT_EQ(anim->targetIdleVariation, std::round(anim->targetIdleVariation));
      ++switches;
      lastTarget = anim->targetIdleVariation;
      seen.insert(static_cast<int>(lastTarget));
    }
    prev = v;
  }
  // Every switch picks a new variation, 2..5 s apart: between 24 and 60 in 120 s.
  EXPECT_GE(switches, 20);
  // The upper bound is exact: 120 s at the shortest gap of 2 s gives 60. The lower one leaves some
  // slack under 24.
  EXPECT_LE(switches, 60);
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(Animation, MovingAgainWithinTwoSecondsCancelsTheSwitch) {
  // One second of not being idle gives the next call a real change to idle, which starts the wait
  // for a switch.
  anim->SetIdle(false);
  StepSeconds(1);
  anim->SetIdle(true);
  anim->SetIdle(true);  // already idle: nothing new
  // 1.5 s is still short of the earliest switch at 2 s, so the next call has a pending switch to
  // cancel.
  StepSeconds(1.5);
  anim->SetIdle(false);
  // Longer than the longest wait of 5 s: a pending switch that survived the cancel would have
  // fired by now.
  StepSeconds(10);
  EXPECT_FLOAT_EQ(anim->targetIdleVariation, 0);
  EXPECT_FLOAT_EQ(anim->idleVariation, 0);
  EXPECT_FALSE(anim->isSwitchingIdle);
}

TEST_F(Animation, StatesFollowTheParametersAndLandingSquashes) {
  machine->SetBool("isInAir", false);
  // The machine is stepped by hand and no world frame runs in this test, so the parameters stay as
  // set here.
  machine->Step(kStep);
  EXPECT_EQ(machine->state(), AnimState::Idle);
  machine->SetBool("isRunning", true);
  machine->Step(kStep);
  EXPECT_EQ(machine->state(), AnimState::Run);
  machine->SetBool("isInAir", true);
  machine->Step(kStep);
  EXPECT_EQ(machine->state(), AnimState::TakeOff);
  // Rising body, then falling body.
  auto& t = machine->transform();
  // No vertical speed is set anywhere: the transform is moved between steps, 12 times 0.2 units up
  // and later 5 times 0.2 down, and the machine has to tell rising from falling by that.
  for (int i = 0; i < 12; ++i) {
    t.SetPosition(t.position() + sky::Vec3(0, 0.2f, 0));
    machine->Step(kStep);
  }
  EXPECT_EQ(machine->state(), AnimState::Rise);
  for (int i = 0; i < 5; ++i) {
    t.SetPosition(t.position() - sky::Vec3(0, 0.2f, 0));
    machine->Step(kStep);
  }
  EXPECT_EQ(machine->state(), AnimState::Fall);
  machine->SetBool("isInAir", false);
  machine->Step(kStep);
  EXPECT_EQ(machine->state(), AnimState::Land);
  // Six steps into the landing the body must be visibly squashed; 30 more steps must bring it back
  // to full height.
  for (int i = 0; i < 6; ++i) machine->Step(kStep);
  EXPECT_LT(machine->pose().squash, 0.95f);
  for (int i = 0; i < 30; ++i) machine->Step(kStep);
  // isRunning has been true since the second step, so the landing leads back to Run and not to
  // Idle.
  EXPECT_EQ(machine->state(), AnimState::Run);
  EXPECT_NEAR(machine->pose().squash, 1, 1e-3);
}

TEST(AnimationPoses, IdleVariationsDifferAndBlendContinuously) {
  for (int a = 0; a < 5; ++a)
    for (int b = a + 1; b < 5; ++b) {
      // Both poses are taken at the same time, 1.3, so a difference comes from the variation and
      // not from the phase of the movement.
      Pose pa = CharacterAnimator::IdlePose(a, 1.3f), pb = CharacterAnimator::IdlePose(b, 1.3f);
      // The bob is weighted a hundredfold to weigh in against the angles: a bob difference of 0.06
      // adds 6 and passes the threshold of 5 alone.
      float d = std::fabs(pa.armRRoll - pb.armRRoll) + std::fabs(pa.headYaw - pb.headYaw) +
                std::fabs(pa.armLRoll - pb.armLRoll) + std::fabs(pa.bob - pb.bob) * 100 +
                std::fabs(pa.chestYaw - pb.chestYaw) + std::fabs(pa.lean - pb.lean);
      EXPECT_GT(d, 5) << a << " vs " << b;
    }
  Pose prev = CharacterAnimator::IdleBlend(0, 2);
  // Walks the blend from 0 to 4 at a fixed time in steps of 0.01, across the whole numbers where
  // one pair of variations hands over to the next. A jump there would show as more than 3 in a
  // single step.
  for (float v = 0.01f; v <= 4.0f; v += 0.01f) {
    Pose p = CharacterAnimator::IdleBlend(v, 2);
    EXPECT_LT(std::fabs(p.armRRoll - prev.armRRoll), 3.0f) << v;
    prev = p;
  }
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

class Footsteps : public sky::testing::GameTestContext {};

TEST_F(Footsteps, PickAmongTheClipsEvenlyAndNeverFromAnEmptyList) {
  auto& go = world().CreateObject("Character");
  auto& audio = go.AddComponent<PlayerAudio>();
  audio.playerAudioSource = &go.AddComponent<sky::AudioSource>();
  struct Case {
    std::vector<std::string> clips;
    int plays;
  };
  // 3000 plays over three clips should give about 1000 each, give or take 150; a single clip must
  // take all 50; an empty list must play nothing and not fail.
  for (const Case& c : {Case{{"Footstep1", "Footstep2", "Footstep3"}, 3000}, Case{{"Footstep2"}, 50}, Case{{}, 50}}) {
    SCOPED_TRACE(c.clips.size());
    audio.footstepSounds.clear();
    for (auto& n : c.clips) audio.footstepSounds.push_back(game::GameSound(n));
    // The log is shared by all sources and cases, so it is emptied before each count.
    sky::AudioLog::Clear();
    for (int i = 0; i < c.plays; ++i) audio.PlayFootstep();
    const auto& played = sky::AudioLog::Played();
    ASSERT_EQ(played.size(), c.clips.empty() ? 0u : static_cast<std::size_t>(c.plays));
    for (auto& n : c.clips) {
      auto k = std::count(played.begin(), played.end(), n);
      // The tolerance is 5% of all plays. With an empty list this loop has no rounds, so the
      // division by the number of clips is not reached.
      EXPECT_NEAR(static_cast<double>(k), static_cast<double>(c.plays) / c.clips.size(), c.plays * 0.05);
    }
  }
}

}  // namespace
}  // namespace game::testing
