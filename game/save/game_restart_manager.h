#pragma once
// GameRestartManager: wipes the player's progress and starts again as on the
// very first launch. Five steps, each guarded on its own (a failing step logs
// its error and the next one still runs):
//   1. autosave off
//   2. GameManager's routines stopped and the component off, every tween
//      stopped, the global time scale back to 1
//   3. the save file (and its backup) deleted
//   4. the long-lived managers destroyed or reset (volumes 1, sensitivities
//      20/10/0.16/0.5, rebirth values 0/10/5/50/10)
//   5. the active scene reloaded
#include <array>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/singleton.h"
#include "game/save/save_hooks.h"

namespace game {

class GameRestartManager : public sky::Component, public sky::Singleton<GameRestartManager> {
 public:
  void RestartGame();

  // A long-lived manager registers its own component so step 4 can destroy its
  // object (managers bound through a save hook need not: the hook's owner counts).
  static void Track(RestartTarget target, sky::Component& component);

  // Raised in step 5 just before the scene reload is requested, for services
  // that survive the reload and hold callbacks into scene objects.
  static sky::Event<>& BeforeSceneReload();

  void Awake() override;

 private:
  static sky::Component* Target(RestartTarget target);
  static inline std::array<sky::Ref<sky::Component>, static_cast<std::size_t>(RestartTarget::Count)> tracked_;
};

}  // namespace game
