// Links belong to a world: two cities in two worlds side by side never reach
// each other's partners, whichever world is current.
#include <memory>

#include "tests/game/core/core_fixture.h"

namespace game::testing {
namespace {

// A small partner that publishes itself: adding the component runs Awake, which binds it as the
// IGameAutoSave of the world that holds it, so the tests can look it up straight after creation.
struct AutoSave : sky::Component, IGameAutoSave {
  int enabled = 0;
  void Awake() override { Link<IGameAutoSave>::Bind(this, *this); }
  void EnableAutoSave() override { ++enabled; }
};

class TwoWorldLinks : public sky::testing::GameTestContext {
 protected:
  sky::World& a = world();
  std::unique_ptr<sky::World> bWorld = std::make_unique<sky::World>();
  // Members are initialised in the order they are declared, so bWorld has to stay above this
  // reference. Once a test resets bWorld, b dangles and must not be used again.
  sky::World& b = *bWorld;

  static AutoSave& MakeAutoSave(sky::World& w) { return w.CreateObject("AutoSave").AddComponent<AutoSave>(); }
};

TEST_F(TwoWorldLinks, TwoCitiesGrowingSideBySideEachTellOnlyTheirOwnHud) {
  Stage inA = BuildStage(a);
  Stage inB = BuildStage(b);  // built last: a process-wide link would point both cities here
  for (int i = 0; i < 303; ++i) {  // 5.05 s, one growth step each
    a.Frame(kStep);
    b.Frame(kStep);
  }
  // If both cities told the HUD built last, inB would hold two increments and inA none.
  EXPECT_EQ(inA.hud->increments, std::vector<float>({10}));
  EXPECT_EQ(inB.hud->increments, std::vector<float>({10}));
  EXPECT_FLOAT_EQ(inA.game->MaxJumpHeight, 1010);
  EXPECT_FLOAT_EQ(inB.game->MaxJumpHeight, 1010);
}

TEST_F(TwoWorldLinks, APartnerIsFoundOnlyInItsOwnWorldAndGoesWithoutTouchingTheOther) {
  AutoSave& inA = MakeAutoSave(a);
  EXPECT_EQ(Link<IGameAutoSave>::Get(a), &inA);
  EXPECT_EQ(Link<IGameAutoSave>::Get(b), nullptr) << "not bound in the other world";
  AutoSave& inB = MakeAutoSave(b);
  EXPECT_EQ(Link<IGameAutoSave>::Get(a), &inA) << "binding in another world leaves this one";
  EXPECT_EQ(Link<IGameAutoSave>::Get(b), &inB);
  EXPECT_EQ(Link<IGameAutoSave>::Owner(b), &inB);

  struct Case {
    sky::World* current;
    AutoSave* expected;
  };
  for (const Case& c : {Case{&a, &inA}, Case{&b, &inB}}) {
    c.current->MakeCurrent();
    SCOPED_TRACE(c.current == &a ? "a current" : "b current");
    EXPECT_EQ(Link<IGameAutoSave>::Get(), c.expected) << "the bare call answers for the current world";
  }

  Link<IGameAutoSave>::Unbind(&inA);
  EXPECT_EQ(Link<IGameAutoSave>::Get(a), nullptr);
  EXPECT_EQ(Link<IGameAutoSave>::Get(b), &inB) << "unbinding one partner leaves the other";
  // World a needs a link again, or the later checks that it survives b's changes would have
  // nothing to compare.
  inA.Awake();  // bind again

  b.Destroy(&inB.gameObject());
  b.Frame(kStep);
  EXPECT_EQ(Link<IGameAutoSave>::Get(b), nullptr) << "absent once its component is destroyed";
  EXPECT_EQ(Link<IGameAutoSave>::Get(a), &inA);

  // The link in b went with its component above, so a new partner is bound to let the world go
  // while it still holds a live link.
  MakeAutoSave(b);
  bWorld.reset();
  EXPECT_EQ(Link<IGameAutoSave>::Get(a), &inA) << "a whole world going leaves the other's links";
  EXPECT_EQ(Link<IGameAutoSave>::Owner(a), &inA);
}

}  // namespace
}  // namespace game::testing
