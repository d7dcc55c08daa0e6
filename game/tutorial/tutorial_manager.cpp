/*
 * Leads the player through an ordered list of points, with arrows and a text for each step, and
 * saves the progress. A TutorialPoint reports the player's entry to PlayerReachedPoint, which
 * completes steps one by one; each completion notifies analytics, saves, and moves the beacon and
 * the text on. Two indices are kept: CurrentIndex is the saved step number, while
 * activeTargetIndex is a place in tutorialPoints and moves down when earlier points leave the
 * list. The points and instructions lists run in parallel and must stay aligned.
 */
#include "game/tutorial/tutorial_manager.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/components.h"
#include "game/save/game_save_manager.h"
#include "game/tutorial/tutorial_analytics.h"
#include "game/tutorial/tutorial_beacon.h"
#include "game/tutorial/tutorial_text_pulse.h"

namespace game {

void TutorialManager::Awake() {
  if (!ClaimInstance(*this, /*destroyDuplicate=*/false)) {
    sky::Log::Warning("TutorialManager: Более одного экземпляра TutorialManager в сцене. Удаляем лишний.");
    world().Destroy(&gameObject());
    return;
  }
  // Stays false on a duplicate, so its Start neither touches the beacon nor reports a step.
  claimed_ = true;
  world().DontDestroyOnLoad(gameObject());
  // Bound before the check for an empty list, so the save can reach the tutorial even when it has
  // no points.
  Link<ISaveTutorial>::Bind(this, *this);
  if (tutorialPoints.empty()) {
    sky::Log::Error("TutorialManager: Нет точек туториала для прохождения.");
    return;
  }
  // Logged only: steps beyond the last instruction still run, and ShowInstruction warns when it
  // meets one.
  if (instructions.size() < tutorialPoints.size())
    sky::Log::Error("TutorialManager: Количество инструкций должно быть равно количеству точек.");
  if (!tutorialBeacon) sky::Log::Error("TutorialManager: TutorialBeacon не назначен в инспекторе.");
  InitializeTutorialPoints();
}

void TutorialManager::Start() {
  if (!claimed_) return;
  SetBeacon();
  if (auto* analytics = TutorialAnalytics()) analytics->StartTutorialStep(CurrentIndex());
}

void TutorialManager::InitializeTutorialPoints() {
  for (std::size_t i = 0; i < tutorialPoints.size(); ++i) {
    sky::GameObject* point = tutorialPoints[i].get();
    if (!point) {
      sky::Log::Error(sky::Format("TutorialManager: tutorialPoints[{0}] равен null.", static_cast<int>(i)));
      continue;
    }
    // An existing component is kept, and with it its `optional` setting.
    if (!point->GetComponent<TutorialPoint>()) point->AddComponent<TutorialPoint>();
  }
}

// Each call saves, even when the value is the same, so changes to the step number should go
// through here.
void TutorialManager::SetCurrentIndex(int value) {
  sky::Log::Info(sky::Format("[TutorialManager] CurrentIndex изменен: {0} -> {1}", _currentIndex, value));
  _currentIndex = value;
  SaveTutorialProgress();
}

void TutorialManager::SaveTutorialProgress() {
  // During the save's own load this save is held until the load is complete.
  if (auto* save = GameSaveManager::Instance()) save->SaveGame(false);
}

// --- beacon and instruction ------------------------------------------------

void TutorialManager::SetBeacon() {
  if (tutorialPoints.empty()) return;
  // Past the last point there is nothing to lead to, so both arrows and text are put away.
  if (activeTargetIndex >= PointCount()) {
    if (tutorialBeacon) tutorialBeacon->ToggleArrows(false);
    HideInstruction();
    return;
  }
  sky::GameObject* point = tutorialPoints[static_cast<std::size_t>(activeTargetIndex)].get();
  if (tutorialBeacon && point) {
    tutorialBeacon->SetTarget(point);
    tutorialBeacon->ToggleArrows(true);
    ShowInstruction();
  }
}

void TutorialManager::ShowInstruction() {
  if (activeTargetIndex >= 0 && activeTargetIndex < static_cast<int>(instructions.size())) {
    if (instructionPanel) instructionPanel->SetActive(true);
    StartCoroutine(SetInstructionTextDelayed());
  } else {
    sky::Log::Warning(sky::Format("TutorialManager: Инструкция для индекса {0} отсутствует.", activeTargetIndex));
  }
}

// The index is read after the wait, not when the routine starts. When several steps complete in
// one frame, each waiting routine therefore writes the text of the newest step.
sky::Routine TutorialManager::SetInstructionTextDelayed() {
  co_await sky::NextFrame{};
  SetInstructionTextNow();
}

void TutorialManager::SetInstructionTextNow() {
  if (!instructionText) return;
  instructionText->SetEnabled(true);
  // Checked again because the index or the list may have changed during the frame of waiting.
  if (activeTargetIndex < 0 || activeTargetIndex >= static_cast<int>(instructions.size())) return;
  instructionText->SetText(instructions[static_cast<std::size_t>(activeTargetIndex)]);
  // While the tutorial is hidden the text is still set, but no animation starts.
  if (isTutorialVisible) {
    currentState = TutorialState::InstructionDisplayed;
    StartInstructionAnimation();
  } else {
    currentState = TutorialState::WaitingForPlayer;
  }
}

void TutorialManager::HideInstruction() {
  if (instructionText) instructionText->SetEnabled(false);
  if (instructionPanel) instructionPanel->SetActive(false);
  currentState = TutorialState::WaitingForPlayer;
  StopInstructionAnimation();
}

// --- steps -----------------------------------------------------------------

int TutorialManager::ReachableIndex(const sky::GameObject* point) const {
  if (!point) return -1;
  for (int i = std::max(0, activeTargetIndex); i < PointCount(); ++i) {
    const sky::GameObject* p = tutorialPoints[static_cast<std::size_t>(i)].get();
    if (p == point) return i;
    const TutorialPoint* step = p ? p->GetComponent<TutorialPoint>() : nullptr;
    if (!step || !step->optional) return -1;
  }
  return -1;
}

void TutorialManager::PlayerReachedPoint(sky::GameObject* point) {
  const int reached = ReachableIndex(point);
  if (reached < 0) return;
  // Skipped optional steps count as done first, each as if reached.
  while (activeTargetIndex <= reached && activeTargetIndex < PointCount()) CompleteCurrentStep();
}

// The order matters: completion is reported under the old number and the new step is started under
// the raised one. The automatic hide comes after SetBeacon, which would otherwise switch the
// arrows back on.
void TutorialManager::CompleteCurrentStep() {
  if (auto* analytics = TutorialAnalytics()) analytics->LogTutorialStepComplete(CurrentIndex());
  SetCurrentIndex(CurrentIndex() + 1);
  activeTargetIndex += 1;
  SetBeacon();
  // ToggleTutorial flips the state, so the visibility test is needed to keep it from showing a
  // hidden tutorial.
  if (CurrentIndex() >= autoHidePointIndex && isTutorialVisible) ToggleTutorial();
  if (auto* analytics = TutorialAnalytics()) analytics->StartTutorialStep(CurrentIndex());
}

void TutorialManager::Initialize(int savedIndex) {
  const int index = std::max(0, savedIndex);
  // The saved number is kept in full and only the list place is limited: 7 with five points gives
  // CurrentIndex 7 and activeTargetIndex 5.
  SetCurrentIndex(index);
  // A file from a longer tutorial (or edited) finishes this one, never points past its list.
  activeTargetIndex = std::min(index, PointCount());
  // Points of finished steps are retired. Their removal later lowers activeTargetIndex: with 2
  // saved, points 0 and 1 go, the index falls from 2 to 0, and it still means the same point.
  for (int i = 0; i < index && i < PointCount(); ++i) {
    sky::GameObject* point = tutorialPoints[static_cast<std::size_t>(i)].get();
    if (!point) continue;
    // Each destroyed component removes its point at the end of the frame.
    if (auto* component = point->GetComponent<TutorialPoint>()) world().Destroy(component);
  }
  if (CurrentIndex() >= autoHidePointIndex) {
    StartCoroutine(HideNextFrame());
    return;
  }
  if (activeTargetIndex >= PointCount()) {
    SetBeacon();
    return;
  }
  isTutorialVisible = true;
  if (instructionPanel) instructionPanel->SetActive(true);
  if (tutorialBeacon) tutorialBeacon->ToggleArrows(true);
  if (instructionText) instructionText->SetEnabled(true);
  SetBeacon();
  // SetBeacon shows the text only when it has both a beacon and a point; this call covers the
  // other cases.
  ShowInstruction();
  StartInstructionAnimation();
}

void TutorialManager::RestoreVisibility(bool visible) {
  // Can only hide: a saved "visible" changes nothing.
  if (visible || !isTutorialVisible) return;
  // Cleared now, so the save the load writes keeps it; the panel and arrows
  // that the first frame shows go one frame later.
  isTutorialVisible = false;
  StartCoroutine(HideNextFrame());
}

sky::Routine TutorialManager::HideNextFrame() {
  co_await sky::NextFrame{};
  ForceHideTutorial();
}

void TutorialManager::RemoveTutorialPoint(sky::GameObject* point) {
  if (!point) return;
  auto it = std::find_if(tutorialPoints.begin(), tutorialPoints.end(),
                         [point](const sky::Ref<sky::GameObject>& p) { return p.get() == point; });
  if (it == tutorialPoints.end()) return;
  const int index = static_cast<int>(it - tutorialPoints.begin());
  // Must come before the erase, since it uses the numbering in which the second point is still 1.
  if (index == 0) HandleFirstTargetRemoval();
  tutorialPoints.erase(tutorialPoints.begin() + index);
  // The instruction at the same place goes too, which keeps both lists aligned.
  if (index < static_cast<int>(instructions.size())) instructions.erase(instructions.begin() + index);
  // When an earlier point goes, the rest move down by one: with 3 current and point 1 removed, the
  // index becomes 2 and names the same point.
  if (activeTargetIndex >= index) activeTargetIndex = std::max(0, activeTargetIndex - 1);
}

// Losing the first point while it is the current step counts as passing it. Both indices become 1,
// and the caller's erase then lowers activeTargetIndex to 0, where the former second point now
// stands.
void TutorialManager::HandleFirstTargetRemoval() {
  if (CurrentIndex() != 0 || activeTargetIndex != 0) return;
  SetCurrentIndex(1);
  activeTargetIndex = 1;
  SetBeacon();
}

// --- visibility ------------------------------------------------------------

void TutorialManager::ToggleTutorial() {
  const bool wasVisible = isTutorialVisible;
  isTutorialVisible = !isTutorialVisible;
  // Showing again needs no matching start here: the delayed text routine restarts the animation
  // once the text is set.
  if (wasVisible) StopInstructionAnimation();
  if (instructionPanel) {
    instructionPanel->SetActive(isTutorialVisible);
    if (isTutorialVisible)
      StartCoroutine(SetInstructionTextDelayed());
    else if (instructionText)
      instructionText->SetEnabled(false);
  }
  if (tutorialBeacon) tutorialBeacon->ToggleArrows(isTutorialVisible);
}

// Unlike ToggleTutorial this sets a fixed state, so calling it again while hidden changes nothing.
void TutorialManager::ForceHideTutorial() {
  isTutorialVisible = false;
  if (instructionPanel) instructionPanel->SetActive(false);
  if (tutorialBeacon) tutorialBeacon->ToggleArrows(false);
  if (instructionText) instructionText->SetEnabled(false);
  StopInstructionAnimation();
}

// --- text animation --------------------------------------------------------

bool TutorialManager::instructionAnimationRunning() const {
  // The handle can outlive its routine, for example when AnimationLoop ends at once for lack of a
  // text, so the scheduler is asked as well.
  return animation_ && world().routines().IsRunning(animation_);
}

void TutorialManager::StartInstructionAnimation() {
  // Several paths start the animation for the same step; this keeps them to a single loop.
  if (instructionAnimationRunning()) return;
  animation_ = StartCoroutine(AnimationLoop());
}

sky::Routine TutorialManager::AnimationLoop() {
  if (!instructionText) co_return;
  // Runs until StopInstructionAnimation stops it. The interval is read each round, so a changed
  // value applies from the next wait.
  for (;;) {
    AnimateInstructionText();
    co_await sky::WaitForSeconds(instructionAnimationInterval);
  }
}

void TutorialManager::AnimateInstructionText() {
  if (instructionText) StartTextPulse(*instructionText, TextPulse{});
}

void TutorialManager::StopInstructionAnimation() {
  if (animation_) StopCoroutine(animation_);
  animation_ = {};
  if (instructionText) StopTextPulse(*instructionText, sky::Color::White());
}

// --- TutorialPoint -----------------------------------------------------------

void TutorialPoint::OnTriggerEnter(sky::GameObject& other) {
  // Only objects tagged "Player" count. Whether the point is due is decided by the manager, so
  // points entered out of order need no check here.
  if (!other.CompareTag("Player")) return;
  TutorialManager* manager = TutorialManager::Instance();
  if (!manager) {
    sky::Log::Error("TutorialPoint: TutorialManager.Instance не найден.");
    return;
  }
  manager->PlayerReachedPoint(&gameObject());
}

void TutorialPoint::OnDestroy(bool sceneUnloading) {
  // Going with the whole scene is not being removed before it was reached.
  if (sceneUnloading) return;
  if (TutorialManager* manager = TutorialManager::Instance()) manager->RemoveTutorialPoint(&gameObject());
}

}  // namespace game
