// Lifecycle order, deferred destruction, absent handles, templates, scenes.
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/singleton.h"
#include "tests/support/game_test_context.h"

namespace sky {
namespace {

using Events = std::vector<std::string>;
// Shared log of callback names in call order. It is a global because the probes are built by the
// engine and have no link to the fixture, so it outlives each test and has to be emptied between
// them.
Events g_events;

// Logs each callback as "id.Callback", so one string list shows both the order across objects and
// the order within one object.
struct Probe : Component {
  std::string id;
  explicit Probe(std::string i = "") : id(std::move(i)) {}
  void Awake() override { g_events.push_back(id + ".Awake"); }
  void OnEnable() override { g_events.push_back(id + ".OnEnable"); }
  void Start() override { g_events.push_back(id + ".Start"); }
  void Update() override { g_events.push_back(id + ".Update"); }
  void LateUpdate() override { g_events.push_back(id + ".LateUpdate"); }
  void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
  void OnDestroy(bool unloading) override { g_events.push_back(id + (unloading ? ".OnDestroy(unload)" : ".OnDestroy")); }
};

class Lifecycle : public testing::GameTestContext {
 protected:
  // A test that never calls Take leaves its entries behind; clearing here keeps them out of the
  // next test's expectations.
  Lifecycle() { g_events.clear(); }
  // Hands over the log and leaves it empty, so each call returns just the events since the
  // previous one.
  Events Take() { return std::exchange(g_events, {}); }
};

TEST_F(Lifecycle, OrderOfCallbacksTable) {
  world().RegisterScene("s", [](World& w) {
    w.CreateObject("a").AddComponent<Probe>("a");
    w.CreateObject("b").AddComponent<Probe>("b");
    auto& hidden = w.CreateObject("h");
    hidden.AddComponent<Probe>("h");
    // The probe is added while h is still active, yet the first step expects no h events. Awake
    // must therefore wait until the scene's builder has returned, when h is already inactive.
    hidden.SetActive(false);
  });
  struct Step {
    const char* what;
    std::function<void(Lifecycle&)> act;
    Events expected;
  };
  // The steps share one world and run in order, so each expectation builds on the state left
  // before it. For example, a is switched off in the third step and stays silent until the reload.
  // There it gets OnDestroy without OnDisable because it was already disabled, while the active h
  // gets both. The rebuilt h is hidden again and logs nothing.
  std::vector<Step> steps = {
      {"scene load: creation callbacks of the whole scene, none for inactive objects",
       [](Lifecycle& t) { t.world().LoadScene("s"); },
       {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}},
      {"first frame: Start before Update, LateUpdate after all Updates",
       [](Lifecycle& t) { t.StepFrames(1); },
       {"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
      {"activating later: Awake/OnEnable at once, Start before its first Update",
       [](Lifecycle& t) {
         t.world().Find("a")->SetActive(false);
         // Goes through the root objects because Find skips inactive ones and would return null
         // for h.
         for (auto* g : t.world().RootObjects())
           if (g->name() == "h") g->SetActive(true);
         t.StepFrames(1);
       },
       {"a.OnDisable", "h.Awake", "h.OnEnable", "h.Start", "b.Update", "h.Update", "b.LateUpdate", "h.LateUpdate"}},
      {"disabling a component stops its frame calls; enabling does not Start again",
       [](Lifecycle& t) {
         // Both calls log at once, before the frame runs. No b.Start follows, since Start already
         // ran in the second step and runs once per component.
         t.world().Find("b")->GetComponent<Probe>()->SetEnabled(false);
         t.world().Find("b")->GetComponent<Probe>()->SetEnabled(true);
         t.StepFrames(1);
       },
       {"b.OnDisable", "b.OnEnable", "b.Update", "h.Update", "b.LateUpdate", "h.LateUpdate"}},
      {"destroy: no more frame calls; OnDisable then OnDestroy at the end of the frame",
       [](Lifecycle& t) {
         // Only marks b. It gets no Update in the coming frame, and its OnDisable and OnDestroy
         // come after h.LateUpdate.
         t.world().Destroy(t.world().Find("b"));
         t.StepFrames(1);
       },
       {"h.Update", "h.LateUpdate", "b.OnDisable", "b.OnDestroy"}},
      {"reload: the scene's objects are told it is unloading, then rebuilt",
       [](Lifecycle& t) { t.world().LoadScene("s"); },
       {"a.OnDestroy(unload)", "h.OnDisable", "h.OnDestroy(unload)", "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}},
  };
  for (auto& s : steps) {
    Take();
    s.act(*this);
    EXPECT_EQ(Take(), s.expected) << s.what;
  }
}

// Asks for its own destruction from inside Awake, before it was ever enabled. It therefore gets
// neither OnEnable nor the matching OnDisable, but still OnDestroy.
struct SelfDestroyer : Probe {
  using Probe::Probe;
  void Awake() override {
    Probe::Awake();
    world().Destroy(&gameObject());
  }
};

TEST_F(Lifecycle, DestroyedDuringCreationGetsNoFrameCallbacks) {
  world().CreateObject("x").AddComponent<SelfDestroyer>("x");
  // The first frame carries out the destruction; the second shows that nothing is called
  // afterwards.
  StepFrames(2);
  EXPECT_EQ(Take(), (Events{"x.Awake", "x.OnDestroy"}));
}

TEST_F(Lifecycle, DestructionIsDeferredAndHandlesGoAbsent) {
  auto& go = world().CreateObject("victim");
  go.SetTag("Enemy");
  auto& probe = go.AddComponent<Probe>("v");
  Ref<GameObject> ref(go);
  // A second handle, to the component itself, since destroying an object must also clear
  // references to its components.
  Ref<Probe> compRef(probe);
  world().Destroy(&go);
  world().Destroy(&go);  // twice is harmless
  EXPECT_EQ(world().FindWithTag("Enemy"), &go) << "still found until the frame ends";
  EXPECT_TRUE(ref);
  // Past this frame go and probe refer to destroyed objects, so the test asks only the handles and
  // the world.
  StepFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(world().FindWithTag("Enemy"), nullptr);
  // One OnDisable and one OnDestroy, although Destroy was called twice.
  EXPECT_EQ(Take(), (Events{"v.Awake", "v.OnEnable", "v.OnDisable", "v.OnDestroy"}));
}

TEST_F(Lifecycle, ComponentsCanBeRemovedAtRunTime) {
  auto& go = world().CreateObject("host");
  auto& a = go.AddComponent<Probe>("a");
  go.AddComponent<Probe>("b");
  StepFrames(1);
  Take();
  // Passing a component removes just that component; the host object and its other probe live on.
  world().Destroy(&a);
  EXPECT_EQ(go.GetComponents<Probe>().size(), 2u) << "removal waits for the end of the frame";
  StepFrames(1);
  // The removed probe is already left out of this frame's Update and LateUpdate, even though it
  // was still listed on the object before the frame.
  EXPECT_EQ(Take(), (Events{"b.Update", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  ASSERT_EQ(go.GetComponents<Probe>().size(), 1u);
  EXPECT_EQ(go.GetComponent<Probe>()->id, "b");
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
  auto& go = world().CreateObject("later");
  Ref<GameObject> ref(go);
  world().Destroy(&go, 0.5f);
  // The handle must hold after 29 frames and be empty after 31. Frame 30 is not checked, so
  // rounding in the summed time at the 0.5 second boundary cannot decide the result.
  StepFrames(29);
  EXPECT_TRUE(ref);
  StepFrames(2);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildren) {
  auto& parent = world().CreateObject("p");
  auto& child = world().CreateObject("c", &parent);
  child.AddComponent<Probe>("c");
  Ref<GameObject> childRef(child);
  world().Destroy(&parent);
  StepFrames(1);
  EXPECT_FALSE(childRef);
  // A count of zero shows the parent is gone as well, not just the child.
  EXPECT_EQ(world().objectCount(), 0u);
}

// Has no copy constructor of its own, so a plain memberwise copy still points into the template.
// Instantiate has to repoint the references that lead to the template's own objects and leave the
// others alone.
struct Linker : Component {
  Ref<GameObject> inside;
  Ref<GameObject> outside;
  // A reference to a component rather than an object; the copy's must lead to the copied
  // component.
  Ref<Linker> self;
  // References held in a container have to be found and repointed just like direct members.
  std::vector<Ref<GameObject>> list;
  int value = 0;
};

TEST_F(Lifecycle, InstantiateCopiesComponentsAndRepointsInsideReferences) {
  auto& outsider = world().CreateObject("outsider");
  auto& tmpl = world().CreateTemplate("Tmpl");
  auto& part = world().CreateObject("Part", &tmpl);
  part.transform().SetLocalPosition({0, 2, 0});
  auto& link = tmpl.AddComponent<Linker>();
  link.inside = &part;
  link.outside = &outsider;
  link.self = &link;
  link.list = {Ref<GameObject>(part), Ref<GameObject>(outsider)};
  link.value = 7;
  EXPECT_EQ(world().Find("Tmpl"), nullptr) << "templates are not part of the scene";

  auto& copy = world().Instantiate(tmpl, Vec3(10, 0, 0), QuatIdentity());
  auto* cl = copy.GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  GameObject* copyPart = copy.FindChild("Part");
  ASSERT_NE(copyPart, nullptr);
  EXPECT_EQ(cl->inside.get(), copyPart);
  EXPECT_EQ(cl->outside.get(), &outsider);
  EXPECT_EQ(cl->self.get(), cl);
  EXPECT_EQ(cl->list[0].get(), copyPart);
  EXPECT_EQ(cl->list[1].get(), &outsider);
  EXPECT_EQ(cl->value, 7);
  // The part keeps its local offset (0, 2, 0) under a copy placed at (10, 0, 0) without rotation,
  // which gives x = 10 and y = 2 in world space.
  EXPECT_FLOAT_EQ(copyPart->transform().position().x, 10);
  EXPECT_FLOAT_EQ(copyPart->transform().position().y, 2);
  // Guards against repointing that writes into the source instead of the copy.
  EXPECT_EQ(link.inside.get(), &part) << "the template is untouched";

  auto& underParent = world().Instantiate(tmpl, &outsider);
  EXPECT_EQ(underParent.transform().parent(), &outsider.transform());
}

// The first instance to claim the slot survives scene loads. A later one fails the claim, so it is
// not marked to survive.
struct Manager : Component, Singleton<Manager> {
  int updates = 0;
  void Awake() override {
    if (ClaimInstance(*this)) world().DontDestroyOnLoad(gameObject());
  }
  void Update() override { ++updates; }
};

TEST_F(Lifecycle, ReloadKeepsSurvivorsAndDuplicatesDestroyThemselves) {
  world().RegisterScene("s", [](World& w) {
    w.CreateObject("Manager").AddComponent<Manager>();
    w.CreateObject("Level").AddComponent<Probe>("level");
  });
  world().LoadScene("s");
  StepFrames(3);
  // This pointer may be used after the reload only because the manager's object survives it.
  Manager* first = Manager::Instance();
  ASSERT_NE(first, nullptr);
  world().LoadScene("s");
  StepFrames(2);
  EXPECT_EQ(Manager::Instance(), first);
  // Three frames before the reload and two after it, counted by the same object: 3 + 2 = 5. A
  // rebuilt manager would show 2.
  EXPECT_EQ(first->updates, 5) << "the survivor kept running";
  EXPECT_EQ(world().FindObjectsOfType<Manager>().size(), 1u) << "the fresh duplicate destroyed itself";
  // The old Level was unloaded and a new one built, so there is again exactly one probe.
  EXPECT_EQ(world().FindObjectsOfType<Probe>().size(), 1u);

  // A destroyed singleton reads as absent and the next copy takes over.
  world().Destroy(&first->gameObject());
  StepFrames(1);
  EXPECT_EQ(Manager::Instance(), nullptr);
  world().CreateObject("Again").AddComponent<Manager>();
  EXPECT_NE(Manager::Instance(), nullptr);
}

TEST_F(Lifecycle, ReloadRequestedInsideAFrameHappensAtItsEnd) {
  int builds = 0;
  world().RegisterScene("s", [&](World& w) {
    ++builds;
    w.CreateObject("Level");
  });
  world().LoadScene("s");
  struct Reloader : Component {
    bool done = false;
    void Update() override {
      if (!done) {
        // The reloader survives the load it requests, so without this flag it would ask for
        // another one in every later frame.
        done = true;
        // Must come before the scene is replaced, or the reloader would be unloaded with it.
        world().DontDestroyOnLoad(gameObject());
        world().LoadScene("s");
      }
    }
  };
  world().CreateObject("r").AddComponent<Reloader>();
  StepFrames(1);
  // One build from the direct load and one from the request made in Update, finished by the time
  // the frame returns.
  EXPECT_EQ(builds, 2);
  // Objects start with the tag "Untagged". The two found are the rebuilt Level and the surviving
  // r; the first Level is gone.
  EXPECT_EQ(world().FindGameObjectsWithTag("Untagged").size(), 2u);
  EXPECT_FALSE(world().LoadScene("missing"));
}

struct Holder : Component {};

TEST_F(Lifecycle, SearchesAreDeterministicAndRespectActivity) {
  // Root has the children A and C, and B sits below A. A and C carry the tag; B and C carry a
  // Holder.
  auto& root = world().CreateObject("Root");
  auto& a = world().CreateObject("A", &root);
  auto& b = world().CreateObject("B", &a);
  auto& c = world().CreateObject("C", &root);
  a.SetTag("T");
  c.SetTag("T");
  auto& hb = b.AddComponent<Holder>();
  auto& hc = c.AddComponent<Holder>();
  EXPECT_EQ(world().FindGameObjectsWithTag("T"), (std::vector<GameObject*>{&a, &c}));
  EXPECT_EQ(world().CountGameObjectsWithTag("T"), 2u);
  EXPECT_EQ(world().Find("Root/A/B"), &b);
  EXPECT_EQ(root.FindChild("A/B"), &b);
  EXPECT_EQ(root.FindChild("B"), nullptr) << "direct children only, unless a path";
  // The search goes down through A to B before it reaches C, although C is closer to the root.
  EXPECT_EQ(root.GetComponentInChildren<Holder>(), &hb) << "depth first";
  // Switching off A also hides B, whose own flag is untouched. Searches now see only C unless they
  // are told to include inactive objects.
  a.SetActive(false);
  EXPECT_FALSE(b.activeInHierarchy());
  EXPECT_EQ(world().Find("Root/A/B"), nullptr);
  EXPECT_EQ(world().FindWithTag("T"), &c);
  EXPECT_EQ(world().CountGameObjectsWithTag("T"), 1u) << "inactive objects are not counted";
  // Filled with wrong entries beforehand, so a search that only appended would fail the
  // comparison.
  std::vector<GameObject*> tagged{&root, &root};
  world().FindGameObjectsWithTag("T", tagged);
  EXPECT_EQ(tagged, (std::vector<GameObject*>{&c})) << "into a caller's buffer: cleared first";
  EXPECT_EQ(root.GetComponentInChildren<Holder>(), &hc);
  EXPECT_EQ(root.GetComponentInChildren<Holder>(true), &hb);
  EXPECT_EQ(world().FindObjectsOfType<Holder>().size(), 1u);
  EXPECT_EQ(world().FindObjectsOfType<Holder>(true).size(), 2u);
  EXPECT_EQ(root.GetComponentsInChildren<Holder>(), (std::vector<Holder*>{&hc}));
  std::vector<Holder*> kept{&hc, &hc, &hc};
  root.GetComponentsInChildren<Holder>(kept, true);
  EXPECT_EQ(kept, (std::vector<Holder*>{&hb, &hc})) << "into a caller's buffer: cleared first, the same order";
  // The search starts at the object itself, so B's own Holder is found before any ancestor is
  // looked at.
  EXPECT_EQ(b.GetComponentInParent<Holder>(true), &hb);
  // Holds for any ancestor, not just the direct parent; Root is B's grandparent.
  EXPECT_TRUE(b.transform().IsChildOf(root.transform()));
  EXPECT_EQ(b.path(), "Root/A/B");
}

TEST_F(Lifecycle, StallsAreCappedAndTimeScaleFreezesGameTime) {
  world().Frame(5.0f);
  // A five second stall advances the game by the maximum step only.
  EXPECT_FLOAT_EQ(world().time().deltaTime, world().time().maximumDeltaTime);
  world().time().timeScale = 0;
  double t = world().time().time;
  StepFrames(10);
  // Exact comparison is fine here, as a zero scale adds exactly nothing in each frame.
  EXPECT_EQ(world().time().time, t);
  EXPECT_GT(world().time().unscaledTime, t);
}

TEST_F(Lifecycle, EventsDropHandlersOfDestroyedOwners) {
  Event<int> changed;
  auto& owner = world().CreateObject("listener").AddComponent<Holder>();
  int got = 0, other = 0;
  // Tied to an owner, so it stops being called once the owner is destroyed, without an explicit
  // Remove.
  changed.Add([&](int v) { got = v; }, &owner);
  // Has no owner and stays until it is removed by the returned id.
  int id = changed.Add([&](int v) { other += v; });
  changed.Invoke(3);
  EXPECT_EQ(got, 3);
  world().Destroy(&owner.gameObject());
  StepFrames(1);
  changed.Invoke(5);
  EXPECT_EQ(got, 3);
  // The handler without an owner saw both calls: 3 + 5 = 8.
  EXPECT_EQ(other, 8);
  changed.Remove(id);
  changed.Invoke(1);
  EXPECT_EQ(other, 8);
}

TEST_F(Lifecycle, AStepThatIsNotAPositiveFiniteNumberCountsAsZero) {
  struct Case {
    const char* what;
    float step;
  };
  const Case cases[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()},
                        {"negative", -0.5f},
                        {"infinite", std::numeric_limits<float>::infinity()},
                        {"minus infinite", -std::numeric_limits<float>::infinity()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh clock and frame counter, since the checks below use absolute values.
    ResetWorld();
    int fired = 0;
    auto& timer = world().CreateObject("timer").AddComponent<Holder>();
    world().Invoke(&timer, "ring", 1.0f, 0, [&] { ++fired; });
    StepFrames(1);
    // Added to the clock as it is, NaN would make every later time NaN, and infinity would put the
    // clock past every timer at once.
    world().Frame(c.step);
    EXPECT_EQ(world().time().deltaTime, 0);
    EXPECT_EQ(world().time().unscaledDeltaTime, 0);
    EXPECT_EQ(world().time().frameCount, 2) << "the frame itself runs";
    StepFrames(1);
    // Three frames ran, but only the two regular ones moved the clock.
    EXPECT_NEAR(world().time().time, 2.0 * kStep, 1e-9);
    EXPECT_NEAR(world().time().unscaledTime, 2.0 * kStep, 1e-9);
    EXPECT_EQ(fired, 0) << "no timer fires early";
    // Brings the total to 62 regular steps, enough to pass the one second delay; the timer must
    // then have fired exactly once.
    StepFrames(60);
    EXPECT_EQ(fired, 1) << "and the clock goes on as before";
  }
}

// Sets its reference by assignment in its copy constructor, directly and
// through a temporary that is gone before the copy is finished.
struct AssigningLinker : Component {
  Ref<GameObject> direct;
  Ref<GameObject> viaTemporary;
  AssigningLinker() = default;
  AssigningLinker(const AssigningLinker& o) : Component(o) {
    direct = o.direct;
    // Destroyed when the constructor body ends, while Instantiate is still working on the copy.
    // Anything noted about this reference for repointing must not be used after that.
    Ref<GameObject> temporary;
    temporary = o.viaTemporary;
    // At this point the member still leads to the template's part; it is the repointing during
    // Instantiate that must move it to the copy's part.
    viaTemporary = temporary;
  }
};

TEST_F(Lifecycle, AReferenceAssignedInACopyConstructorIsRepointedLikeACopiedOne) {
  auto& tmpl = world().CreateTemplate("Tmpl");
  auto& part = world().CreateObject("Part", &tmpl);
  auto& link = tmpl.AddComponent<AssigningLinker>();
  link.direct = &part;
  link.viaTemporary = &part;
  auto& copy = world().Instantiate(tmpl);
  auto* cl = copy.GetComponent<AssigningLinker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->direct.get(), copy.FindChild("Part")) << "not the template's part";
  EXPECT_EQ(cl->viaTemporary.get(), copy.FindChild("Part"));
  EXPECT_EQ(link.direct.get(), &part) << "the template is untouched";
}

}  // namespace
}  // namespace sky
