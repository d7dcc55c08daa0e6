// Timed routines and delayed calls at a fixed 1/60 s step.
#include <string>
#include <vector>

#include "tests/support/game_test_context.h"

namespace sky {
namespace {

// Adds nothing to Component; it only gives the routines and delayed calls an owner.
struct Host : Component {};

class Routines : public testing::GameTestContext {
 public:
  // Created by a member initialiser, which runs after the base fixture is constructed, so world()
  // can already be used here.
  Host& host = world().CreateObject("host").AddComponent<Host>();
  std::vector<std::string> trace;
  // Frame number in which something happened.
  std::int64_t Now() const { return World::Current()->time().frameCount; }
};

TEST_F(Routines, FirstStepIsSynchronousAndZeroWaitsYieldAFrame) {
  // The lambda captures nothing and takes its data as parameters: parameters are copied into the
  // coroutine's frame, while captures would stay in the lambda object.
  auto r = [](Routines* t) -> Routine {
    t->trace.push_back("start@" + std::to_string(t->Now()));
    co_await WaitForSeconds(0);
    t->trace.push_back("after0@" + std::to_string(t->Now()));
    co_await NextFrame{};
    t->trace.push_back("next@" + std::to_string(t->Now()));
  };
  host.StartCoroutine(r(this));
  EXPECT_EQ(trace, (std::vector<std::string>{"start@0"}));
  StepFrames(3);
  // The zero wait ends in frame 1 instead of at once, and NextFrame ends in frame 2. The third
  // step finds nothing left to run.
  EXPECT_EQ(trace, (std::vector<std::string>{"start@0", "after0@1", "next@2"}));
}

TEST_F(Routines, GameAndRealTimeWaitsAtAFixedStep) {
  struct Case {
    const char* what;
    bool realtime;
    float scale;
    float seconds;
    int framesUntilDone;  // -1: never within the run
  };
  // Frames are seconds * 60 / scale for game time: 1 s at scale 0.5 gains 1/120 s a frame and
  // needs 120. Real time leaves the scale out, so 0.25 s takes 15 frames even at scale 0.
  const Case cases[] = {
      {"1 s of game time at 60 fps", false, 1.0f, 1.0f, 60},
      {"half speed doubles it", false, 0.5f, 1.0f, 120},
      {"time scale 0 freezes game-time waits", false, 0.0f, 0.25f, -1},
      {"real-time waits ignore the time scale", true, 0.0f, 0.25f, 15},
  };
  for (const auto& c : cases) {
    // Each case starts from a reset world, so it adds its own Host afterwards instead of using the
    // fixture's host.
    ResetWorld();
    auto& h = world().CreateObject("h").AddComponent<Host>();
    world().time().timeScale = c.scale;
    int frames = 0;
    bool done = false;
    auto r = [](bool real, float s, bool* d) -> Routine {
      if (real) {
        co_await WaitForSecondsRealtime(s);
      } else {
        co_await WaitForSeconds(s);
      }
      *d = true;
    };
    h.StartCoroutine(r(c.realtime, c.seconds, &done));
    // The cap of 400 lies well above the longest finite case, 120, so reaching it means the wait
    // is frozen and is reported as -1.
    while (!done && frames < 400) {
      StepFrames(1);
      ++frames;
    }
    EXPECT_EQ(done ? frames : -1, c.framesUntilDone) << c.what;
  }
}

TEST_F(Routines, StopByHandleStopAllAndOwnerDestruction) {
  int ticks = 0;
  auto loop = [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_await NextFrame{};
    }
  };
  RoutineHandle a = host.StartCoroutine(loop(&ticks));
  host.StartCoroutine(loop(&ticks));
  StepFrames(1);
  // Two synchronous first steps plus one step for each routine in the frame make 4.
  EXPECT_EQ(ticks, 4);
  host.StopCoroutine(a);
  StepFrames(1);
  // Only the second routine is left to tick, so the handle stopped one routine and not its twin
  // from the same lambda.
  EXPECT_EQ(ticks, 5);
  host.StopAllCoroutines();
  StepFrames(2);
  EXPECT_EQ(ticks, 5);

