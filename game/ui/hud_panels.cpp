/*
 * Drives the altimeter and the jumps-left panel from values polled out of GameManager. Each Update
 * compares the value with the last one accepted: a large enough change shows the panel and cancels
 * a pending hide, and a steady frame starts the hide routine. Start hides the panel and takes the
 * current value as the baseline, so the panel does not pop up for the value the scene begins with.
 */
#include "game/ui/hud_panels.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/game_manager.h"
#include "game/ui/height_text.h"

namespace game {

// Altimeter ----------------------------------------------------------------------

void AltimeterController::Start() {
  if (altimeterCanvas) altimeterCanvas->SetActive(false);
  if (GameManager* gm = GameManager::Instance()) previousHeight = gm->CurrentHeight() / 100.0f;
}

void AltimeterController::Write(float worldHeight) {
  // GameManager's height arrives here divided by 100: 1220 becomes 12.2 and is written as "13m".
  if (altimeterText) altimeterText->SetText(sky::Format("{0}m", ShownMetres(worldHeight)));
}

void AltimeterController::UpdateCurrentHeight(float currentHeight) { Write(currentHeight / 100.0f); }

void AltimeterController::Update() {
  if (!altimeterCanvas) return;
  GameManager* gm = GameManager::Instance();
  float h = gm ? gm->CurrentHeight() / 100.0f : 0.0f;
  // With a baseline of 5.00, a height of 5.06 changes nothing, but 5.12 is 0.12 away, shows the
  // panel and becomes the new baseline.
  if (std::fabs(h - previousHeight) >= heightChangeThreshold) {
    if (!altimeterCanvas->activeSelf()) altimeterCanvas->SetActive(true);
    Write(h);
    previousHeight = h;
    if (hideRoutine) StopCoroutine(hideRoutine);
    hideRoutine = {};
  } else if (altimeterCanvas->activeSelf()) {
    // Settling by less than the threshold (a landing, the fall after a
    // teleport) still ends on the height the character rests at, the one its
    // label shows; the threshold decides only when the panel shows.
    Write(h);
    if (!hideRoutine) hideRoutine = StartCoroutine(HideAfterDelay());
  }
}

sky::Routine AltimeterController::HideAfterDelay() {
  co_await sky::WaitForSeconds(closeDelay);
  if (altimeterCanvas && altimeterCanvas->activeSelf()) altimeterCanvas->SetActive(false);
  // Clearing the handle lets Update start a new countdown the next time the panel is shown.
  hideRoutine = {};
}

// Jumps left ---------------------------------------------------------------------

void LeftJumpCountController::Start() {
  if (leftJumpCountCanvas) leftJumpCountCanvas->SetActive(false);
  if (GameManager* gm = GameManager::Instance()) previousJumpsLeft = gm->JumpsLeft;
}

void LeftJumpCountController::UpdateJumpsLeft(int jumpsLeft) {
  if (jumpsLeftText) jumpsLeftText->SetText(sky::Format("{0}", jumpsLeft));
}

void LeftJumpCountController::Update() {
  if (!leftJumpCountCanvas) return;
  GameManager* gm = GameManager::Instance();
  int j = gm ? gm->JumpsLeft : 0;
  // Widened before subtracting, since the difference of two ints may not fit an int: 2147483647
  // against -1 gives 2147483648.
  if (std::abs(static_cast<long long>(j) - previousJumpsLeft) >= jumpChangeThreshold) {
    if (!leftJumpCountCanvas->activeSelf()) {
      leftJumpCountCanvas->SetActive(true);
      sky::Log::Info("LeftJumpCount Canvas Enabled");
    }
    UpdateJumpsLeft(j);
    previousJumpsLeft = j;
    if (hideRoutine) StopCoroutine(hideRoutine);
    hideRoutine = {};
  } else if (leftJumpCountCanvas->activeSelf() && !hideRoutine) {
    hideRoutine = StartCoroutine(HideAfterDelay());
  }
}

sky::Routine LeftJumpCountController::HideAfterDelay() {
  co_await sky::WaitForSeconds(closeDelay);
  if (leftJumpCountCanvas && leftJumpCountCanvas->activeSelf()) {
    leftJumpCountCanvas->SetActive(false);
    sky::Log::Info("LeftJumpCount Canvas Disabled");
  }
  hideRoutine = {};
}

}  // namespace game
