// Tweens whose own callbacks change them, and settings that come too late.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/tween.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {

struct Knob : Component {
  float value = 0;
};

class TweenFaults : public testing::GameTestContext {
 protected:
  // The getter and setter hold the knob by reference, so it must stay alive as long as the tween
  // writes to it; here the world owns it.
  Tween Turn(Knob& k, float end, float duration) {
    return Tween::To(k, [&k] { return k.value; }, [&k](float v) { k.value = v; }, end, duration);
  }
};

TEST_F(TweenFaults, AnUpdateCallbackThatReplacesOrKillsItsOwnTweenFinishesSafely) {
  struct Case {
    const char* what;
    bool inSequence;
    bool kill;
  };
  const Case cases[] = {{"alone, callback replaced", false, false},
                        {"alone, killed then callback replaced", false, true},
                        {"in a sequence, callback replaced", true, false},
                        {"in a sequence, killed then callback replaced", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Knob& k = world().CreateObject("knob").AddComponent<Knob>();
    const std::string label(64, 'x');  // held on the heap by the callback
    std::string seen;
    int calls = 0;
    Tween self = Turn(k, 1, 1);
    // The callback holds the handle by reference but the label by copy. Clearing OnUpdate inside
    // the call would free that copy if the tween let go of it at once, and the read of label after
    // it would touch freed memory.
    self.OnUpdate([&self, &seen, &calls, label, kill = c.kill] {
      ++calls;
      if (kill) self.Kill();
      self.OnUpdate(nullptr);  // drops the stored callback while this one runs
      seen = label;
    });
    if (c.inSequence) Sequence::Create().Append(self);
    // The first frame runs the callback, and the other two show that it does not run again.
    StepFrames(3);
    EXPECT_EQ(seen, label);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(self.active(), !c.kill);
  }
}

TEST_F(TweenFaults, SetLoopsAfterTheTweenStartedIsRefusedWithAReason) {
  Knob& k = world().CreateObject("knob").AddComponent<Knob>();
  Tween t = Turn(k, 1, 1).SetLoops(2);
  StepFrames(1);
  EXPECT_FALSE(log().Contains(kSetLoopsAfterStart));
  t.SetLoops(5);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, kSetLoopsAfterStart));
  // Two loops of 1 s give 2; an accepted late call would have given 5.
  EXPECT_FLOAT_EQ(t.duration(), 2) << "the loops set before the start stay";
}

}  // namespace
}  // namespace sky
