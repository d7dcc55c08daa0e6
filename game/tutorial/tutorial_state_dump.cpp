/*
 * Registers the callback that describes the running tutorial for the state dump. It starts from
 * the manager singleton, follows its references to the beacon, panel and text, and searches the
 * world for the control hints. Missing parts become null, false, zero or empty text, so the keys
 * stay the same while a manager exists.
 */
#include "engine/core/state_dump.h"
#include "engine/ui/ui.h"
#include "game/tutorial/tutorial_beacon.h"
#include "game/tutorial/tutorial_hints.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/tutorial/tutorial_setup.h"

namespace game {

void RegisterTutorialStateDump(sky::StateDump& dump) {
  dump.Register("tutorial", [](sky::World& w, sky::StateDump::Json& out) {
    using Json = sky::StateDump::Json;
    TutorialManager* m = TutorialManager::Instance();
    // A null entry means there is no manager; a hidden tutorial still writes the full object, with
    // "active" false.
    if (!m) {
      out["tutorial"] = nullptr;
      return;
    }
    TutorialBeacon* beacon = m->tutorialBeacon.get();
    // `arrows` counts the arrows that exist, `shown` those active in the hierarchy: ten under an
    // inactive parent give 10 and 0.
    int arrows = 0, shown = 0;
    if (beacon)
      for (auto& a : beacon->arrows)
        if (a) {
          ++arrows;
          if (a->activeInHierarchy()) ++shown;
        }
    sky::GameObject* target = beacon ? beacon->target.get() : nullptr;
    Json hints = nullptr;
    if (auto* chooser = w.FindObjectOfType<TutorialChooseInput>(true)) {
      Json left = Json::array();
      for (auto* hint : {&chooser->joystick, &chooser->swipe, &chooser->wasd, &chooser->mouse})
        if (*hint && (*hint)->activeInHierarchy()) left.push_back((*hint)->name());
      hints = {{"scheme", TutorialChooseInput::IsTouchScheme() ? "phone" : "desktop"}, {"shown", left}};
    }
    out["tutorial"] = {
        {"index", m->CurrentIndex()},
        {"active", m->isTutorialVisible},
        {"panel", m->instructionPanel && m->instructionPanel->activeInHierarchy()},
        {"text", m->instructionText ? m->instructionText->text() : std::string()},
        {"arrows", arrows},
        {"arrowsShown", shown},
        {"target", target ? Json(target->name()) : Json(nullptr)},
        {"activeTargetIndex", m->activeTargetIndex},
        {"pointsLeft", static_cast<int>(m->tutorialPoints.size())},
        {"hints", hints},
    };
  });
}

}  // namespace game
