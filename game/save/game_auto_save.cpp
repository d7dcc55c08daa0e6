/*
 * Counts game time while switched on and asks GameSaveManager to save each time the interval is
 * reached. EnableAutoSave and DisableAutoSave both reset the count, so a full interval passes
 * before the next save.
 */
#include "game/save/game_auto_save.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/save/game_save_manager.h"
#include "game/save/save_format.h"

namespace game {

void GameAutoSave::Awake() {
  // A duplicate leaves before binding the link, and its unset claimed_ keeps it out of the enable
  // and disable log.
  if (!ClaimInstance(*this)) return;
  claimed_ = true;
  Link<IGameAutoSave>::Bind(this, *this);
  sky::Log::Info("[GameAutoSave] Инициализация, autoSaveInterval: " + FormatReal(autoSaveInterval));
}

void GameAutoSave::OnEnable() {
  if (claimed_) sky::Log::Info("[GameAutoSave] Компонент включён");
}

void GameAutoSave::OnDisable() {
  if (claimed_) sky::Log::Info("[GameAutoSave] Компонент отключён");
}

void GameAutoSave::EnableAutoSave() {
  isEnabled = true;
  timer = 0;
  sky::Log::Info("[GameAutoSave] Автосохранение включено");
}

void GameAutoSave::DisableAutoSave() {
  isEnabled = false;
  timer = 0;
  sky::Log::Info("[GameAutoSave] Автосохранение отключено");
}

void GameAutoSave::Update() {
  if (!isEnabled) return;
  float dt = sky::Time::deltaTime();
  timer += dt;
  // True on the frame that crosses a multiple of 5 seconds: with dt 0.1, a timer of 5.05 leaves
  // 0.05 and logs, while 5.15 leaves 0.15 and does not.
  if (dt > std::fmod(timer, 5.0f)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(timer));
    sky::Log::Info(std::string("[GameAutoSave] Таймер: ") + buf + " / " + FormatReal(autoSaveInterval));
  }
  if (timer >= autoSaveInterval) {
    // Reset even when no manager is found, so the next try waits a full interval.
    timer = 0;
    if (auto* save = GameSaveManager::Instance()) {
      sky::Log::Info("[GameAutoSave] Выполняем автосохранение");
      save->SaveGame(false);
    } else {
      sky::Log::Warning("[GameAutoSave] GameSaveManager.Instance не найден!");
    }
  }
}

}  // namespace game
