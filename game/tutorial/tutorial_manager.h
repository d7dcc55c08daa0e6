#pragma once
// The tutorial: an ordered list of places in the city (the tutorial points),
// one instruction per point. For the current point an instruction panel is
// shown and the beacon (tutorial_beacon.h) draws its arrows toward it; when
// the character (tag "Player") enters the point's trigger the step is done:
// CurrentIndex advances and is saved at once, the beacon turns to the next
// point and its instruction is shown. Once CurrentIndex reaches
// autoHidePointIndex (default 1) the tutorial hides itself; ToggleTutorial
// shows and hides it at any time.
//
// Numbers and rules:
//   CurrentIndex       steps completed, the value saved (tutorialData.currentTutorialIndex);
//                      every write logs "[TutorialManager] CurrentIndex изменен: old -> new"
//                      and saves the game
//   activeTargetIndex  the current point's place in tutorialPoints; passed points leave the
//                      lists, so it is ≤ CurrentIndex
//   text animation     restarted every instructionAnimationInterval (5 s) of game time while
//                      the instruction is shown and the tutorial visible: white ↔ yellow in
//                      1 s halves, size 1 ↔ 1.1 in 1 s halves (tutorial_text_pulse.h)
//   the text           is set one frame after the panel is shown
//
// Points: passing an earlier or a later point than the current one counts for
// nothing, except that a step marked `optional` on its TutorialPoint (take a
// bonus on the way) may be skipped: reaching a later point when only optional
// steps lie before it completes those steps first, in order, then its own
// (the player who climbs on without the bonus is not asked for it afterwards). A point whose TutorialPoint is destroyed leaves both lists; the
// first point going before it was reached counts as done. A point that goes
// with its scene (a reload, the game quitting) is not a removal: nothing is
// counted or saved then.
//
// Loading (Initialize, called by the save's load): the passed points' TutorialPoint
// components are destroyed (the lists shrink at the end of that frame), then
// the tutorial is hidden one frame later when the index has reached
// autoHidePointIndex, or else shown toward the first point not yet passed. A
// saved index at or past the number of points (an edited or older file)
// leaves the tutorial finished: no arrows, no panel.
//
// TutorialManager is a singleton (Instance) that survives scene loads; the
// restart destroys it through its save hook. Analytics, when present
// (tutorial_analytics.h), hears StartTutorialStep(i) when step i begins and
// LogTutorialStepComplete(i) when its point is reached.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "game/save/save_hooks.h"

namespace sky {
class Label;
}

namespace game {

class TutorialBeacon;

enum class TutorialState : std::int32_t { WaitingForPlayer = 0, InstructionDisplayed = 1, Completed = 2 };

class TutorialManager : public sky::Component, public sky::Singleton<TutorialManager>, public ISaveTutorial {
 public:
  int activeTargetIndex = 0;
  std::vector<sky::Ref<sky::GameObject>> tutorialPoints;  // in order
  std::vector<std::string> instructions;                  // one per point, same order
  sky::Ref<sky::GameObject> instructionPanel;
  sky::Ref<sky::Label> instructionText;
  sky::Ref<TutorialBeacon> tutorialBeacon;
  float instructionAnimationInterval = 5;  // seconds of game time
  TutorialState currentState = TutorialState::WaitingForPlayer;
  bool isTutorialVisible = true;
  int autoHidePointIndex = 1;

  // Steps completed; writing logs, stores and saves at once.
  int CurrentIndex() const override { return _currentIndex; }
  void SetCurrentIndex(int value);

  // The save's load: restores the step (see the header comment).
  void Initialize(int savedIndex) override;
  // The GUIDE switch, kept in the save: a tutorial the player turned off stays
  // off on the next launch (hidden from the frame after the load, as a finished
  // one is). A file saying it was shown leaves Initialize's rule.
  bool IsTutorialVisible() const override { return isTutorialVisible; }
  void RestoreVisibility(bool visible) override;
  // From TutorialPoint.
  void PlayerReachedPoint(sky::GameObject* point);
  void RemoveTutorialPoint(sky::GameObject* point);
  void ToggleTutorial();
  void ForceHideTutorial();

  void SetBeacon();
  void ShowInstruction();
  void HideInstruction();
  void StartInstructionAnimation();
  void StopInstructionAnimation();
  void AnimateInstructionText();
  void SaveTutorialProgress();
  void InitializeTutorialPoints();
  void HandleFirstTargetRemoval();
  bool instructionAnimationRunning() const;

  void Awake() override;
  void Start() override;

 private:
  int _currentIndex = 0;
  sky::RoutineHandle animation_;
  bool claimed_ = false;
  int PointCount() const { return static_cast<int>(tutorialPoints.size()); }
  void SetInstructionTextNow();
  void CompleteCurrentStep();
  // Index of `point` in tutorialPoints when it may be reached now: the current
  // one, or a later one with only optional steps before it; -1 otherwise.
  int ReachableIndex(const sky::GameObject* point) const;
  sky::Routine SetInstructionTextDelayed();
  sky::Routine HideNextFrame();
  sky::Routine AnimationLoop();
};

// On each tutorial point: reports the character's arrival and the point's own removal.
class TutorialPoint : public sky::Component {
 public:
  bool optional = false;  // the step may be skipped by reaching a later point (see above)

  void OnTriggerEnter(sky::GameObject& other) override;
  void OnDestroy(bool sceneUnloading) override;
};

}  // namespace game