  // Deactivating the object does not stop a routine; destroying it does.
  host.StartCoroutine(loop(&ticks));
  host.gameObject().SetActive(false);
  StepFrames(2);
  // From 5, the synchronous start gives 6 and two frames on the inactive object give 8.
  EXPECT_EQ(ticks, 8);
  world().Destroy(&host.gameObject());
  StepFrames(3);
  EXPECT_EQ(ticks, 9) << "one more step in the frame the destruction was requested";
  EXPECT_EQ(world().routines().count(), 0u);
}

TEST_F(Routines, RoutineStartedOnAnotherComponentDiesWithIt) {
  auto& other = world().CreateObject("other").AddComponent<Host>();
  int ticks = 0;
  auto loop = [](int* n) -> Routine {
    for (;;) {
      ++*n;
      co_await NextFrame{};
    }
  };
  other.StartCoroutine(loop(&ticks));
  world().Destroy(&other.gameObject());
  StepFrames(5);
  // One tick comes from the start and at most one more from the frame in which the destruction is
  // carried out.
  EXPECT_LE(ticks, 2);
  EXPECT_EQ(world().routines().count(), 0u);
}

TEST_F(Routines, WaitingForConditionsAndOtherRoutines) {
  bool flag = false;
  auto child = [](Routines* t) -> Routine {
    t->trace.push_back("child-start");
    co_await WaitForSeconds(0.1f);
    t->trace.push_back("child-end");
  };
  auto parent = [](Routines* t, bool* f, decltype(child) c) -> Routine {
    // The awaited child starts running at once, which is why "child-start" is in the trace before
    // any frame has been stepped.
    co_await c(t);
    t->trace.push_back("parent-after-child@" + std::to_string(t->Now()));
    co_await WaitUntil([f] { return *f; });
    t->trace.push_back("parent-after-flag");
    co_await WaitForEndOfFrame{};
    t->trace.push_back("parent-end-of-frame");
  };
  RoutineHandle p = host.StartCoroutine(parent(this, &flag, child));
  EXPECT_EQ(trace, (std::vector<std::string>{"child-start"}));
  // 0.1 s is six steps of 1/60 s. Parent and child both move on in frame 6, with no extra frame
  // for the hand-over.
  StepFrames(6);
  EXPECT_EQ(trace.back(), "parent-after-child@6") << "resumed in the frame the child ended";
  StepFrames(3);
  // The three entries are the child's two and the parent's first; the parent is held by the unset
  // flag.
  EXPECT_EQ(trace.size(), 3u);
  flag = true;
  StepFrames(1);
  EXPECT_EQ(trace.back(), "parent-end-of-frame") << "end-of-frame waits resume later in the same frame";

  bool waited = false;
  auto waiter = [](RoutineHandle h, bool* w) -> Routine {
    co_await h;
    *w = true;
  };
  host.StartCoroutine(waiter(p, &waited));
  // No frame is stepped after the start, so the waiter must have run past its co_await inside
  // StartCoroutine.
  EXPECT_TRUE(waited) << "an ended routine is not waited for";
}

TEST_F(Routines, RoutinesResumeInTheOrderTheyWereStartedAlsoAfterOthersEnd) {
  auto named = [](Routines* t, std::string name, int frames) -> Routine {
    for (int i = 0; i < frames; ++i) {
      co_await NextFrame{};
      t->trace.push_back(name);
    }
  };
  host.StartCoroutine(named(this, "a", 100));
  host.StartCoroutine(named(this, "b", 1));
  host.StartCoroutine(named(this, "c", 100));
  StepFrames(2);
  host.StartCoroutine(named(this, "d", 100));
  // "b" ended in the first step. Clearing the trace leaves just the order of the next frame, where
  // "d" resumes for the first time.
  trace.clear();
  StepFrames(1);
  // Removing "b" must not move a later routine into its place: filling the gap with the last one
  // would put "d" before "c".
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(world().routines().count(), 3u);
}

TEST_F(Routines, AChildRoutineStartedAgainAndAgainReusesItsFrame) {
  int hops = 0;
  auto hop = [](int* n) -> Routine {
    co_await NextFrame{};
    ++*n;
  };
  auto cycle = [](int* n, decltype(hop) h) -> Routine {
    for (;;) {
      co_await h(n);
      co_await WaitForSeconds(0);
    }
  };
  RoutineHandle cycling = host.StartCoroutine(cycle(&hops, hop));
  StepFrames(4);
  // The first four frames fill the frame lists. From then on the count of frames taken from the
  // heap must stand still, however many hops start.
  const std::size_t warm = detail::RoutineFrameStatsOfThisThread().fromHeap;
  EXPECT_GT(warm, 0u) << "frames come from the routine frame lists";
  StepFrames(200);
  // One cycle takes two frames, one for the hop and one for the zero wait. Hops therefore end in
  // the odd frames 1 to 203 of the 204 stepped, which makes 102.
  EXPECT_EQ(hops, 102);
  EXPECT_EQ(detail::RoutineFrameStatsOfThisThread().fromHeap, warm);
  host.StopCoroutine(cycling);
  StepFrames(4);
  // Frame 204 had already started a hop, so stopping the outer routine still lets that child
  // finish in frame 205.
  EXPECT_EQ(hops, 103) << "the hop under way ends; no other starts";
  EXPECT_EQ(world().routines().count(), 0u);
}

TEST_F(Routines, ExceptionsEndTheRoutineWithAnError) {
  auto bad = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  };
  host.StartCoroutine(bad());
  // The exception is thrown on the resume in the first step. It must not leave StepFrames, but end
  // up in the log with its text.
  StepFrames(2);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(world().routines().count(), 0u);
}

TEST_F(Routines, DelayedCallsRunOnceAtTheirTimeAndCanBeCancelled) {
  int once = 0, repeated = 0, cancelled = 0;
  host.Invoke("once", 0.5f, [&] { ++once; });
  host.InvokeRepeating("tick", 0.0f, 0.25f, [&] { ++repeated; });
  host.Invoke("never", 0.2f, [&] { ++cancelled; });
  EXPECT_TRUE(host.IsInvoking("never"));
  host.CancelInvoke("never");
  EXPECT_FALSE(host.IsInvoking("never"));
  // 0.5 s is 30 steps, so after 29 the call must still be pending and the next step must run it.
  StepFrames(29);
  EXPECT_EQ(once, 0);
  StepFrames(1);
  EXPECT_EQ(once, 1);
  StepFrames(60);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(repeated, 7);  // at 0, .25, .5, .75, 1, 1.25, 1.5
  // Without a name it cancels what is still pending on the host, here the repeating "tick"; a
  // further second then adds no calls.
  host.CancelInvoke();
  StepFrames(60);
  EXPECT_EQ(repeated, 7);
}

}  // namespace
}  // namespace sky
