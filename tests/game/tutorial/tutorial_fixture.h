/*
 * Gives tests two ways in: Beacon and Marker make loose objects for trying the beacon alone, while
 * Build wires a whole tutorial and returns a Stage. Build creates what the manager refers to,
 * fills the manager's fields while its object is inactive, and only then activates it. After that
 * Reach plays the character's arrival at a point, and BeaconTarget, Shown and ArrowsShown read the
 * outcome. A Stage holds plain pointers to objects the world made, so it must not be used after
 * the world is reset.
 */
#pragma once
// Small stages for the tutorial's tests: a character at the origin with the
// beacon on it, tutorial points along +z, the instruction panel, and a stand-in
// for analytics that writes down what it hears.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/components.h"
#include "game/tutorial/tutorial_analytics.h"
#include "game/tutorial/tutorial_beacon.h"
#include "game/tutorial/tutorial_manager.h"
#include "tests/support/game_test_context.h"

namespace game::testing {

class FakeTutorialAnalytics : public sky::Component, public ITutorialAnalytics {
 public:
  // Both kinds of call go into one list, so their order can be checked too, as in "start 0",
  // "complete 0".
  std::vector<std::string> events;
  // Build adds this component before the manager's, so the link is meant to be in place by the
  // time the manager wakes.
  void Awake() override { Link<ITutorialAnalytics>::Bind(this, *this); }
  void StartTutorialStep(int i) override { events.push_back("start " + std::to_string(i)); }
  void LogTutorialStepComplete(int i) override { events.push_back("complete " + std::to_string(i)); }
};

class TutorialTest : public sky::testing::GameTestContext {
 protected:
  static constexpr const char* kIndexChanged = "[TutorialManager] CurrentIndex изменен: ";

  sky::GameObject& ArrowTemplate(bool withRenderer = true) {
    auto& t = world().CreateTemplate("Arrow");
    if (withRenderer) {
      auto& r = t.AddComponent<sky::MeshRenderer>();
      r.mesh = sky::Mesh::Primitive(sky::PrimitiveType::Cone);
      r.sharedMaterial = sky::Material::Create(sky::ShaderKind::Unlit);
    }
    return t;
  }

  // A beacon at `at` with the default settings, before its first frame.
  TutorialBeacon& Beacon(sky::Vec3 at = sky::Vec3(0), bool withRenderer = true) {
    auto& go = world().CreateObject("TutorialBeacon");
    go.transform().SetPosition(at);
    auto& b = go.AddComponent<TutorialBeacon>();
    // Set here because SetTarget builds arrows from it straight away. Other fields can still be
    // changed between this call and SetTarget.
    b.arrowTemplate = &ArrowTemplate(withRenderer);
    return b;
  }
  sky::GameObject& Marker(const std::string& name, sky::Vec3 at) {
    auto& go = world().CreateObject(name);
    go.transform().SetPosition(at);
    return go;
  }

  struct Stage {
    sky::GameObject* player = nullptr;
    std::vector<sky::GameObject*> points;
    TutorialManager* manager = nullptr;
    TutorialBeacon* beacon = nullptr;
    sky::GameObject* panel = nullptr;
    sky::Label* text = nullptr;
    // Stays null when the stage is built without analytics.
    FakeTutorialAnalytics* analytics = nullptr;
  };
  struct StageOptions {
    int points = 3;
    int autoHidePointIndex = 1;
    bool analytics = true;
    // Runs on the manager's fields before it wakes, as a scene sets them.
    std::function<void(TutorialManager&)> setup;
  };

  // Points "Point0".. 10 units apart along +z; the manager wakes last.
  Stage Build(const StageOptions& o) {
    Stage s;
    if (o.analytics) s.analytics = &world().CreateObject("Analytics").AddComponent<FakeTutorialAnalytics>();
    s.player = &world().CreateObject("Player");
    s.player->SetTag("Player");
    // As a child of the player, the beacon moves with it.
    auto& beaconGo = world().CreateObject("TutorialBeacon", s.player);
    s.beacon = &beaconGo.AddComponent<TutorialBeacon>();
    s.beacon->arrowTemplate = &ArrowTemplate();
    // Three points stand at z = 10, 20 and 30.
    for (int i = 0; i < o.points; ++i)
      s.points.push_back(&Marker("Point" + std::to_string(i), {0, 0, 10.0f * (i + 1)}));
    s.panel = &world().CreateObject("InstructionPanel");
    s.text = &world().CreateObject("Text", s.panel).AddComponent<sky::Label>();
    auto& go = world().CreateObject("TutorialManager");
    // Inactive first, so that adding the component does not wake the manager while its fields are
    // still empty.
    go.SetActive(false);
    s.manager = &go.AddComponent<TutorialManager>();
    // Points and instructions are parallel lists: entry i of one belongs to entry i of the other.
    for (int i = 0; i < o.points; ++i) {
      s.manager->tutorialPoints.emplace_back(s.points[i]);
      s.manager->instructions.push_back("Step " + std::to_string(i));
    }
    s.manager->instructionPanel = s.panel;
    s.manager->instructionText = s.text;
    s.manager->tutorialBeacon = s.beacon;
    s.manager->autoHidePointIndex = o.autoHidePointIndex;
    // Runs after the defaults above, so a test can override any of them, and before activation, so
    // the manager wakes with the result.
    if (o.setup) o.setup(*s.manager);
    go.SetActive(true);
    return s;
  }

  // The character enters the point's trigger.
  void Reach(Stage& s, int point) {
    // `point` must be a valid index into the stage's points. Build itself puts no TutorialPoint on
    // the markers, so the lookup is checked before use. A failed ASSERT leaves only this function,
    // and the calling test carries on.
    auto* p = s.points[static_cast<std::size_t>(point)]->GetComponent<TutorialPoint>();
    ASSERT_NE(p, nullptr) << "point " << point << " has no TutorialPoint";
    // The handler is called directly, so no physics step or real overlap is needed.
    p->OnTriggerEnter(*s.player);
  }
  static sky::GameObject* BeaconTarget(const Stage& s) { return s.beacon->target.get(); }
  static bool Shown(const Stage& s) { return s.panel->activeSelf() && s.text->enabled(); }
  static bool ArrowsShown(const Stage& s) {
    // Without this an empty line would pass the loop and count as shown.
    if (s.beacon->arrows.empty()) return false;
    for (auto& a : s.beacon->arrows)
      if (!a || !a->activeSelf()) return false;
    return true;
  }
};

}  // namespace game::testing
